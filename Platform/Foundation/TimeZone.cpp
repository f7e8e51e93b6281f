#include "Platform/Foundation/TimeZone.h"

#include "Platform/Foundation/LockedValue.h"

#include "Platform/Foundation/IcuBridge.h"

#include <unicode/timezone.h>

namespace platform {

namespace {

LockedValue<std::optional<QString>>& currentOverride()
{
    static LockedValue<std::optional<QString>> identifier;
    return identifier;
}

// ICU answers an unknown name with its "Etc/Unknown" zone rather than a failure.
bool isKnown(const icu::TimeZone& zone)
{
    return zone != icu::TimeZone::getUnknown();
}

// The standard offset and the daylight-saving part at that moment, in milliseconds; zero when ICU fails.
std::pair<int32_t, int32_t> offsets(const TimeZone& zone, const QDateTime& date)
{
    int32_t raw = 0;
    int32_t daylight = 0;
    UErrorCode status = U_ZERO_ERROR;
    IcuBridge::zone(zone)->getOffset(IcuBridge::udate(date), false, raw, daylight, status);
    return U_SUCCESS(status) ? std::pair(raw, daylight) : std::pair(0, 0);
}

} // namespace

std::optional<TimeZone> TimeZone::named(const QString& identifier)
{
    if (identifier.isEmpty()) {
        return std::nullopt;
    }
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(IcuBridge::unicode(identifier)));
    if (!zone || !isKnown(*zone)) {
        return std::nullopt;
    }
    return TimeZone(identifier);
}

TimeZone TimeZone::gmt()
{
    return TimeZone(QStringLiteral("GMT"));
}

TimeZone TimeZone::current()
{
    if (const std::optional<QString> chosen = currentOverride().get()) {
        if (auto zone = named(*chosen)) {
            return *zone;
        }
    }
    QString fromEnvironment = qEnvironmentVariable("TZ");
    if (fromEnvironment.startsWith(QLatin1Char(':'))) {
        fromEnvironment.remove(0, 1);
    }
    if (auto zone = named(fromEnvironment)) {
        return *zone;
    }
    const std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host && isKnown(*host)) {
        icu::UnicodeString id;
        host->getID(id);
        if (auto zone = named(IcuBridge::text(id))) {
            return *zone;
        }
    }
    return gmt();
}

void TimeZone::setCurrent(const std::optional<QString>& identifier)
{
    currentOverride().set(identifier);
}

int TimeZone::secondsFromGMT(const QDateTime& date) const
{
    const auto [raw, daylight] = offsets(*this, date);
    return (raw + daylight) / 1000;
}

bool TimeZone::isDaylightSavingTime(const QDateTime& date) const
{
    return offsets(*this, date).second != 0;
}

} // namespace platform
