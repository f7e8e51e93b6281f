#pragma once

// Quartz events on the simulated desktop: the pointer and modifiers of the scene; posted events are recorded.

#include "Platform/Desktop/EventTap.h"

namespace platform::sim {

class SimulatedDesktop;

class SimulatedEventTap final : public EventTap {
public:
    explicit SimulatedEventTap(SimulatedDesktop& desktop)
        : desktop_(desktop)
    {
    }
    std::optional<QPointF> currentPointerLocation() override;
    ModifierFlags currentModifierFlags() override;
    bool postMouseEvent(const SyntheticMouseEvent& event) override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim
