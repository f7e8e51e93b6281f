#pragma once

// How a window's screenshot fills its preview: fitted (placed top left, top right or centred), cropped to
// fill, or stretched.

#include "Main/DisplayManager/RawEnum.h"

enum class WindowDisplayMode : qint64 {
    fitTopLeft = 0,
    fitTopRight = 1,
    fitCenter = 2,
    fill = 3,
    stretch = 4,
};

// The case for 0 to 4; nothing for any other raw value, negative ones included.
inline std::optional<WindowDisplayMode> windowDisplayMode(qint64 raw)
{
    return enumFromRaw(raw, WindowDisplayMode::stretch);
}

// The configured mode as used: an unknown raw value counts as fitTopLeft.
inline WindowDisplayMode windowDisplayModeOrDefault(qint64 raw)
{
    return windowDisplayMode(raw).value_or(WindowDisplayMode::fitTopLeft);
}
