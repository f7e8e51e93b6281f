#include "PZKit/Foundation/NotificationClosures.h"

#include "PZKit/Foundation/ObjectStores.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace pz {

namespace {

using platform::NotificationCenter;

template <typename Handler>
void setHandler(ObjectStores::HandlerStore<Handler>& store, const QString& name, Handler handler)
{
    if (!store) {
        store.emplace();
    }
    (*store)[name] = std::move(handler);
}

template <typename Handler> void eraseHandler(ObjectStores::HandlerStore<Handler>& store, const QString& name)
{
    if (store) {
        store->erase(name);
    }
}

template <typename Handler> void emptyHandlers(ObjectStores::HandlerStore<Handler>& store)
{
    if (store) {
        store->clear();
    }
}

// The default and workspace families differ only in their center, store and delivery slot.
struct CenterFamily {
    NotificationCenter& (*center)();
    ObjectStores::HandlerStore<NotificationHandler> ObjectStores::*store;
    const char* selector;
};

const CenterFamily defaultFamily { &NotificationCenter::defaultCenter, &ObjectStores::notificationHandlers,
    "received" };
const CenterFamily workspaceFamily { &NotificationCenter::workspaceCenter, &ObjectStores::workspaceNotificationHandlers,
    "receivedWorkspace" };

void post(const CenterFamily& family, QObject* owner, const QString& name, const NotificationUserInfo& userInfo)
{
    family.center().post(name, owner, userInfo.value_or(QVariantMap()));
}

void observe(const CenterFamily& family, QObject* owner, const QString& name, NotificationHandler handler)
{
    if (!owner) {
        return;
    }
    ObjectStores& stores = ObjectStores::ensure(owner);
    family.center().addObserver(&stores, family.selector, name);
    setHandler(stores.*family.store, name, std::move(handler));
}

void removeOne(const CenterFamily& family, QObject* owner, const QString& name)
{
    if (ObjectStores* stores = ObjectStores::find(owner)) {
        // An empty name would match every registration of the owner.
        if (!name.isEmpty()) {
            family.center().removeObserver(stores, name);
        }
        eraseHandler(stores->*family.store, name);
    }
}

void removeAll(const CenterFamily& family, QObject* owner)
{
    if (ObjectStores* stores = ObjectStores::find(owner)) {
        family.center().removeObserver(stores);
        emptyHandlers(stores->*family.store);
    }
}

} // namespace

void postNotification(QObject* owner, const QString& name, const NotificationUserInfo& userInfo)
{
    post(defaultFamily, owner, name, userInfo);
}

void observeNotification(QObject* owner, const QString& name, NotificationHandler handler)
{
    observe(defaultFamily, owner, name, std::move(handler));
}

void removeNotificationObserver(QObject* owner, const QString& name)
{
    removeOne(defaultFamily, owner, name);
}

void removeAllNotificationObservers(QObject* owner)
{
    removeAll(defaultFamily, owner);
}

void postWorkspaceNotification(QObject* owner, const QString& name, const NotificationUserInfo& userInfo)
{
    post(workspaceFamily, owner, name, userInfo);
}

void observeWorkspaceNotification(QObject* owner, const QString& name, NotificationHandler handler)
{
    observe(workspaceFamily, owner, name, std::move(handler));
}

void removeWorkspaceNotificationObserver(QObject* owner, const QString& name)
{
    removeOne(workspaceFamily, owner, name);
}

void removeAllWorkspaceNotificationObservers(QObject* owner)
{
    removeAll(workspaceFamily, owner);
}

void postDistributedNotification(QObject*, const QString& name, const NotificationUserInfo& userInfo)
{
    platform::DistributedCenter::shared().post(name, userInfo);
}

void observeDistributedNotification(QObject* owner, const QString& name, DistributedNotificationHandler handler)
{
    if (!owner) {
        return;
    }
    ObjectStores& stores = ObjectStores::ensure(owner);
    stores.addDistributedRegistration(name);
    setHandler(stores.distributedNotificationHandlers, name, std::move(handler));
}

void removeDistributedNotificationObserver(QObject* owner, const QString& name)
{
    if (ObjectStores* stores = ObjectStores::find(owner)) {
        stores->removeDistributedRegistrations(name);
        eraseHandler(stores->distributedNotificationHandlers, name);
    }
}

void removeAllDistributedNotificationObservers(QObject* owner)
{
    if (ObjectStores* stores = ObjectStores::find(owner)) {
        stores->removeAllDistributedRegistrations();
        emptyHandlers(stores->distributedNotificationHandlers);
    }
}

} // namespace pz
