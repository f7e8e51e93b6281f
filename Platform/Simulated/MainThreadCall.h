#pragma once

// The simulated desktop's scene lives on the main thread. A call from another thread (a capture worker) is
// answered there: it waits at most two seconds for the main thread, then fails as the platform would.

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace platform::sim {

inline constexpr int mainThreadWaitMs = 2000;

// Runs `work` on the main thread and hands back its result; `fallback` when the main thread does not get to it
// in time.
template <class Result> Result onMainThread(std::function<Result()> work, Result fallback)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        return work();
    }
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    QMetaObject::invokeMethod(
        application, [promise, work] { promise->set_value(work()); }, Qt::QueuedConnection);
    if (future.wait_for(std::chrono::milliseconds(mainThreadWaitMs)) != std::future_status::ready) {
        return fallback;
    }
    return future.get();
}

} // namespace platform::sim
