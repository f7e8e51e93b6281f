#pragma once

// A span of time (NSDateInterval): a start and a duration in seconds.

#include <QDateTime>

#include <cmath>

namespace platform {

struct DateInterval {
    QDateTime start;
    double duration = 0;

    QDateTime end() const { return start.addMSecs(qint64(std::llround(duration * 1000.0))); }
    bool operator==(const DateInterval&) const = default;
};

} // namespace platform
