#pragma once

// One change of the simulated desktop's scene, as the scene model reports it: once, after it happened. The
// services turn changes into what the platform tells (Accessibility notifications, the workspace's list of
// running applications); the viewer redraws.

#include "Platform/Desktop/RunningApplication.h"

namespace platform::sim {

struct SceneChange {
    enum class Kind {
        ApplicationAdded,
        ApplicationLaunched, // `application` joined the running applications
        ApplicationFinishedLaunching,
        ApplicationQuit, // `application` left them
        ApplicationHidden,
        ApplicationShown,
        ApplicationActivated,
        ApplicationDeactivated,
        WindowOpened,
        WindowClosed, // the window no longer exists; `pid` still names its owner
        WindowMoved,
        WindowResized,
        WindowRetitled,
        WindowMinimized,
        WindowRestored,
        WindowFullScreenChanged,
        WindowLeftAXWindows,
        MainWindowChanged, // `window` became the main window of `pid`
        WindowOrderChanged, // windows came forward without a new main window
        DockChanged,
        ScreensChanged,
        AppearanceChanged,
        PermissionsChanged,
        ConsoleUserChanged,
    };
    Kind kind = Kind::DockChanged;
    qint64 pid = 0;
    quint32 window = 0;
    RunningApplicationRef application;
};

} // namespace platform::sim
