#pragma once

// What a preview's buttons (and a click on the preview) ask a window model to do.

#include "Main/DisplayManager/RawEnum.h"

enum class OperateButtonType : qint64 {
    quit = 0,
    close = 1,
    minimize = 2,
    fullScreen = 3,
    activate = 4,
};

// The case for 0 to 4; nothing for any other raw value.
inline std::optional<OperateButtonType> operateButtonType(qint64 raw)
{
    return enumFromRaw(raw, OperateButtonType::activate);
}
