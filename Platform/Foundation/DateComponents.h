#pragma once

// Calendar components of a date (NSDateComponents): each one absent unless the calendar filled it or the
// caller set it. Months and days count from 1; weekday is 1 for Sunday through 7 for Saturday.

#include <QtGlobal>

#include <optional>

namespace platform {

struct DateComponents {
    std::optional<qint64> era;
    std::optional<qint64> year;
    std::optional<qint64> month;
    std::optional<qint64> day;
    std::optional<qint64> hour;
    std::optional<qint64> minute;
    std::optional<qint64> second;
    std::optional<qint64> weekday;
    std::optional<qint64> weekdayOrdinal;
    std::optional<qint64> weekOfMonth;
    std::optional<qint64> weekOfYear;
    std::optional<qint64> yearForWeekOfYear;

    bool operator==(const DateComponents&) const = default;
};

} // namespace platform
