#pragma once

// Event monitors that any QObject owns: installed through the kit and kept in the owner's list until it
// removes them. The monitors stay installed when the owner goes away without removing them, but their
// handlers are then no longer called (a local monitor passes events on unchanged). Main thread only.

#include "Platform/AppKit/EventMonitor.h"

#include <QObject>

#include <functional>
#include <optional>

namespace pz {

using EventMonitorToken = platform::EventMonitor::Ref;
using GlobalEventHandler = std::function<void(const platform::Event&)>;
// Returns the event to pass on, or none to swallow it.
using LocalEventHandler = std::function<std::optional<platform::Event>(const platform::Event&)>;

// The token, or null when the platform refuses the monitor.
EventMonitorToken addGlobalEventMonitor(QObject* owner, platform::EventMask mask, GlobalEventHandler handler);
EventMonitorToken addLocalEventMonitor(QObject* owner, platform::EventMask mask, LocalEventHandler handler);
// One handler as a global monitor (its result dropped), then as a local monitor.
void addEventMonitor(QObject* owner, platform::EventMask mask, LocalEventHandler handler);
void appendEventMonitor(QObject* owner, const EventMonitorToken& token);
// Removes the monitor from the platform and every entry of it from the owner's list.
void removeEventMonitor(QObject* owner, const EventMonitorToken& token);
void removeAllEventMonitors(QObject* owner);

} // namespace pz
