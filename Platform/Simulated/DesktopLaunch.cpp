#include "Platform/Desktop/DesktopLaunch.h"

namespace platform {
// Placeholder until the simulated desktop lands.
void prepareDesktopForLaunch() { }
} // namespace platform
