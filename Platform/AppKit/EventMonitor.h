#pragma once

// Event monitors (NSEvent's monitor functions). Local monitors see the events of the application's own windows
// before they are dispatched and may replace or swallow them; global monitors see input outside those windows,
// as the desktop reports it. A monitor is a shared object; removing it (or dropping every reference) ends it.

#include "Platform/Desktop/Event.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class EventMonitor {
public:
    using LocalHandler = std::function<std::optional<Event>(const Event&)>;
    using GlobalHandler = std::function<void(const Event&)>;
    using Ref = std::shared_ptr<EventMonitor>;

    // addGlobalMonitorForEvents(matching:handler:)
    static Ref addGlobalMonitorForEvents(EventMask mask, GlobalHandler handler);
    // addLocalMonitorForEvents(matching:handler:); the handler returns the event to dispatch, or none.
    static Ref addLocalMonitorForEvents(EventMask mask, LocalHandler handler);
    static void removeMonitor(const Ref& monitor);

    // The pointer in screen coordinates (NSEvent.mouseLocation).
    static QPointF mouseLocation();
    // The modifier keys held now (NSEvent.modifierFlags), as last reported.
    static ModifierFlags modifierFlags();

    // Run by the application: local monitors in the order they were added; none when one swallows the event.
    static std::optional<Event> runLocalMonitors(const Event& event);
    static void runGlobalMonitors(const Event& event);
    static void noteModifierFlags(ModifierFlags flags);

    bool isLocal() const { return local_; }
    EventMask mask() const { return mask_; }

private:
    EventMonitor() = default;
    bool local_ = false;
    bool active_ = true;
    EventMask mask_ = 0;
    LocalHandler localHandler_;
    GlobalHandler globalHandler_;
};

} // namespace platform
