#pragma once

// A calendar (NSCalendar) on ICU: its kind ("gregorian", "buddhist", "iso8601", ...), first weekday
// (1 Sunday ... 7 Saturday), minimal days in the first week, locale and time zone. Components are those of
// the platform: months and days from 1, weekday 1 for Sunday whatever the first weekday is. Adding carries
// into larger units; a wall time that a change of clocks skips moves to the next valid moment.
// The current calendar is built at each call from the current locale and time zone, with the preferences
// that tests set (the user's choice of calendar, first weekday and minimal days). A value type, safe to use
// from any thread.

#include "Platform/Foundation/DateComponents.h"
#include "Platform/Foundation/DateInterval.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace platform {

enum class CalendarUnit {
    Era,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Weekday,
    WeekdayOrdinal,
    WeekOfMonth,
    WeekOfYear,
    YearForWeekOfYear,
};

// What the user chose in place of the locale's calendar settings; absent fields follow the locale.
struct CalendarPreferences {
    std::optional<QString> identifier;
    std::optional<int> firstWeekday;
    std::optional<int> minimumDaysInFirstWeek;
};

class Calendar {
public:
    static Calendar current();
    // Tests: the preferences from now on; an empty record returns to the locale's settings.
    static void setCurrentPreferences(const CalendarPreferences& preferences);
    // A calendar of that kind in the current locale and time zone; none for a kind the platform lacks.
    static std::optional<Calendar> withIdentifier(const QString& identifier);

    QString identifier() const { return identifier_; }
    Locale locale() const { return locale_; }
    // Also resets the first weekday and minimal days to the new locale's.
    void setLocale(const Locale& locale);
    TimeZone timeZone() const { return timeZone_; }
    void setTimeZone(const TimeZone& zone) { timeZone_ = zone; }
    int firstWeekday() const { return firstWeekday_; }
    // Values outside 1...7 are ignored.
    void setFirstWeekday(int weekday);
    int minimumDaysInFirstWeek() const { return minimumDays_; }
    void setMinimumDaysInFirstWeek(int days);

    // One component of the date; none when the calendar cannot give it.
    std::optional<qint64> component(CalendarUnit unit, const QDateTime& date) const;
    DateComponents components(const QList<CalendarUnit>& units, const QDateTime& date) const;
    // The difference from one date to the other in the units asked (largest first, each after the larger
    // ones are taken off): Year, Month, WeekOfYear, Day, Hour, Minute, Second.
    DateComponents components(const QList<CalendarUnit>& units, const QDateTime& from, const QDateTime& to) const;
    // The date plus value units; wrapping keeps larger units unchanged (the platform's roll).
    std::optional<QDateTime> dateByAdding(
        CalendarUnit unit, qint64 value, const QDateTime& date, bool wrapping = false) const;
    // Absent components take their least value (1 January 1970 00:00 for the year in ICU's Gregorian calendar).
    std::optional<QDateTime> dateFromComponents(const DateComponents& components) const;
    // (location, length) of the values the smaller unit takes within the larger one holding the date; none
    // for pairs the calendar does not measure.
    std::optional<std::pair<qint64, qint64>> range(
        CalendarUnit smaller, CalendarUnit larger, const QDateTime& date) const;
    // The unit's span that holds the date: Year, Month, WeekOfYear or WeekOfMonth, Day, Hour, Minute, Second.
    std::optional<DateInterval> dateInterval(CalendarUnit unit, const QDateTime& date) const;
    QDateTime startOfDay(const QDateTime& date) const;

private:
    Calendar(const QString& identifier, const Locale& locale, const TimeZone& zone);

    QString identifier_;
    Locale locale_;
    TimeZone timeZone_;
    int firstWeekday_ = 1;
    int minimumDays_ = 1;
};

} // namespace platform
