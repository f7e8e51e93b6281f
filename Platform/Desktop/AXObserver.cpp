#include "Platform/Desktop/AXObserver.h"

#include "Platform/Foundation/RunLoop.h"

namespace platform {

AXObserver::AXObserver(qint64 pid, Callback callback)
    : pid_(pid)
    , callback_(std::move(callback))
{
}

const AXObserver::Registration* AXObserver::find(const AXUIElement& element, const QString& notification) const
{
    for (const auto& registration : registrations_) {
        if (registration.element == element && registration.notification == notification) {
            return &registration;
        }
    }
    return nullptr;
}

AXError AXObserver::addNotification(const AXUIElement& element, const QString& notification, void* refcon)
{
    if (element.isNull() || notification.isEmpty()) {
        return AXError::IllegalArgument;
    }
    if (find(element, notification)) {
        return AXError::NotificationAlreadyRegistered;
    }
    registrations_.append({ element, notification, refcon });
    return AXError::Success;
}

AXError AXObserver::removeNotification(const AXUIElement& element, const QString& notification)
{
    for (qsizetype i = 0; i < registrations_.size(); ++i) {
        if (registrations_[i].element == element && registrations_[i].notification == notification) {
            registrations_.removeAt(i);
            return AXError::Success;
        }
    }
    return AXError::NotificationNotRegistered;
}

bool AXObserver::isRegistered(const AXUIElement& element, const QString& notification) const
{
    return find(element, notification) != nullptr;
}

void AXObserver::post(const AXUIElement& registeredOn, const AXUIElement& subject, const QString& notification)
{
    if (!find(registeredOn, notification)) {
        return;
    }
    std::weak_ptr<AXObserver> weak = weak_from_this();
    RunLoop::main().post([weak, registeredOn, subject, notification] {
        auto self = weak.lock();
        if (!self || !self->scheduled_ || !self->callback_) {
            return;
        }
        // Looked up again: a registration removed in the meantime receives nothing.
        const Registration* registration = self->find(registeredOn, notification);
        if (!registration) {
            return;
        }
        auto callback = self->callback_;
        callback(*self, subject, notification, registration->refcon);
    });
}

QList<AXUIElement> AXObserver::registeredElements() const
{
    QList<AXUIElement> elements;
    for (const auto& registration : registrations_) {
        if (!elements.contains(registration.element)) {
            elements.append(registration.element);
        }
    }
    return elements;
}

} // namespace platform
