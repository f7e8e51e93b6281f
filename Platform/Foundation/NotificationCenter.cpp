#include "Platform/Foundation/NotificationCenter.h"

#include <QMetaMethod>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <optional>

namespace platform {

// One registration. The observer and the object are held weakly; the raw pointers keep their identity for
// matching and removal after they have gone.
class NotificationRegistration {
public:
    QString name;
    QObject* objectIdentity = nullptr;
    QPointer<QObject> object;
    QObject* observerIdentity = nullptr;
    QPointer<QObject> observer;
    int methodIndex = -1;
    bool methodTakesNotification = false;
    NotificationCenter::Block block;
    std::atomic<bool> removed { false };

    bool observerGone() const { return observerIdentity && !observer; }

    bool matches(const Notification& notification) const
    {
        if (!name.isEmpty() && name != notification.name) {
            return false;
        }
        if (objectIdentity) {
            return object && object.data() == notification.object.data();
        }
        return true;
    }

    void deliver(const Notification& notification) const
    {
        if (block) {
            block(notification);
            return;
        }
        QObject* target = observer.data();
        if (!target || methodIndex < 0) {
            return;
        }
        Notification copy = notification;
        void* args[] = { nullptr, &copy };
        QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, methodIndex, args);
    }
};

namespace {

bool isNotificationType(const QByteArray& typeName)
{
    return typeName == "platform::Notification" || typeName == "Notification";
}

// Finds a slot or invokable by name (or by full signature) that takes a notification or nothing.
std::optional<std::pair<int, bool>> findMethod(const QMetaObject* meta, const char* selector)
{
    if (!selector || !*selector) {
        return std::nullopt;
    }
    const QByteArray wanted = QMetaObject::normalizedSignature(selector);
    const bool bySignature = wanted.contains('(');
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot && method.methodType() != QMetaMethod::Method) {
            continue;
        }
        if (bySignature ? method.methodSignature() != wanted : method.name() != wanted) {
            continue;
        }
        if (method.parameterCount() == 0) {
            return std::make_pair(i, false);
        }
        if (method.parameterCount() == 1 && isNotificationType(method.parameterTypes().value(0))) {
            return std::make_pair(i, true);
        }
    }
    return std::nullopt;
}

} // namespace

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter()
{
    for (auto& registration : registrations_) {
        registration->removed = true;
    }
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

NotificationCenter& NotificationCenter::workspaceCenter()
{
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

bool NotificationCenter::addObserver(QObject* observer, const char* selector, const QString& name, QObject* object)
{
    if (!observer) {
        return false;
    }
    const auto method = findMethod(observer->metaObject(), selector);
    if (!method) {
        return false;
    }
    auto registration = std::make_shared<NotificationRegistration>();
    registration->name = name;
    registration->objectIdentity = object;
    registration->object = object;
    registration->observerIdentity = observer;
    registration->observer = observer;
    registration->methodIndex = method->first;
    registration->methodTakesNotification = method->second;
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
    return true;
}

NotificationToken NotificationCenter::addObserver(const QString& name, QObject* object, Block block)
{
    auto registration = std::make_shared<NotificationRegistration>();
    registration->name = name;
    registration->objectIdentity = object;
    registration->object = object;
    registration->block = std::move(block);
    std::lock_guard lock(mutex_);
    registrations_.push_back(registration);
    return registration;
}

void NotificationCenter::removeObserver(QObject* observer)
{
    removeObserver(observer, QString(), nullptr);
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name, QObject* object)
{
    if (!observer) {
        return;
    }
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const NotificationToken& r) {
        const bool hit = r->observerIdentity == observer && (name.isEmpty() || r->name == name)
            && (!object || r->objectIdentity == object);
        if (hit) {
            r->removed = true;
        }
        return hit;
    });
}

void NotificationCenter::removeObserver(const NotificationToken& token)
{
    if (!token) {
        return;
    }
    token->removed = true;
    std::lock_guard lock(mutex_);
    std::erase(registrations_, token);
}

std::vector<NotificationToken> NotificationCenter::snapshot()
{
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [](const NotificationToken& r) { return r->observerGone(); });
    return registrations_;
}

void NotificationCenter::post(const Notification& notification)
{
    // Registrations made during delivery wait for the next post; those removed during it are skipped.
    for (const auto& registration : snapshot()) {
        if (!registration->removed && !registration->observerGone() && registration->matches(notification)) {
            registration->deliver(notification);
        }
    }
}

void NotificationCenter::post(const QString& name, QObject* object, const QVariantMap& userInfo)
{
    post(Notification { name, object, userInfo });
}

} // namespace platform
