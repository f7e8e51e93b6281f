#include "PZKit/Services/DateFunctions.h"

#include "Platform/Foundation/DateFormatter.h"
#include "Platform/Foundation/ExactNumber.h"
#include "Platform/Foundation/RunLoop.h"

#include <cmath>

namespace pz {

using platform::Calendar;
using platform::CalendarUnit;

namespace {

const QString posixLocale = QStringLiteral("en_US_POSIX");

qint64 componentOf(CalendarUnit unit, const QDateTime& date)
{
    return Calendar::current().component(unit, date).value_or(0);
}

} // namespace

platform::DateComponents DateFunctions::dateComponents(const QDateTime& date)
{
    return Calendar::current().components(
        { CalendarUnit::Year, CalendarUnit::Month, CalendarUnit::Day, CalendarUnit::Weekday, CalendarUnit::WeekOfYear,
            CalendarUnit::WeekOfMonth, CalendarUnit::Hour, CalendarUnit::Minute, CalendarUnit::Second },
        date);
}

qint64 DateFunctions::year(const QDateTime& date)
{
    return dateComponents(date).year.value_or(0);
}

qint64 DateFunctions::month(const QDateTime& date)
{
    return dateComponents(date).month.value_or(0);
}

qint64 DateFunctions::day(const QDateTime& date)
{
    return dateComponents(date).day.value_or(0);
}

qint64 DateFunctions::hour(const QDateTime& date)
{
    return dateComponents(date).hour.value_or(0);
}

qint64 DateFunctions::minute(const QDateTime& date)
{
    return dateComponents(date).minute.value_or(0);
}

qint64 DateFunctions::second(const QDateTime& date)
{
    return dateComponents(date).second.value_or(0);
}

qint64 DateFunctions::weekOfMonth(const QDateTime& date)
{
    return dateComponents(date).weekOfMonth.value_or(0);
}

qint64 DateFunctions::weekOfYear(const QDateTime& date)
{
    const Calendar calendar = Calendar::current();
    const platform::DateComponents parts = calendar.components({ CalendarUnit::Month, CalendarUnit::Day }, date);
    if (parts.day == 1 && parts.month == 1) {
        return 1;
    }
    const std::optional<QDateTime> before = calendar.dateByAdding(CalendarUnit::Day, -1, date);
    return before ? calendar.component(CalendarUnit::WeekOfYear, *before).value_or(0) : 0;
}

Weekday DateFunctions::weekday(const QDateTime& date)
{
    if (const std::optional<Weekday> named = weekdayFromRawValue(string(date, QStringLiteral("EEEE")))) {
        return *named;
    }
    // Only a date no formatter can write gets here; the calendar's number (1 Sunday) still names the day.
    const qint64 number = componentOf(CalendarUnit::Weekday, date);
    return number >= 1 && number <= 7 ? Weekday((number + 5) % 7) : Weekday::monday;
}

QString DateFunctions::string(const QDateTime& date, const QString& format)
{
    platform::DateFormatter formatter;
    formatter.setLocale(platform::Locale(posixLocale));
    formatter.setDateFormat(format);
    return formatter.stringFromDate(date);
}

QString DateFunctions::string(double timeInterval, const QString& format)
{
    const auto ms = platform::ExactNumber::truncated<qint64>(std::round(timeInterval * 1000.0));
    if (!ms) {
        return {};
    }
    return string(QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC), format);
}

std::optional<QDateTime> DateFunctions::date(const QString& text, const QString& format, bool inShanghaiTime)
{
    platform::DateFormatter formatter;
    formatter.setLocale(platform::Locale(posixLocale));
    formatter.setDateFormat(format);
    if (inShanghaiTime) {
        if (const auto shanghai = platform::TimeZone::named(QStringLiteral("Asia/Shanghai"))) {
            formatter.setTimeZone(*shanghai);
        }
    }
    return formatter.dateFromString(text);
}

QDateTime DateFunctions::addingDays(const QDateTime& date, qint64 days)
{
    return adding(date, CalendarUnit::Day, days);
}

QDateTime DateFunctions::adding(const QDateTime& date, CalendarUnit unit, qint64 value)
{
    return Calendar::current().dateByAdding(unit, value, date).value_or(date);
}

QDateTime DateFunctions::yesterday(const QDateTime& date)
{
    return adding(date, CalendarUnit::Day, -1);
}

QDateTime DateFunctions::previousMonth(const QDateTime& date)
{
    return adding(date, CalendarUnit::Month, -1);
}

QDateTime DateFunctions::nextMonth(const QDateTime& date)
{
    return adding(date, CalendarUnit::Month, 1);
}

QDateTime DateFunctions::startOfMonth(const QDateTime& date)
{
    const std::optional<platform::DateInterval> month = Calendar::current().dateInterval(CalendarUnit::Month, date);
    return month ? month->start : date;
}

QDateTime DateFunctions::endOfMonth(const QDateTime& date)
{
    const Calendar calendar = Calendar::current();
    const std::optional<platform::DateInterval> month = calendar.dateInterval(CalendarUnit::Month, date);
    if (!month) {
        return date;
    }
    return calendar.dateByAdding(CalendarUnit::Day, -1, month->end()).value_or(date);
}

QDateTime DateFunctions::startOfCurrentMonth()
{
    return startOfMonth(platform::RunLoop::main().currentDate());
}

QDateTime DateFunctions::endOfCurrentMonth()
{
    return endOfMonth(platform::RunLoop::main().currentDate());
}

qint64 DateFunctions::daysInMonth(const QDateTime& date)
{
    const auto days = Calendar::current().range(CalendarUnit::Day, CalendarUnit::Month, date);
    return days ? days->second : 0;
}

qint64 DateFunctions::daysInYear(const QDateTime& date)
{
    return daysInYear(year(date));
}

qint64 DateFunctions::daysInYear(qint64 year)
{
    const Calendar calendar = Calendar::current();
    platform::DateComponents components;
    components.year = year;
    const std::optional<QDateTime> first = calendar.dateFromComponents(components);
    components.year = year + 1;
    const std::optional<QDateTime> next = calendar.dateFromComponents(components);
    if (!first || !next) {
        return 0;
    }
    return calendar.components({ CalendarUnit::Day }, *first, *next).day.value_or(0);
}

QList<QDateTime> DateFunctions::weekDates(const QDateTime& date)
{
    const Calendar calendar = Calendar::current();
    const std::optional<qint64> weekday = calendar.component(CalendarUnit::Weekday, date);
    if (!weekday) {
        return {};
    }
    // A Sunday-first calendar lists Monday to Sunday; any other lists Sunday to Saturday.
    const qint64 offset = calendar.firstWeekday() == 1 ? *weekday - 2 : *weekday - 1;
    const std::optional<QDateTime> start = calendar.dateByAdding(CalendarUnit::Day, -offset, date);
    if (!start) {
        return {};
    }
    QList<QDateTime> dates;
    for (int i = 0; i < 7; ++i) {
        if (const std::optional<QDateTime> day = calendar.dateByAdding(CalendarUnit::Day, i, *start)) {
            dates.append(*day);
        }
    }
    return dates;
}

bool DateFunctions::isSameYear(const QDateTime& a, const QDateTime& b)
{
    return year(a) == year(b);
}

bool DateFunctions::isSameMonth(const QDateTime& a, const QDateTime& b)
{
    return isSameYear(a, b) && month(a) == month(b);
}

bool DateFunctions::isSameWeek(const QDateTime& a, const QDateTime& b)
{
    return isSameMonth(a, b) && weekOfYear(a) == weekOfYear(b);
}

bool DateFunctions::isSameDay(const QDateTime& a, const QDateTime& b)
{
    return isSameMonth(a, b) && day(a) == day(b);
}

bool DateFunctions::isSameHour(const QDateTime& a, const QDateTime& b)
{
    return isSameDay(a, b) && hour(a) == hour(b);
}

bool DateFunctions::isSameMinute(const QDateTime& a, const QDateTime& b)
{
    return isSameHour(a, b) && minute(a) == minute(b);
}

} // namespace pz
