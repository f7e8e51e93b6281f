#pragma once

// A span of a text in UTF-16 code units (NSRange), and the location that stands for "no such range"
// (NSNotFound), as the platform's text classes report them.

#include <QtGlobal>

#include <limits>

namespace platform {

inline constexpr qint64 NotFound = std::numeric_limits<qint64>::max();

struct Range {
    qint64 location = 0;
    qint64 length = 0;

    constexpr qint64 end() const { return location + length; }
    constexpr bool isNotFound() const { return location == NotFound; }
    friend constexpr bool operator==(const Range&, const Range&) = default;
};

// The range that a missing group or a failed search reports.
inline constexpr Range notFoundRange()
{
    return Range { NotFound, 0 };
}

} // namespace platform
