#include "PZKit/Foundation/Async.h"

#include "PZKit/Foundation/WeakTimerTarget.h"

#include "ManualClock.h"

#include "Platform/Foundation/GlobalQueue.h"
#include <QThread>

#include <gtest/gtest.h>

using pz::Async;

namespace {

class AsyncTest : public testsupport::ManualClockTest {
protected:
    // Calls `trigger` at each of the given times, then lets the clock run to `until`.
    void callAt(const std::vector<double>& times, const std::function<void()>& trigger, double until)
    {
        for (double t : times) {
            advance(t - now());
            trigger();
        }
        advance(until - now());
    }

    std::vector<double> runs;
    std::function<void()> record()
    {
        return [this] { runs.push_back(now()); };
    }
};

TEST_F(AsyncTest, MainAfterRunsOnceAtItsTimeUnlessCancelled)
{
    auto kept = Async::mainAfter(0.5, record());
    auto cancelled = Async::mainAfter(0.3, [this] { runs.push_back(-1); });
    cancelled->cancel();
    advance(0.49);
    EXPECT_TRUE(runs.empty());
    advance(2.0);
    EXPECT_EQ(runs, std::vector<double>({ 0.5 }));
}

TEST_F(AsyncTest, AsyncMainRunsOnALaterTurn)
{
    Async::asyncMain(record());
    EXPECT_TRUE(runs.empty());
    loop().runUntilIdle();
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(AsyncTest, AsyncGlobalRunsOffTheMainThreadAndCompletesOnIt)
{
    std::atomic<QThread*> worker { nullptr };
    QThread* completion = nullptr;
    Async::asyncGlobal(
        pz::QualityOfService::Utility, [&worker] { worker = QThread::currentThread(); },
        [&completion] { completion = QThread::currentThread(); });
    platform::GlobalQueue::waitForIdle(20000);
    EXPECT_EQ(completion, nullptr);
    loop().runUntilIdle();
    EXPECT_NE(worker.load(), QThread::currentThread());
    EXPECT_EQ(completion, QThread::currentThread());
}

TEST_F(AsyncTest, DebounceTiming)
{
    struct Case {
        const char* what;
        std::vector<double> calls;
        std::vector<double> runs;
    };
    const std::vector<Case> cases {
        { "five calls 0.05 s apart", { 0.0, 0.05, 0.1, 0.15, 0.2 }, { 0.3 } },
        { "two calls 0.2 s apart", { 0.0, 0.2 }, { 0.1, 0.3 } },
        { "one call", { 0.0 }, { 0.1 } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        loop().reset();
        loop().useManualClock();
        runs.clear();
        auto trigger = Async::debounce(0.1, record());
        callAt(test.calls, trigger, 2.0);
        ASSERT_EQ(runs.size(), test.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_NEAR(runs[i], test.runs[i], 1e-9);
        }
    }
}

TEST_F(AsyncTest, DebounceKeepsACallMadeWhileTheActionRuns)
{
    std::function<void()> trigger;
    int count = 0;
    trigger = Async::debounce(0.1, [&] {
        if (++count == 1) {
            trigger();
        }
    });
    trigger();
    advance(1.0);
    EXPECT_EQ(count, 2);
}

TEST_F(AsyncTest, ThrottleRunsTheFirstCallOfABurstAtOnce)
{
    auto trigger = Async::throttle(1.0, record());
    std::vector<double> burst;
    for (double t = 0.0; t <= 3.0 + 1e-9; t += 0.5) {
        burst.push_back(t);
    }
    callAt(burst, trigger, 3.0);
    EXPECT_EQ(runs, std::vector<double>({ 0.0 }));

    callAt({ 4.1 }, trigger, 4.1);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[1], 4.1, 1e-9);
}

TEST_F(AsyncTest, ATimerWhoseOwnerIsGoneStopsAtItsNextFiring)
{
    auto owner = std::make_unique<QObject>();
    int fired = 0;
    auto timer = Async::makeTimer(owner.get(), 1.0, QVariant("info"), true, [&](platform::Timer&) { ++fired; });
    EXPECT_EQ(timer->userInfo().toString(), "info");
    loop().addTimer(timer);
    advance(1.0);
    EXPECT_EQ(fired, 1);

    owner.reset();
    testing::internal::CaptureStdout();
    advance(1.0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    EXPECT_NE(printed.find("timer deinit\n"), std::string::npos);
}

TEST_F(AsyncTest, AnOwnerInvalidatingItsTimerReleasesTheTarget)
{
    QObject owner;
    auto timer = Async::makeTimer(&owner, 1.0, {}, true, [](platform::Timer&) {});
    loop().addTimer(timer);
    testing::internal::CaptureStdout();
    timer->invalidate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timer deinit\n");
}

TEST_F(AsyncTest, AWakeMovesTheNextFiringOneIntervalPastTheRearm)
{
    QObject owner;
    std::vector<double> fired;
    auto timer = Async::makeTimer(&owner, 5.0, {}, true, [&](platform::Timer&) { fired.push_back(now()); });
    loop().addTimer(timer);
    advance(1.0);
    platform::NotificationCenter::workspaceCenter().post(pz::WeakTimerTarget::wakeNotificationName);
    advance(6.99); // the old schedule would have fired at 5
    EXPECT_TRUE(fired.empty());
    advance(0.01);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 1.0 + 7.0, 1e-9);
    advance(5.0);
    EXPECT_EQ(fired.size(), 2u);
    timer->invalidate();
}

} // namespace
