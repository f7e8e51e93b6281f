#pragma once

// A fixed locale, time zone and calendar preferences for one test; the environment's come back afterwards.

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/TimeZone.h"

#include <QDateTime>
#include <QTimeZone>

namespace testsupport {

class DateContext {
public:
    DateContext(const QString& locale, const QString& zone, const platform::CalendarPreferences& preferences = {})
    {
        platform::Locale::setCurrent(locale);
        platform::TimeZone::setCurrent(zone);
        platform::Calendar::setCurrentPreferences(preferences);
    }
    ~DateContext()
    {
        platform::Locale::setCurrent(std::nullopt);
        platform::TimeZone::setCurrent(std::nullopt);
        platform::Calendar::setCurrentPreferences({});
    }
    DateContext(const DateContext&) = delete;
    DateContext& operator=(const DateContext&) = delete;
};

inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

// A wall time in a named zone, as a moment.
inline QDateTime local(const char* zone, int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone(zone)).toUTC();
}

} // namespace testsupport
