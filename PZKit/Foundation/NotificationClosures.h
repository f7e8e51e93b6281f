#pragma once

// Notification observers as closures that any QObject owns, one family per center: the process's default
// center, the distributed center and the workspace's center. Observing a name again replaces its closure (the
// owner is then registered twice and the closure runs twice per posting). Handlers run where the center
// delivers; once the owner is destroyed nothing is delivered to it. Main thread only.

#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/Notification.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace pz {

using NotificationHandler = std::function<void(const platform::Notification&)>;
using DistributedNotificationHandler = std::function<void(const platform::DistributedNotification&)>;
using NotificationUserInfo = std::optional<QVariantMap>;

// The default center; the owner is the posting object.
void postNotification(QObject* owner, const QString& name, const NotificationUserInfo& userInfo = std::nullopt);
void observeNotification(QObject* owner, const QString& name, NotificationHandler handler);
void removeNotificationObserver(QObject* owner, const QString& name);
void removeAllNotificationObservers(QObject* owner);

// The distributed center: posted without an object.
void postDistributedNotification(
    QObject* owner, const QString& name, const NotificationUserInfo& userInfo = std::nullopt);
void observeDistributedNotification(QObject* owner, const QString& name, DistributedNotificationHandler handler);
void removeDistributedNotificationObserver(QObject* owner, const QString& name);
void removeAllDistributedNotificationObservers(QObject* owner);

// The workspace's center; the owner is the posting object.
void postWorkspaceNotification(
    QObject* owner, const QString& name, const NotificationUserInfo& userInfo = std::nullopt);
void observeWorkspaceNotification(QObject* owner, const QString& name, NotificationHandler handler);
void removeWorkspaceNotificationObserver(QObject* owner, const QString& name);
void removeAllWorkspaceNotificationObservers(QObject* owner);

} // namespace pz
