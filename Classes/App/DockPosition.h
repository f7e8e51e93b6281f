#pragma once

// Where the Dock sits. The raw values are the tool's own; a raw value outside 0 to 3 makes no position.

#include <QtGlobal>

#include <optional>

enum class DockPosition : qint64 {
    unknown = 0, // at the top, or any other orientation
    bottom = 1,
    left = 2,
    right = 3,
};

inline std::optional<DockPosition> dockPositionFromRawValue(qint64 raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return DockPosition(raw);
}
