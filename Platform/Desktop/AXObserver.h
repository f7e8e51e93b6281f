#pragma once

// An Accessibility observer (AXObserverRef) for one process: notifications registered per element with a
// reference value, delivered to the callback on the main run loop once the observer's run-loop source is
// scheduled there. Delivery always happens on a later turn of the loop than the change that caused it, and a
// registration removed (or a source unscheduled) before that turn receives nothing. Held as std::shared_ptr.

#include "Platform/Desktop/AXError.h"
#include "Platform/Desktop/AXUIElement.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace platform {

class AXObserver;
using AXObserverRef = std::shared_ptr<AXObserver>;

class AXObserver : public std::enable_shared_from_this<AXObserver> {
public:
    // (observer, element the notification is about, notification name, reference value of the registration)
    using Callback = std::function<void(AXObserver&, const AXUIElement&, const QString&, void*)>;

    AXObserver(qint64 pid, Callback callback);
    virtual ~AXObserver() = default;

    qint64 pid() const { return pid_; }

    AXError addNotification(const AXUIElement& element, const QString& notification, void* refcon);
    AXError removeNotification(const AXUIElement& element, const QString& notification);
    bool isRegistered(const AXUIElement& element, const QString& notification) const;
    int registrationCount() const { return int(registrations_.size()); }
    // The elements it holds registrations on, once each.
    QList<AXUIElement> registeredElements() const;

    // The run-loop source on the main run loop (default mode).
    void scheduleOnMainRunLoop() { scheduled_ = true; }
    void unscheduleFromMainRunLoop() { scheduled_ = false; }
    bool isScheduled() const { return scheduled_; }

    // Backends: a notification about `subject`. `registeredOn` is the element that a registration must name
    // (the subject itself, or the application element for application-wide notifications). The callback runs
    // on a later turn of the main run loop, if the registration and the schedule still hold then.
    void post(const AXUIElement& registeredOn, const AXUIElement& subject, const QString& notification);

private:
    struct Registration {
        AXUIElement element;
        QString notification;
        void* refcon = nullptr;
    };
    const Registration* find(const AXUIElement& element, const QString& notification) const;

    qint64 pid_;
    Callback callback_;
    QList<Registration> registrations_;
    bool scheduled_ = false;
};

} // namespace platform
