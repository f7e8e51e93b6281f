#pragma once

// The kit's date utilities: calendar components, a week number whose weeks begin on Monday, the dates of a
// week, month bounds, day counts, arithmetic, same-period tests, and dates to and from text in the fixed
// "en_US_POSIX" locale (optionally in China Standard Time). Calendar work uses the user's current calendar
// at each call; each text conversion makes its own formatter. No shared state: callable from any thread.
// Where the calendar cannot produce a value (dates at the edge of its range) a date operation gives the
// date unchanged and a count gives 0.

#include "PZKit/Services/Weekday.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/DateComponents.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pz {

class DateFunctions {
public:
    DateFunctions() = delete;

    // Year, month, day, weekday, weekOfYear, weekOfMonth, hour, minute and second in the current calendar.
    static platform::DateComponents dateComponents(const QDateTime& date);
    static qint64 year(const QDateTime& date);
    static qint64 month(const QDateTime& date);
    static qint64 day(const QDateTime& date);
    static qint64 hour(const QDateTime& date);
    static qint64 minute(const QDateTime& date);
    static qint64 second(const QDateTime& date);
    static qint64 weekOfMonth(const QDateTime& date);
    // 1 on the first of January; otherwise the calendar's week of the day before, so that in a
    // Sunday-first calendar weeks run Monday to Sunday.
    static qint64 weekOfYear(const QDateTime& date);
    static Weekday weekday(const QDateTime& date);

    // In "en_US_POSIX" and the current time zone.
    static QString string(const QDateTime& date, const QString& format);
    // The moment that many seconds after 1970-01-01 00:00:00 UTC.
    static QString string(double timeInterval, const QString& format);
    // In "en_US_POSIX", in "Asia/Shanghai" when asked (the current zone should the system lack it); none
    // when the text does not match the pattern.
    static std::optional<QDateTime> date(const QString& text, const QString& format, bool inShanghaiTime);

    static QDateTime addingDays(const QDateTime& date, qint64 days);
    static QDateTime adding(const QDateTime& date, platform::CalendarUnit unit, qint64 value);
    static QDateTime yesterday(const QDateTime& date);
    static QDateTime previousMonth(const QDateTime& date);
    static QDateTime nextMonth(const QDateTime& date);

    // Midnight of the month's first day; midnight of its last day.
    static QDateTime startOfMonth(const QDateTime& date);
    static QDateTime endOfMonth(const QDateTime& date);
    static QDateTime startOfCurrentMonth();
    static QDateTime endOfCurrentMonth();
    static qint64 daysInMonth(const QDateTime& date);
    static qint64 daysInYear(const QDateTime& date);
    static qint64 daysInYear(qint64 year);

    // Seven dates at the date's time of day: Monday to Sunday in a Sunday-first calendar (a Sunday opens the
    // following week), else Sunday to Saturday.
    static QList<QDateTime> weekDates(const QDateTime& date);

    // Each test also requires the larger periods to match: the same week is also the same month.
    static bool isSameYear(const QDateTime& a, const QDateTime& b);
    static bool isSameMonth(const QDateTime& a, const QDateTime& b);
    static bool isSameWeek(const QDateTime& a, const QDateTime& b);
    static bool isSameDay(const QDateTime& a, const QDateTime& b);
    static bool isSameHour(const QDateTime& a, const QDateTime& b);
    static bool isSameMinute(const QDateTime& a, const QDateTime& b);
};

} // namespace pz
