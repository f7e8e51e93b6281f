#include "PZKit/Foundation/EventMonitors.h"

#include "PZKit/Foundation/InstalledEventMonitors.h"
#include "PZKit/Foundation/ObjectStores.h"

#include <QPointer>

#include <algorithm>

namespace pz {

EventMonitorToken addGlobalEventMonitor(QObject* owner, platform::EventMask mask, GlobalEventHandler handler)
{
    if (!owner) {
        return nullptr;
    }
    QPointer<QObject> alive(owner);
    auto token = InstalledEventMonitors::addGlobal(mask, [alive, handler](const platform::Event& event) {
        if (alive && handler) {
            handler(event);
        }
    });
    appendEventMonitor(owner, token);
    return token;
}

EventMonitorToken addLocalEventMonitor(QObject* owner, platform::EventMask mask, LocalEventHandler handler)
{
    if (!owner) {
        return nullptr;
    }
    QPointer<QObject> alive(owner);
    auto token = InstalledEventMonitors::addLocal(
        mask, [alive, handler](const platform::Event& event) -> std::optional<platform::Event> {
            if (!alive || !handler) {
                return event;
            }
            return handler(event);
        });
    appendEventMonitor(owner, token);
    return token;
}

void addEventMonitor(QObject* owner, platform::EventMask mask, LocalEventHandler handler)
{
    addGlobalEventMonitor(owner, mask, [handler](const platform::Event& event) {
        if (handler) {
            handler(event);
        }
    });
    addLocalEventMonitor(owner, mask, handler);
}

void appendEventMonitor(QObject* owner, const EventMonitorToken& token)
{
    if (!owner || !token) {
        return;
    }
    auto& monitors = ObjectStores::ensure(owner).eventMonitors;
    if (!monitors) {
        monitors.emplace();
    }
    monitors->push_back(token);
}

void removeEventMonitor(QObject* owner, const EventMonitorToken& token)
{
    InstalledEventMonitors::remove(token);
    if (ObjectStores* stores = ObjectStores::find(owner); stores && stores->eventMonitors) {
        std::erase(*stores->eventMonitors, token);
    }
}

void removeAllEventMonitors(QObject* owner)
{
    ObjectStores* stores = ObjectStores::find(owner);
    if (!stores || !stores->eventMonitors) {
        return;
    }
    // Taken out first: a handler run by the removal cannot change the list under the loop.
    const auto monitors = std::exchange(*stores->eventMonitors, {});
    for (const auto& monitor : monitors) {
        InstalledEventMonitors::remove(monitor);
    }
}

} // namespace pz
