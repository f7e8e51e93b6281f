#pragma once

// One in-process notification: a name, the posting object (may be none) and user information.

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace platform {

struct Notification {
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Notification)
