#pragma once

// Quartz events on the simulated desktop: the pointer of the scene and the modifiers of the simulated keyboard;
// posted events are recorded, never delivered.

#include "Platform/Desktop/EventTap.h"

namespace platform::sim {

class FaultInjector;
class InputRouter;
class OutsideWorld;
class SceneModel;

class SimulatedEventTap final : public EventTap {
public:
    SimulatedEventTap(const SceneModel& scene, const InputRouter& input, FaultInjector& faults, OutsideWorld& outside)
        : scene_(scene)
        , input_(input)
        , faults_(faults)
        , outside_(outside)
    {
    }
    std::optional<QPointF> currentPointerLocation() override;
    ModifierFlags currentModifierFlags() override;
    bool postMouseEvent(const SyntheticMouseEvent& event) override;

private:
    const SceneModel& scene_;
    const InputRouter& input_;
    FaultInjector& faults_;
    OutsideWorld& outside_;
};

} // namespace platform::sim
