#include "Platform/Simulated/SimulatedKeyPath.h"

#include "Platform/Simulated/SimulatedEventTaps.h"
#include "Platform/Simulated/SimulatedHotKeys.h"

namespace platform::sim {

bool SimulatedKeyPath::filterKeyEvent(Event& event)
{
    const bool key
        = event.type == EventType::KeyDown || event.type == EventType::KeyUp || event.type == EventType::FlagsChanged;
    if (!key)
        return false;
    if (!taps_.passKeyEvent(event))
        return true;
    return event.type == EventType::KeyDown && hotKeys_.pressKey(event.keyCode, event.modifierFlags);
}

} // namespace platform::sim
