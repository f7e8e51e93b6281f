#include "PZKit/Foundation/InstalledEventMonitors.h"

#include <algorithm>
#include <vector>

namespace pz {

namespace {

using platform::EventMonitor;

std::vector<EventMonitor::Ref>& installed()
{
    static auto* monitors = new std::vector<EventMonitor::Ref>();
    return *monitors;
}

EventMonitor::Ref keep(EventMonitor::Ref monitor)
{
    if (monitor) {
        installed().push_back(monitor);
    }
    return monitor;
}

} // namespace

EventMonitor::Ref InstalledEventMonitors::addGlobal(platform::EventMask mask, EventMonitor::GlobalHandler handler)
{
    return keep(EventMonitor::addGlobalMonitorForEvents(mask, std::move(handler)));
}

EventMonitor::Ref InstalledEventMonitors::addLocal(platform::EventMask mask, EventMonitor::LocalHandler handler)
{
    return keep(EventMonitor::addLocalMonitorForEvents(mask, std::move(handler)));
}

void InstalledEventMonitors::remove(const EventMonitor::Ref& monitor)
{
    if (!monitor) {
        return;
    }
    EventMonitor::removeMonitor(monitor);
    std::erase(installed(), monitor);
}

int InstalledEventMonitors::count()
{
    return int(installed().size());
}

} // namespace pz
