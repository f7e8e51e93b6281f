#include "PZKit/Foundation/ObjectStores.h"

namespace pz {

namespace {

template <typename Store, typename Notification> void deliver(const Store& store, const Notification& notification)
{
    if (!store) {
        return;
    }
    const auto entry = store->find(notification.name);
    if (entry == store->end() || !entry->second) {
        return;
    }
    // A copy: the handler may replace or remove its own entry while it runs.
    const auto handler = entry->second;
    handler(notification);
}

} // namespace

ObjectStores::ObjectStores(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("pz.ObjectStores"));
}

ObjectStores::~ObjectStores()
{
    removeAllDistributedRegistrations();
}

ObjectStores* ObjectStores::find(const QObject* owner)
{
    return owner ? owner->findChild<ObjectStores*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ObjectStores& ObjectStores::ensure(QObject* owner)
{
    if (ObjectStores* stores = find(owner)) {
        return *stores;
    }
    return *new ObjectStores(owner);
}

void ObjectStores::addDistributedRegistration(const QString& name)
{
    auto& center = platform::DistributedCenter::shared();
    distributedCenter_ = &center;
    QPointer<ObjectStores> self(this);
    const auto id = center.addObserver(name, [self](const platform::DistributedNotification& notification) {
        if (self) {
            self->receivedDistributed(notification);
        }
    });
    if (id != 0) {
        distributedIds_.emplace(name, id);
    }
}

void ObjectStores::removeDistributedRegistrations(const QString& name)
{
    const auto [first, last] = distributedIds_.equal_range(name);
    for (auto it = first; it != last; ++it) {
        if (distributedCenter_) {
            distributedCenter_->removeObserver(it->second);
        }
    }
    distributedIds_.erase(first, last);
}

void ObjectStores::removeAllDistributedRegistrations()
{
    for (const auto& [name, id] : distributedIds_) {
        if (distributedCenter_) {
            distributedCenter_->removeObserver(id);
        }
    }
    distributedIds_.clear();
}

void ObjectStores::received(const platform::Notification& notification)
{
    deliver(notificationHandlers, notification);
}

void ObjectStores::receivedDistributed(const platform::DistributedNotification& notification)
{
    deliver(distributedNotificationHandlers, notification);
}

void ObjectStores::receivedWorkspace(const platform::Notification& notification)
{
    deliver(workspaceNotificationHandlers, notification);
}

} // namespace pz
