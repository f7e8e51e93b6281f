#include "Platform/Foundation/GlobalQueue.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// The platform lets a queue grow to about this many threads while its threads wait.
constexpr int maximumLentThreads = 64;

struct Queue {
    QThreadPool pool;
    std::atomic<int> lent { 0 };
    std::atomic<int> running { 0 };
    std::atomic<int> peak { 0 };
};

struct Queues {
    std::array<Queue, 5> queues;
    std::mutex mutex;
    std::condition_variable idle;
    int outstanding = 0; // under mutex
    std::atomic<bool> stopping { false };

    Queues()
    {
        const int cores = std::max(2, QThread::idealThreadCount());
        for (Queue& queue : queues) {
            queue.pool.setMaxThreadCount(cores);
            queue.pool.setObjectName(QStringLiteral("platform.global-queue"));
        }
        queues[0].pool.setThreadPriority(QThread::LowPriority);
        queues[1].pool.setThreadPriority(QThread::LowPriority);
        queues[4].pool.setThreadPriority(QThread::HighPriority);
    }

    // Counts the work until the returned ticket goes: after it ran, or when it is dropped unrun.
    std::shared_ptr<void> begin()
    {
        {
            std::lock_guard lock(mutex);
            ++outstanding;
        }
        return std::shared_ptr<void>(nullptr, [this](void*) { end(); });
    }
    void end()
    {
        std::lock_guard lock(mutex);
        if (--outstanding == 0) {
            idle.notify_all();
        }
    }
};

// Made on first use and kept for the process: worker threads may still be finishing while the process ends,
// and nothing here owns widgets or timers.
Queues& queues()
{
    static Queues* shared = new Queues();
    return *shared;
}

thread_local Queue* currentQueue = nullptr;

} // namespace

void GlobalQueue::async(QueueQuality quality, Block block)
{
    Queues& all = queues();
    if (all.stopping.load()) {
        return;
    }
    Queue& queue = all.queues[size_t(quality)];
    queue.pool.start([&all, &queue, ticket = all.begin(), block = std::move(block)]() mutable {
        currentQueue = &queue;
        const int now = ++queue.running;
        int peak = queue.peak.load();
        while (now > peak && !queue.peak.compare_exchange_weak(peak, now)) { }
        if (!all.stopping.load()) {
            block();
        }
        // What the block captured goes here, on the worker, before the work counts as done.
        block = nullptr;
        --queue.running;
        currentQueue = nullptr;
    });
}

void GlobalQueue::detached(Block block)
{
    Queues& all = queues();
    if (all.stopping.load()) {
        return;
    }
    std::thread([ticket = all.begin(), block = std::move(block)]() mutable {
        block();
        block = nullptr;
    }).detach();
}

bool GlobalQueue::stopping()
{
    return queues().stopping.load();
}

void GlobalQueue::shutdown(int milliseconds)
{
    Queues& all = queues();
    all.stopping.store(true);
    for (Queue& queue : all.queues) {
        queue.pool.clear();
    }
    waitForIdle(milliseconds);
    // A later application in the same process (tests) finds the queues serving again.
    all.stopping.store(false);
}

bool GlobalQueue::waitForIdle(int milliseconds)
{
    Queues& all = queues();
    std::unique_lock lock(all.mutex);
    return all.idle.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return all.outstanding == 0; });
}

int GlobalQueue::outstanding()
{
    Queues& all = queues();
    std::lock_guard lock(all.mutex);
    return all.outstanding;
}

void GlobalQueue::setThreadLimit(int threads)
{
    const int limit = threads > 0 ? threads : std::max(2, QThread::idealThreadCount());
    for (Queue& queue : queues().queues) {
        queue.pool.setMaxThreadCount(limit);
        queue.peak.store(0);
    }
}

int GlobalQueue::threadLimit()
{
    return queues().queues[0].pool.maxThreadCount();
}

int GlobalQueue::peakThreads(QueueQuality quality)
{
    return queues().queues[size_t(quality)].peak.load();
}

GlobalQueue::BlockingScope::BlockingScope()
{
    Queue* queue = currentQueue;
    if (queue && ++queue->lent <= maximumLentThreads) {
        // Without a reservation this raises the pool's limit by one until the reservation below.
        queue->pool.releaseThread();
        pool_ = queue;
    } else if (queue) {
        --queue->lent;
    }
}

GlobalQueue::BlockingScope::~BlockingScope()
{
    if (auto* queue = static_cast<Queue*>(pool_)) {
        queue->pool.reserveThread();
        --queue->lent;
    }
}

} // namespace platform
