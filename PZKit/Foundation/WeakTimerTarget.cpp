#include "PZKit/Foundation/WeakTimerTarget.h"

#include <cstdio>

namespace pz {

std::shared_ptr<WeakTimerTarget> WeakTimerTarget::create()
{
    std::shared_ptr<WeakTimerTarget> made(new WeakTimerTarget());
    std::weak_ptr<WeakTimerTarget> weak = made;
    made->observer_ = platform::NotificationCenter::workspaceCenter().addObserver(
        QString::fromLatin1(wakeNotificationName), nullptr, [weak](const platform::Notification&) {
            if (auto target = weak.lock()) {
                target->didWake();
            }
        });
    return made;
}

WeakTimerTarget::~WeakTimerTarget()
{
    if (observer_) {
        platform::NotificationCenter::workspaceCenter().removeObserver(observer_);
    }
    std::fputs("timer deinit\n", stdout);
    std::fflush(stdout);
}

void WeakTimerTarget::fire(platform::Timer& timer)
{
    if (!target_) {
        // Keep this object alive until the end: invalidating drops the timer's hold on it.
        auto self = shared_from_this();
        timer_.reset();
        timer.invalidate();
        return;
    }
    if (!handler_) {
        return;
    }
    const auto handler = handler_;
    handler(timer);
}

void WeakTimerTarget::didWake()
{
    // A sleeping machine leaves the next firing at its old date; after the wake it moves a full interval ahead.
    std::weak_ptr<WeakTimerTarget> weak = weak_from_this();
    platform::RunLoop::main().after(wakeRearmDelay, [weak] {
        auto target = weak.lock();
        if (!target || !target->timer_) {
            return;
        }
        auto& loop = platform::RunLoop::main();
        target->timer_->setFireDate(loop.now() + target->timer_->timeInterval());
    });
}

} // namespace pz
