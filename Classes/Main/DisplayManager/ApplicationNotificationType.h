#pragma once

// Events an ApplicationModel reports to its handler; `none` is never sent.

#include "Main/DisplayManager/RawEnum.h"

enum class ApplicationNotificationType : qint64 {
    none = 0,
    activated = 1,
    deactivated = 2,
    shown = 3,
    hidden = 4,
    windowCreated = 5,
    mainWindowChanged = 6,
    focusedWindowChanged = 7,
    windowRemoved = 8,
};

// The case for 0 to 8; nothing for any other raw value.
inline std::optional<ApplicationNotificationType> applicationNotificationType(qint64 raw)
{
    return enumFromRaw(raw, ApplicationNotificationType::windowRemoved);
}
