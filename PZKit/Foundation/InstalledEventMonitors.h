#pragma once

// The kit's event monitors, held until they are removed: the platform ends a monitor once nobody holds it, but
// a monitor whose holder lets go without removing it stays installed, as the platform's monitors do.
// Main thread only.

#include "Platform/AppKit/EventMonitor.h"

namespace pz {

class InstalledEventMonitors {
public:
    static platform::EventMonitor::Ref addGlobal(
        platform::EventMask mask, platform::EventMonitor::GlobalHandler handler);
    static platform::EventMonitor::Ref addLocal(platform::EventMask mask, platform::EventMonitor::LocalHandler handler);
    static void remove(const platform::EventMonitor::Ref& monitor);
    // Monitors installed and not yet removed.
    static int count();
};

} // namespace pz
