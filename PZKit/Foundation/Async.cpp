#include "PZKit/Foundation/Async.h"

#include "PZKit/Foundation/WeakTimerTarget.h"

#include <QThreadPool>

namespace pz {

namespace {

// Higher classes are taken from the pool's queue first.
int poolPriority(QualityOfService qos)
{
    switch (qos) {
    case QualityOfService::UserInteractive: return 4;
    case QualityOfService::UserInitiated: return 3;
    case QualityOfService::Default:
    case QualityOfService::Unspecified: return 2;
    case QualityOfService::Utility: return 1;
    case QualityOfService::Background: return 0;
    }
    return 2;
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
    QThreadPool::globalInstance()->start(std::move(block), poolPriority(qos));
}

void Async::asyncGlobal(QualityOfService qos, Block block, Block then)
{
    QThreadPool::globalInstance()->start(
        [block = std::move(block), then = std::move(then)]() mutable {
            block();
            // The completion is destroyed on the main thread along with the posted task.
            platform::RunLoop::main().post(std::move(then));
        },
        poolPriority(qos));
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

std::shared_ptr<platform::Timer> Async::makeTimer(QObject* target, double interval, const QVariant& userInfo,
                                                  bool repeats, TimerHandler handler)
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
