#include "Platform/Foundation/DateFormatter.h"

#include "Platform/Foundation/IcuBridge.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<icu::SimpleDateFormat> makeFormat(
    const QString& pattern, const Locale& locale, const TimeZone& zone, bool lenient)
{
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(
        IcuBridge::unicode(pattern), icu::Locale(locale.icuName().c_str()), status);
    if (U_FAILURE(status)) {
        return nullptr;
    }
    format->adoptTimeZone(IcuBridge::zone(zone).release());
    format->setLenient(lenient);
    return format;
}

// The strict calendar refuses a wall time that a clock change skips ("2024-03-10 02:30" in New York). When
// the same fields are a valid wall time in a zone without clock changes, the text is a date, and as on the
// platform it reads as the first moment after the gap.
std::optional<QDateTime> dateInGap(const icu::Calendar& parsed)
{
    std::unique_ptr<icu::Calendar> plain(parsed.clone());
    plain->setTimeZone(*icu::TimeZone::getGMT());
    UErrorCode status = U_ZERO_ERROR;
    plain->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    std::unique_ptr<icu::Calendar> resolved(parsed.clone());
    resolved->setLenient(true);
    resolved->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    status = U_ZERO_ERROR;
    const UDate moment = resolved->getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return IcuBridge::date(moment);
}

} // namespace

DateFormatter::DateFormatter()
    : locale_(Locale::current())
    , timeZone_(TimeZone::current())
{
}

QString DateFormatter::stringFromDate(const QDateTime& date) const
{
    const std::unique_ptr<icu::SimpleDateFormat> format = makeFormat(format_, locale_, timeZone_, lenient_);
    if (!format || !date.isValid()) {
        return {};
    }
    icu::UnicodeString text;
    format->format(IcuBridge::udate(date), text);
    return IcuBridge::text(text);
}

std::optional<QDateTime> DateFormatter::dateFromString(const QString& text) const
{
    const std::unique_ptr<icu::SimpleDateFormat> format = makeFormat(format_, locale_, timeZone_, lenient_);
    if (!format || text.isEmpty()) {
        return std::nullopt;
    }
    // The fields the text does not give start at the platform's default date.
    std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
    calendar->clear();
    calendar->set(2000, UCAL_JANUARY, 1, 0, 0, 0);
    const icu::UnicodeString source = IcuBridge::unicode(text);
    icu::ParsePosition position(0);
    format->parse(source, *calendar, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UDate parsed = calendar->getTime(status);
    if (U_SUCCESS(status)) {
        return IcuBridge::date(parsed);
    }
    if (lenient_) {
        return std::nullopt;
    }
    return dateInGap(*calendar);
}

} // namespace platform
