#pragma once

// In-process, synchronous notification center with the platform's registration model. Observers are
// QObjects held weakly (a destroyed observer no longer receives anything); block registrations return a
// token. An empty name or a null object in a registration matches any. Registering twice delivers twice.

#include "Platform/Foundation/Notification.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class NotificationRegistration;
using NotificationToken = std::shared_ptr<NotificationRegistration>;

class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    // The workspace's own center (NSWorkspace.notificationCenter): a second instance.
    static NotificationCenter& workspaceCenter();

    // Selector form: `selector` names a slot or Q_INVOKABLE of the observer taking (const platform::Notification&)
    // or nothing; a name it does not have registers nothing and returns false.
    bool addObserver(QObject* observer, const char* selector, const QString& name, QObject* object = nullptr);
    // Block form; the block runs on the posting thread. Keep the token to remove the registration.
    NotificationToken addObserver(const QString& name, QObject* object, Block block);

    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name, QObject* object = nullptr);
    void removeObserver(const NotificationToken& token);

    void post(const Notification& notification);
    void post(const QString& name, QObject* object = nullptr, const QVariantMap& userInfo = {});

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    std::vector<NotificationToken> snapshot();

    mutable std::mutex mutex_;
    std::vector<NotificationToken> registrations_;
};

} // namespace platform
