#pragma once

// The Dock's private orientation call on the simulated desktop.

#include "Platform/Desktop/Dock.h"

namespace platform::sim {

class SimulatedDesktop;

class SimulatedDock final : public Dock {
public:
    explicit SimulatedDock(SimulatedDesktop& desktop)
        : desktop_(desktop)
    {
    }
    void getOrientationAndPinning(int* orientation, int* pinning) override;

private:
    SimulatedDesktop& desktop_;
};

} // namespace platform::sim
