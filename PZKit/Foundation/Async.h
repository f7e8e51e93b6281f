#pragma once

// Small timing tools on the main run loop: cancellable delayed blocks, dispatch to the main queue or the
// global queues, a trailing debounce, a leading throttle, and timers whose owner (a QObject, held through
// QPointer) is held weakly and whose next firing moves one interval past a system wake.

#include "Platform/Foundation/RunLoop.h"

#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>

namespace pz {

enum class QualityOfService { Background, Utility, Default, UserInitiated, UserInteractive, Unspecified };

struct Async {
    using Block = std::function<void()>;
    using TimerHandler = std::function<void(platform::Timer&)>;

    // Runs the block on the main queue after the delay unless the returned item is cancelled first.
    static platform::WorkItemRef mainAfter(double seconds, Block block);
    static void asyncMain(Block block);
    // On the global queue of that quality (the kit's own threads); the block gets only what it captured by value.
    static void asyncGlobal(QualityOfService qos, Block block);
    // On the global queue, then the completion on the main queue.
    static void asyncGlobal(QualityOfService qos, Block block, Block then);

    // Of a burst of calls less than `delay` apart, only the last runs the action, `delay` after it, on the
    // main queue. A call made while the action runs schedules a further run. Call on the main thread.
    static Block debounce(double delay, Block action);
    // The first call of a burst runs the action at once; later calls are dropped until `delay` of quiet.
    static Block throttle(double delay, Block action);

    // An unscheduled timer; add it to a run loop. Once `target` is gone, the next firing invalidates it.
    static std::shared_ptr<platform::Timer> makeTimer(
        QObject* target, double interval, const QVariant& userInfo, bool repeats, TimerHandler handler);
};

} // namespace pz
