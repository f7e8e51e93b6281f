#pragma once

// The real target of a kit timer: holds the owner weakly and stops the timer once the owner is gone, and
// re-arms the timer one interval ahead two seconds after each system wake. The timer's handler holds this
// object and this object holds the timer, until the timer is invalidated; on its end it writes
// "timer deinit" to standard output.

#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace pz {

class WeakTimerTarget : public std::enable_shared_from_this<WeakTimerTarget> {
public:
    using Handler = std::function<void(platform::Timer&)>;

    static constexpr const char* wakeNotificationName = platform::WorkspaceNotification::DidWake;
    static constexpr double wakeRearmDelay = 2.0;

    // Registers the wake observation.
    static std::shared_ptr<WeakTimerTarget> create();
    ~WeakTimerTarget();

    const Handler& handler() const { return handler_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    const std::shared_ptr<platform::Timer>& timer() const { return timer_; }
    void setTimer(std::shared_ptr<platform::Timer> timer) { timer_ = std::move(timer); }
    QObject* target() const { return target_.data(); }
    void setTarget(QObject* target) { target_ = target; }
    const platform::NotificationToken& observer() const { return observer_; }

    // Each firing of the timer.
    void fire(platform::Timer& timer);

private:
    WeakTimerTarget() = default;
    void didWake();

    Handler handler_;
    std::shared_ptr<platform::Timer> timer_;
    QPointer<QObject> target_;
    platform::NotificationToken observer_;
};

} // namespace pz
