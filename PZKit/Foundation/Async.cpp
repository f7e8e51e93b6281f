#include "PZKit/Foundation/Async.h"

#include "PZKit/Foundation/WeakTimerTarget.h"

#include "Platform/Foundation/GlobalQueue.h"

namespace pz {

namespace {

platform::QueueQuality queueQuality(QualityOfService qos)
{
    switch (qos) {
    case QualityOfService::UserInteractive:
        return platform::QueueQuality::UserInteractive;
    case QualityOfService::UserInitiated:
        return platform::QueueQuality::UserInitiated;
    case QualityOfService::Default:
    case QualityOfService::Unspecified:
        return platform::QueueQuality::Default;
    case QualityOfService::Utility:
        return platform::QueueQuality::Utility;
    case QualityOfService::Background:
        return platform::QueueQuality::Background;
    }
    return platform::QueueQuality::Default;
}

} // namespace

platform::WorkItemRef Async::mainAfter(double seconds, Block block)
{
    return platform::RunLoop::main().after(seconds, std::move(block));
}

void Async::asyncMain(Block block)
{
    platform::RunLoop::main().post(std::move(block));
}

void Async::asyncGlobal(QualityOfService qos, Block block)
{
    platform::GlobalQueue::async(queueQuality(qos), std::move(block));
}

void Async::asyncGlobal(QualityOfService qos, Block block, Block then)
{
    platform::GlobalQueue::async(queueQuality(qos), [block = std::move(block), then = std::move(then)]() mutable {
        block();
        // The completion is destroyed on the main thread along with the posted task.
        platform::RunLoop::main().post(std::move(then));
    });
}

Async::Block Async::debounce(double delay, Block action)
{
    auto counter = std::make_shared<qint64>(0);
    return [delay, counter, action = std::move(action)] {
        const qint64 ticket = ++*counter;
        platform::RunLoop::main().after(delay, [ticket, counter, action] {
            if (*counter != ticket) {
                return;
            }
            // Reset before running, so that a call the action makes is not cancelled by the reset.
            *counter = 0;
            action();
        });
    };
}

Async::Block Async::throttle(double delay, Block action)
{
    auto counter = std::make_shared<qint64>(0);
    return [delay, counter, action = std::move(action)] {
        if (*counter == 0) {
            action();
        }
        const qint64 ticket = ++*counter;
        platform::RunLoop::main().after(delay, [ticket, counter] {
            if (*counter == ticket) {
                *counter = 0;
            }
        });
    };
}

std::shared_ptr<platform::Timer> Async::makeTimer(
    QObject* target, double interval, const QVariant& userInfo, bool repeats, TimerHandler handler)
{
    auto timerTarget = WeakTimerTarget::create();
    timerTarget->setHandler(std::move(handler));
    timerTarget->setTarget(target);
    auto timer = platform::Timer::make(
        interval, repeats, [timerTarget](platform::Timer& timer) { timerTarget->fire(timer); }, userInfo);
    timerTarget->setTimer(timer);
    return timer;
}

} // namespace pz
