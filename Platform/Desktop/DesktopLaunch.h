#pragma once

// How the desktop the process runs against is readied before the application finishes launching. A backend
// registers its preparation at start-up (on Linux the simulated desktop, from a static registration in its
// library); Application::main runs it. Without a registration nothing is readied.

#include <functional>

namespace platform {

class DesktopLaunch {
public:
    using Preparation = std::function<void()>;

    // A later registration replaces an earlier one, which is handed back.
    static Preparation registerBackend(Preparation preparation);
    // Runs the registered preparation, if any.
    static void prepare();
};

} // namespace platform
