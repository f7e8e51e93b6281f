#pragma once

// Events an ApplicationModel reports to its handler; `none` is never sent.

#include <QtGlobal>

#include <optional>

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
    if (raw < 0 || raw > 8)
        return std::nullopt;
    return static_cast<ApplicationNotificationType>(raw);
}
