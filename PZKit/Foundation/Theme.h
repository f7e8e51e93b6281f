#pragma once

// Dark-mode tests and per-responder handlers told when their answer changes: isDarkMode for the
// application's own appearance, isSystemDarkMode for the system-wide setting. Setting a handler attaches a
// small observer to the responder (kept in its attachments, so it goes with the responder); clearing it
// detaches the observer, which ends the watching. Main thread only.

#include "Platform/AppKit/Responder.h"

#include <functional>

namespace pz {

class Theme {
public:
    using ChangeHandler = std::function<void(platform::Responder&, bool isDark)>;

    Theme() = delete;

    // The application's effective appearance matches dark aqua better than aqua; false before the
    // application object exists.
    static bool isDarkMode();
    // The global domain holds "dark" (in any letter case) under "AppleInterfaceStyle".
    static bool isSystemDarkMode();

    // Called with isSystemDarkMode() on each "AppleInterfaceThemeChangedNotification" from the system.
    static ChangeHandler systemThemeChangeHandler(platform::Responder& responder);
    static void setSystemThemeChangeHandler(platform::Responder& responder, ChangeHandler handler);
    // Called with isDarkMode() on each change of the application's effective appearance.
    static ChangeHandler appThemeChangeHandler(platform::Responder& responder);
    static void setAppThemeChangeHandler(platform::Responder& responder, ChangeHandler handler);
};

} // namespace pz
