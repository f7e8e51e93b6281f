#pragma once

// Events an ApplicationWindowModel reports to its handler, one per window notification; `none` is never sent.

#include "Main/DisplayManager/RawEnum.h"

enum class ApplicationWindowNotificationType : qint64 {
    none = 0,
    moved = 1,
    titleChanged = 2,
    resized = 3,
    miniaturized = 4,
    deminiaturized = 5,
    destroyed = 6,
};

// The case for 0 to 6; nothing for any other raw value.
inline std::optional<ApplicationWindowNotificationType> applicationWindowNotificationType(qint64 raw)
{
    return enumFromRaw(raw, ApplicationWindowNotificationType::destroyed);
}
