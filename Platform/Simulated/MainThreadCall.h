#pragma once

// The simulated desktop's scene lives on the main thread. A call from another thread is answered there: the
// caller waits at most two seconds (less when the application ends), then fails as the platform would. The
// answer runs only while the part that asked still exists and the caller still waits, so a part that went, or
// a caller that gave up, leaves nothing behind to run. The wait lends its place on the global queue to further
// work. Capture workers never come here: the window server hands them what it published beforehand.

#include "Platform/Foundation/GlobalQueue.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::sim {

// How long a caller waits for the main thread: two seconds, unless a test shortens it.
inline std::atomic<int> mainThreadWaitMs { 2000 };

// The lifetime of a part as the calls it posts to the main thread see it: made and destroyed with the part,
// both on the main thread, where the posted calls run too.
class PartLifetime {
public:
    std::weak_ptr<void> token() const { return token_; }

private:
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

// Runs `work` on the main thread and hands back its result; `fallback` when the main thread does not get to it
// in time, the application ends, or the part is gone before it does.
template <class Result> Result onMainThread(const PartLifetime& part, std::function<Result()> work, Result fallback)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        return work();
    }
    struct Call {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result> result;
        bool answered = false;
        bool abandoned = false;
    };
    auto call = std::make_shared<Call>();
    QMetaObject::invokeMethod(
        application,
        [call, alive = part.token(), work = std::move(work)] {
            {
                std::lock_guard lock(call->mutex);
                if (call->abandoned) {
                    return;
                }
            }
            std::optional<Result> result;
            if (alive.lock()) {
                result = work();
            }
            std::lock_guard lock(call->mutex);
            call->result = std::move(result);
            call->answered = true;
            call->done.notify_all();
        },
        Qt::QueuedConnection);

    const GlobalQueue::BlockingScope blocking;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mainThreadWaitMs.load());
    std::unique_lock lock(call->mutex);
    while (!call->answered && !GlobalQueue::stopping() && std::chrono::steady_clock::now() < deadline) {
        call->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (!call->answered) {
        call->abandoned = true;
        return fallback;
    }
    return call->result ? std::move(*call->result) : fallback;
}

} // namespace platform::sim
