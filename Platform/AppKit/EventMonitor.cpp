#include "Platform/AppKit/EventMonitor.h"

#include "Platform/AppKit/Application.h"
#include "Platform/Desktop/DesktopEnvironment.h"

#include <vector>

namespace platform {

namespace {
std::vector<std::weak_ptr<EventMonitor>>& monitors()
{
    static std::vector<std::weak_ptr<EventMonitor>> all;
    return all;
}
ModifierFlags& currentFlags()
{
    static ModifierFlags flags = 0;
    return flags;
}
// The live monitors, in the order they were added; dead entries are dropped on the way.
std::vector<std::shared_ptr<EventMonitor>> live()
{
    std::vector<std::shared_ptr<EventMonitor>> result;
    auto& all = monitors();
    for (auto it = all.begin(); it != all.end();) {
        if (auto monitor = it->lock()) {
            result.push_back(monitor);
            ++it;
        } else {
            it = all.erase(it);
        }
    }
    return result;
}
} // namespace

EventMonitor::Ref EventMonitor::addGlobalMonitorForEvents(EventMask mask, GlobalHandler handler)
{
    Application::shared(); // the application listens to the desktop for global input
    Ref monitor(new EventMonitor());
    monitor->mask_ = mask;
    monitor->globalHandler_ = std::move(handler);
    monitors().push_back(monitor);
    return monitor;
}

EventMonitor::Ref EventMonitor::addLocalMonitorForEvents(EventMask mask, LocalHandler handler)
{
    Ref monitor(new EventMonitor());
    monitor->local_ = true;
    monitor->mask_ = mask;
    monitor->localHandler_ = std::move(handler);
    monitors().push_back(monitor);
    return monitor;
}

void EventMonitor::removeMonitor(const Ref& monitor)
{
    if (!monitor) {
        return;
    }
    monitor->active_ = false;
    auto& all = monitors();
    for (auto it = all.begin(); it != all.end();) {
        auto locked = it->lock();
        it = (!locked || locked == monitor) ? all.erase(it) : it + 1;
    }
}

QPointF EventMonitor::mouseLocation()
{
    return DesktopEnvironment::current().mouseLocation();
}

ModifierFlags EventMonitor::modifierFlags()
{
    return currentFlags();
}

void EventMonitor::noteModifierFlags(ModifierFlags flags)
{
    currentFlags() = flags;
}

std::optional<Event> EventMonitor::runLocalMonitors(const Event& event)
{
    std::optional<Event> current = event;
    for (const auto& monitor : live()) {
        if (!monitor->local_ || !monitor->active_ || !(monitor->mask_ & current->mask()) || !monitor->localHandler_) {
            continue;
        }
        LocalHandler handler = monitor->localHandler_;
        current = handler(*current);
        if (!current) {
            return std::nullopt;
        }
    }
    return current;
}

void EventMonitor::runGlobalMonitors(const Event& event)
{
    for (const auto& monitor : live()) {
        if (monitor->local_ || !monitor->active_ || !(monitor->mask_ & event.mask()) || !monitor->globalHandler_) {
            continue;
        }
        GlobalHandler handler = monitor->globalHandler_;
        handler(event);
    }
}

} // namespace platform
