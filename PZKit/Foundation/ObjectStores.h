#pragma once

// The per-object bookkeeping behind the kit's monitor and notification functions: a hidden child of the owner,
// so it lives exactly as long as the owner. It stands in for the owner with the notification centers, which
// hold it weakly: once the owner is gone nothing reaches its handlers. Main thread only.

#include "Platform/AppKit/EventMonitor.h"
#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/Notification.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace pz {

class ObjectStores : public QObject {
    Q_OBJECT
public:
    using NotificationHandler = std::function<void(const platform::Notification&)>;
    using DistributedHandler = std::function<void(const platform::DistributedNotification&)>;
    template <typename Handler> using HandlerStore = std::optional<std::map<QString, Handler>>;

    // The owner's stores, or nullptr when it never had any.
    static ObjectStores* find(const QObject* owner);
    static ObjectStores& ensure(QObject* owner);

    ~ObjectStores() override;

    std::optional<std::vector<platform::EventMonitor::Ref>> eventMonitors;
    HandlerStore<NotificationHandler> notificationHandlers;
    HandlerStore<DistributedHandler> distributedNotificationHandlers;
    HandlerStore<NotificationHandler> workspaceNotificationHandlers;

    // The distributed center gives ids instead of holding observers; kept here to unregister by name.
    void addDistributedRegistration(const QString& name);
    void removeDistributedRegistrations(const QString& name);
    void removeAllDistributedRegistrations();

public slots:
    // Delivery from the three centers: the handler now stored for the notification's name, if any.
    void received(const platform::Notification& notification);
    void receivedDistributed(const platform::DistributedNotification& notification);
    void receivedWorkspace(const platform::Notification& notification);

private:
    explicit ObjectStores(QObject* owner);

    std::multimap<QString, platform::DistributedCenter::ObserverId> distributedIds_;
    QPointer<platform::DistributedCenter> distributedCenter_;
};

} // namespace pz
