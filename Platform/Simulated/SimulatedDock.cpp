#include "Platform/Simulated/SimulatedDock.h"

#include "Platform/Simulated/SimulatedDesktop.h"

namespace platform::sim {

void SimulatedDock::getOrientationAndPinning(int* orientation, int* pinning)
{
    desktop_.count(QStringLiteral("CoreDockGetOrientationAndPinning"));
    if (orientation) {
        *orientation = desktop_.scene().dock.orientation;
    }
    if (pinning) {
        *pinning = desktop_.scene().dock.pinning;
    }
}

} // namespace platform::sim
