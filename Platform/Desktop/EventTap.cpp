/*
 * Hands out the installed event-tap backend, or a fallback with no pointer location, no modifier
 * flags and failing posts.
 */
#include "Platform/Desktop/EventTap.h"

#include "Platform/Desktop/ServiceSlot.h"

namespace platform {

namespace {
class NoEventTap final : public EventTap {
public:
    std::optional<QPointF> currentPointerLocation() override { return std::nullopt; }
    ModifierFlags currentModifierFlags() override { return 0; }
    // Posting always fails here, so callers see the same result as when no event can be made.
    bool postMouseEvent(const SyntheticMouseEvent&) override { return false; }
};
} // namespace

EventTap& EventTap::shared()
{
    if (auto* tap = ServiceSlot<EventTap>::get()) {
        return *tap;
    }
    static NoEventTap fallback;
    return fallback;
}

void EventTap::install(EventTap* tap)
{
    ServiceSlot<EventTap>::set(tap);
}

} // namespace platform
