#include "Platform/Foundation/Calendar.h"

#include "Platform/Foundation/IcuBridge.h"
#include "Platform/Foundation/LockedValue.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <limits>

namespace platform {

namespace {

LockedValue<CalendarPreferences>& preferences()
{
    static LockedValue<CalendarPreferences> stored;
    return stored;
}

// The platform's calendar names and ICU's where they differ; the others are the same in both.
struct KindName {
    const char* platform;
    const char* icu;
};
constexpr KindName kinds[] = {
    { "gregorian", "gregorian" },
    { "buddhist", "buddhist" },
    { "chinese", "chinese" },
    { "coptic", "coptic" },
    { "ethiopic-amete-mihret", "ethiopic" },
    { "ethiopic-amete-alem", "ethiopic-amete-alem" },
    { "hebrew", "hebrew" },
    { "iso8601", "iso8601" },
    { "indian", "indian" },
    { "islamic", "islamic" },
    { "islamic-civil", "islamic-civil" },
    { "islamic-tbla", "islamic-tbla" },
    { "islamic-umalqura", "islamic-umalqura" },
    { "japanese", "japanese" },
    { "persian", "persian" },
    { "republic-of-china", "roc" },
};

const char* icuKind(const QString& identifier)
{
    for (const KindName& kind : kinds) {
        if (identifier == QLatin1String(kind.platform)) {
            return kind.icu;
        }
    }
    return nullptr;
}

QString platformKind(const char* icu)
{
    for (const KindName& kind : kinds) {
        if (qstrcmp(icu, kind.icu) == 0) {
            return QString::fromLatin1(kind.platform);
        }
    }
    return QStringLiteral("gregorian");
}

std::optional<UCalendarDateFields> fieldFor(CalendarUnit unit)
{
    switch (unit) {
    case CalendarUnit::Era:
        return UCAL_ERA;
    case CalendarUnit::Year:
        return UCAL_YEAR;
    case CalendarUnit::Month:
        return UCAL_MONTH;
    case CalendarUnit::Day:
        return UCAL_DATE;
    case CalendarUnit::Hour:
        return UCAL_HOUR_OF_DAY;
    case CalendarUnit::Minute:
        return UCAL_MINUTE;
    case CalendarUnit::Second:
        return UCAL_SECOND;
    case CalendarUnit::Weekday:
        return UCAL_DAY_OF_WEEK;
    case CalendarUnit::WeekdayOrdinal:
        return UCAL_DAY_OF_WEEK_IN_MONTH;
    case CalendarUnit::WeekOfMonth:
        return UCAL_WEEK_OF_MONTH;
    case CalendarUnit::WeekOfYear:
        return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::YearForWeekOfYear:
        return UCAL_YEAR_WOY;
    }
    return std::nullopt;
}

std::optional<qint64>& slotFor(DateComponents& components, CalendarUnit unit)
{
    switch (unit) {
    case CalendarUnit::Era:
        return components.era;
    case CalendarUnit::Year:
        return components.year;
    case CalendarUnit::Month:
        return components.month;
    case CalendarUnit::Day:
        return components.day;
    case CalendarUnit::Hour:
        return components.hour;
    case CalendarUnit::Minute:
        return components.minute;
    case CalendarUnit::Second:
        return components.second;
    case CalendarUnit::Weekday:
        return components.weekday;
    case CalendarUnit::WeekdayOrdinal:
        return components.weekdayOrdinal;
    case CalendarUnit::WeekOfMonth:
        return components.weekOfMonth;
    case CalendarUnit::WeekOfYear:
        return components.weekOfYear;
    case CalendarUnit::YearForWeekOfYear:
        return components.yearForWeekOfYear;
    }
    return components.era;
}

// ICU counts months from 0; the platform from 1.
qint64 toPlatform(UCalendarDateFields field, int32_t value)
{
    return field == UCAL_MONTH ? qint64(value) + 1 : qint64(value);
}

bool fitsInt32(qint64 value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

std::optional<QDateTime> timeOf(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return IcuBridge::date(time);
}

// Moves the calendar to the start of the unit that holds its time; false for a unit without a span.
bool moveToStart(icu::Calendar& calendar, CalendarUnit unit)
{
    UErrorCode status = U_ZERO_ERROR;
    switch (unit) {
    case CalendarUnit::Year:
        calendar.set(UCAL_DAY_OF_YEAR, 1);
        [[fallthrough]];
    case CalendarUnit::Day:
    case CalendarUnit::Weekday:
        calendar.set(UCAL_HOUR_OF_DAY, 0);
        [[fallthrough]];
    case CalendarUnit::Hour:
        calendar.set(UCAL_MINUTE, 0);
        [[fallthrough]];
    case CalendarUnit::Minute:
        calendar.set(UCAL_SECOND, 0);
        [[fallthrough]];
    case CalendarUnit::Second:
        calendar.set(UCAL_MILLISECOND, 0);
        break;
    case CalendarUnit::Month:
        calendar.set(UCAL_DATE, 1);
        calendar.set(UCAL_HOUR_OF_DAY, 0);
        calendar.set(UCAL_MINUTE, 0);
        calendar.set(UCAL_SECOND, 0);
        calendar.set(UCAL_MILLISECOND, 0);
        break;
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth: {
        const int32_t weekday = calendar.get(UCAL_DAY_OF_WEEK, status);
        const int32_t first = calendar.getFirstDayOfWeek(status);
        if (U_FAILURE(status)) {
            return false;
        }
        calendar.add(UCAL_DATE, -((weekday - first + 7) % 7), status);
        if (U_FAILURE(status) || !moveToStart(calendar, CalendarUnit::Day)) {
            return false;
        }
        break;
    }
    default:
        return false;
    }
    calendar.getTime(status); // settles the fields before the next change
    return U_SUCCESS(status);
}

// The unit that one step of a span adds.
UCalendarDateFields stepFor(CalendarUnit unit)
{
    switch (unit) {
    case CalendarUnit::Year:
        return UCAL_YEAR;
    case CalendarUnit::Month:
        return UCAL_MONTH;
    case CalendarUnit::WeekOfYear:
    case CalendarUnit::WeekOfMonth:
        return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::Hour:
        return UCAL_HOUR_OF_DAY;
    case CalendarUnit::Minute:
        return UCAL_MINUTE;
    case CalendarUnit::Second:
        return UCAL_SECOND;
    default:
        return UCAL_DATE;
    }
}

// An ICU calendar of this kind, locale and zone, with the locale's week settings.
std::unique_ptr<icu::Calendar> makeIcu(const QString& identifier, const Locale& locale, const TimeZone& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale named(locale.icuName().c_str());
    named.setKeywordValue("calendar", icuKind(identifier) ? icuKind(identifier) : "gregorian", status);
    std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(IcuBridge::zone(zone).release(), named, status));
    if (U_FAILURE(status) || !made) {
        return nullptr;
    }
    made->setLenient(true);
    made->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return made;
}

// The calendar's ICU counterpart set to the date.
std::unique_ptr<icu::Calendar> makeIcu(const Calendar& calendar, const QDateTime& date)
{
    std::unique_ptr<icu::Calendar> made = makeIcu(calendar.identifier(), calendar.locale(), calendar.timeZone());
    if (!made || !date.isValid()) {
        return nullptr;
    }
    made->setFirstDayOfWeek(UCalendarDaysOfWeek(calendar.firstWeekday()));
    made->setMinimalDaysInFirstWeek(uint8_t(calendar.minimumDaysInFirstWeek()));
    UErrorCode status = U_ZERO_ERROR;
    made->setTime(IcuBridge::udate(date), status);
    return U_SUCCESS(status) ? std::move(made) : nullptr;
}

} // namespace

Calendar::Calendar(const QString& identifier, const Locale& locale, const TimeZone& zone)
    : identifier_(identifier)
    , locale_(locale)
    , timeZone_(zone)
{
    setLocale(locale);
}

Calendar Calendar::current()
{
    const CalendarPreferences chosen = preferences().get();
    const Locale locale = Locale::current();
    QString identifier;
    if (chosen.identifier && icuKind(*chosen.identifier)) {
        identifier = *chosen.identifier;
    } else {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(
            icu::TimeZone::getGMT()->clone(), icu::Locale(locale.icuName().c_str()), status));
        identifier = U_SUCCESS(status) && made ? platformKind(made->getType()) : QStringLiteral("gregorian");
    }
    Calendar calendar(identifier, locale, TimeZone::current());
    if (chosen.firstWeekday) {
        calendar.setFirstWeekday(*chosen.firstWeekday);
    }
    if (chosen.minimumDaysInFirstWeek) {
        calendar.setMinimumDaysInFirstWeek(*chosen.minimumDaysInFirstWeek);
    }
    return calendar;
}

void Calendar::setCurrentPreferences(const CalendarPreferences& chosen)
{
    preferences().set(chosen);
}

std::optional<Calendar> Calendar::withIdentifier(const QString& identifier)
{
    if (!icuKind(identifier)) {
        return std::nullopt;
    }
    return Calendar(identifier, Locale::current(), TimeZone::current());
}

void Calendar::setLocale(const Locale& locale)
{
    locale_ = locale;
    if (const std::unique_ptr<icu::Calendar> made = makeIcu(identifier_, locale_, timeZone_)) {
        UErrorCode status = U_ZERO_ERROR;
        const int first = int(made->getFirstDayOfWeek(status));
        firstWeekday_ = U_SUCCESS(status) ? first : 1;
        minimumDays_ = int(made->getMinimalDaysInFirstWeek());
    }
}

void Calendar::setFirstWeekday(int weekday)
{
    if (weekday >= 1 && weekday <= 7) {
        firstWeekday_ = weekday;
    }
}

void Calendar::setMinimumDaysInFirstWeek(int days)
{
    if (days >= 1 && days <= 7) {
        minimumDays_ = days;
    }
}

std::optional<qint64> Calendar::component(CalendarUnit unit, const QDateTime& date) const
{
    const std::unique_ptr<icu::Calendar> calendar = makeIcu(*this, date);
    const std::optional<UCalendarDateFields> field = fieldFor(unit);
    if (!calendar || !field) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    const int32_t value = calendar->get(*field, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return toPlatform(*field, value);
}

DateComponents Calendar::components(const QList<CalendarUnit>& units, const QDateTime& date) const
{
    DateComponents result;
    const std::unique_ptr<icu::Calendar> calendar = makeIcu(*this, date);
    if (!calendar) {
        return result;
    }
    for (CalendarUnit unit : units) {
        const std::optional<UCalendarDateFields> field = fieldFor(unit);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t value = field ? calendar->get(*field, status) : 0;
        if (field && U_SUCCESS(status)) {
            slotFor(result, unit) = toPlatform(*field, value);
        }
    }
    return result;
}

DateComponents Calendar::components(const QList<CalendarUnit>& units, const QDateTime& from, const QDateTime& to) const
{
    DateComponents result;
    const std::unique_ptr<icu::Calendar> calendar = makeIcu(*this, from);
    if (!calendar || !to.isValid()) {
        return result;
    }
    const UDate target = IcuBridge::udate(to);
    for (CalendarUnit unit : { CalendarUnit::Year, CalendarUnit::Month, CalendarUnit::WeekOfYear, CalendarUnit::Day,
             CalendarUnit::Hour, CalendarUnit::Minute, CalendarUnit::Second }) {
        if (!units.contains(unit)) {
            continue;
        }
        UErrorCode status = U_ZERO_ERROR;
        const int32_t difference = calendar->fieldDifference(target, *fieldFor(unit), status);
        if (U_SUCCESS(status)) {
            slotFor(result, unit) = difference;
        }
    }
    return result;
}

std::optional<QDateTime> Calendar::dateByAdding(
    CalendarUnit unit, qint64 value, const QDateTime& date, bool wrapping) const
{
    const std::unique_ptr<icu::Calendar> calendar = makeIcu(*this, date);
    const std::optional<UCalendarDateFields> field = fieldFor(unit);
    if (!calendar || !field || !fitsInt32(value)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    if (wrapping) {
        calendar->roll(*field, int32_t(value), status);
    } else {
        calendar->add(*field, int32_t(value), status);
    }
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return timeOf(*calendar);
}

std::optional<QDateTime> Calendar::dateFromComponents(const DateComponents& given) const
{
    std::unique_ptr<icu::Calendar> calendar = makeIcu(*this, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    if (!calendar) {
        return std::nullopt;
    }
    calendar->clear();
    DateComponents components = given;
    for (CalendarUnit unit :
        { CalendarUnit::Era, CalendarUnit::Year, CalendarUnit::YearForWeekOfYear, CalendarUnit::Month,
            CalendarUnit::WeekOfYear, CalendarUnit::WeekOfMonth, CalendarUnit::WeekdayOrdinal, CalendarUnit::Weekday,
            CalendarUnit::Day, CalendarUnit::Hour, CalendarUnit::Minute, CalendarUnit::Second }) {
        const std::optional<qint64>& value = slotFor(components, unit);
        if (!value) {
            continue;
        }
        const qint64 icuValue = unit == CalendarUnit::Month ? *value - 1 : *value;
        if (!fitsInt32(icuValue)) {
            return std::nullopt;
        }
        calendar->set(*fieldFor(unit), int32_t(icuValue));
    }
    return timeOf(*calendar);
}

std::optional<std::pair<qint64, qint64>> Calendar::range(
    CalendarUnit smaller, CalendarUnit larger, const QDateTime& date) const
{
    const std::unique_ptr<icu::Calendar> calendar = makeIcu(*this, date);
    if (!calendar) {
        return std::nullopt;
    }
    const auto actual = [&](UCalendarDateFields field) -> std::optional<std::pair<qint64, qint64>> {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t least = calendar->getActualMinimum(field, status);
        const int32_t most = calendar->getActualMaximum(field, status);
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        return std::pair { toPlatform(field, least), qint64(most) - least + 1 };
    };
    const bool inWeek = larger == CalendarUnit::WeekOfMonth || larger == CalendarUnit::WeekOfYear;
    if (smaller == CalendarUnit::Day && larger == CalendarUnit::Month) {
        return actual(UCAL_DATE);
    }
    if (smaller == CalendarUnit::Day && larger == CalendarUnit::Year) {
        return actual(UCAL_DAY_OF_YEAR);
    }
    if (smaller == CalendarUnit::Month && larger == CalendarUnit::Year) {
        return actual(UCAL_MONTH);
    }
    if (smaller == CalendarUnit::WeekOfMonth && larger == CalendarUnit::Month) {
        return actual(UCAL_WEEK_OF_MONTH);
    }
    if (smaller == CalendarUnit::Weekday && inWeek) {
        return std::pair { qint64(1), qint64(7) };
    }
    if (smaller == CalendarUnit::Hour && larger == CalendarUnit::Day) {
        return std::pair { qint64(0), qint64(24) };
    }
    if ((smaller == CalendarUnit::Minute && larger == CalendarUnit::Hour)
        || (smaller == CalendarUnit::Second && larger == CalendarUnit::Minute)) {
        return std::pair { qint64(0), qint64(60) };
    }
    return std::nullopt;
}

std::optional<DateInterval> Calendar::dateInterval(CalendarUnit unit, const QDateTime& date) const
{
    const std::unique_ptr<icu::Calendar> calendar = makeIcu(*this, date);
    if (!calendar || !moveToStart(*calendar, unit)) {
        return std::nullopt;
    }
    const std::optional<QDateTime> start = timeOf(*calendar);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(stepFor(unit), 1, status);
    // A step can land on a skipped wall time; the next span begins at its own start.
    if (!start || U_FAILURE(status) || !moveToStart(*calendar, unit)) {
        return std::nullopt;
    }
    const std::optional<QDateTime> end = timeOf(*calendar);
    if (!end) {
        return std::nullopt;
    }
    return DateInterval { *start, double(start->msecsTo(*end)) / 1000.0 };
}

QDateTime Calendar::startOfDay(const QDateTime& date) const
{
    const std::optional<DateInterval> day = dateInterval(CalendarUnit::Day, date);
    return day ? day->start : date;
}

} // namespace platform
