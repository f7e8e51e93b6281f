#include "Platform/Foundation/GlobalQueue.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using platform::GlobalQueue;
using platform::QueueQuality;

namespace {

// A gate the blocked workers wait at; opened once by the test.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;

    void wait()
    {
        std::unique_lock lock(mutex);
        ++waiting;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
    }
    bool waitForWaiting(int count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return waiting >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

class GlobalQueueTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ASSERT_TRUE(GlobalQueue::waitForIdle(20000));
        GlobalQueue::setThreadLimit(0);
    }
};

// Workers that wait inside a blocking scope (for the main thread, a child process) leave room for the rest of
// their queue; without it, a queue of two threads with two waiting workers would run nothing else.
TEST_F(GlobalQueueTest, BlockedWorkersDoNotStarveTheirQueue)
{
    GlobalQueue::setThreadLimit(2);
    Gate gate;
    constexpr int blockers = 6; // three times the queue's threads
    for (int i = 0; i < blockers; ++i) {
        GlobalQueue::async(QueueQuality::Default, [&gate] {
            const GlobalQueue::BlockingScope blocking;
            gate.wait();
        });
    }
    // Every blocker got a thread of its own while the others wait.
    EXPECT_TRUE(gate.waitForWaiting(blockers));

    std::mutex mutex;
    std::condition_variable done;
    bool ran = false;
    GlobalQueue::async(QueueQuality::Default, [&] {
        std::lock_guard lock(mutex);
        ran = true;
        done.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&] { return ran; }))
            << "work queued behind waiting workers never ran";
    }
    // Qt's own pool, which painting splits its fills over, stays free throughout.
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    gate.release();
    ASSERT_TRUE(GlobalQueue::waitForIdle(20000));
    // Once the waits end, the queue is back to its limit.
    std::atomic<int> running { 0 };
    std::atomic<int> most { 0 };
    for (int i = 0; i < 8; ++i) {
        GlobalQueue::async(QueueQuality::Default, [&] {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) { }
            QThread::yieldCurrentThread();
            --running;
        });
    }
    ASSERT_TRUE(GlobalQueue::waitForIdle(20000));
    EXPECT_LE(most.load(), 2);
}

// Each quality has threads of its own: background work that blocks without saying so does not hold up
// interactive work.
TEST_F(GlobalQueueTest, QualitiesHaveTheirOwnThreads)
{
    GlobalQueue::setThreadLimit(1);
    Gate gate;
    GlobalQueue::async(QueueQuality::Background, [&gate] { gate.wait(); });
    ASSERT_TRUE(gate.waitForWaiting(1));
    std::atomic<bool> ran { false };
    std::mutex mutex;
    std::condition_variable done;
    GlobalQueue::async(QueueQuality::UserInteractive, [&] {
        std::lock_guard lock(mutex);
        ran = true;
        done.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(done.wait_for(lock, std::chrono::seconds(20), [&] { return ran.load(); }));
    }
    gate.release();
    // The gate lives on this stack: the blocked worker must be done with it before it goes.
    ASSERT_TRUE(GlobalQueue::waitForIdle(20000));
}

// What a block captured goes before the work counts as done, so a test that waits for the queues sees its
// captures released.
TEST_F(GlobalQueueTest, CapturesAreReleasedBeforeIdle)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watched = token;
    GlobalQueue::async(QueueQuality::Utility, [token] { (void)token; });
    token.reset();
    ASSERT_TRUE(GlobalQueue::waitForIdle(20000));
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(GlobalQueue::outstanding(), 0);
}

} // namespace
