#pragma once

// The simulated desktop's key path: taps first, then for a key-down the hot keys.

#include "Platform/Desktop/KeyPath.h"

namespace platform::sim {

class SimulatedEventTaps;
class SimulatedHotKeys;

class SimulatedKeyPath final : public KeyPath {
public:
    SimulatedKeyPath(SimulatedEventTaps& taps, SimulatedHotKeys& hotKeys)
        : taps_(taps)
        , hotKeys_(hotKeys)
    {
    }
    bool filterKeyEvent(Event& event) override;

private:
    SimulatedEventTaps& taps_;
    SimulatedHotKeys& hotKeys_;
};

} // namespace platform::sim
