#include "Platform/Simulated/SimulatedDock.h"

#include "Platform/Simulated/FaultInjector.h"
#include "Platform/Simulated/SceneModel.h"

namespace platform::sim {

void SimulatedDock::getOrientationAndPinning(int* orientation, int* pinning)
{
    faults_.count(QStringLiteral("CoreDockGetOrientationAndPinning"));
    if (orientation) {
        *orientation = scene_.scene().dock.orientation;
    }
    if (pinning) {
        *pinning = scene_.scene().dock.pinning;
    }
}

} // namespace platform::sim
