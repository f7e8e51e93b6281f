#include "Platform/Foundation/TimeZone.h"

#include "Platform/Foundation/IcuBridge.h"

#include <unicode/timezone.h>

#include <mutex>

namespace platform {

namespace {

std::mutex& overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<QString>& currentOverride()
{
    static std::optional<QString> identifier;
    return identifier;
}

// ICU answers an unknown name with its "Etc/Unknown" zone rather than a failure.
bool isKnown(const icu::TimeZone& zone)
{
    return zone != icu::TimeZone::getUnknown();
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
    std::optional<QString> chosen;
    {
        std::lock_guard lock(overrideMutex());
        chosen = currentOverride();
    }
    if (chosen) {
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
    std::lock_guard lock(overrideMutex());
    currentOverride() = identifier;
}

int TimeZone::secondsFromGMT(const QDateTime& date) const
{
    const std::unique_ptr<icu::TimeZone> zone = IcuBridge::zone(*this);
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(IcuBridge::udate(date), false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

bool TimeZone::isDaylightSavingTime(const QDateTime& date) const
{
    const std::unique_ptr<icu::TimeZone> zone = IcuBridge::zone(*this);
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(IcuBridge::udate(date), false, raw, dst, status);
    return U_SUCCESS(status) && dst != 0;
}

} // namespace platform
