#pragma once

// Readies the desktop the process runs against, before the application finishes launching: on Linux the
// simulated desktop (its scene from the environment, or the demo scene), installed behind the Desktop interfaces.

namespace platform {
void prepareDesktopForLaunch();
} // namespace platform
