#pragma once

// The Dock's private orientation call on the simulated desktop.

#include "Platform/Desktop/Dock.h"

namespace platform::sim {

class FaultInjector;
class SceneModel;

class SimulatedDock final : public Dock {
public:
    SimulatedDock(const SceneModel& scene, FaultInjector& faults)
        : scene_(scene)
        , faults_(faults)
    {
    }
    void getOrientationAndPinning(int* orientation, int* pinning) override;

private:
    const SceneModel& scene_;
    FaultInjector& faults_;
};

} // namespace platform::sim
