#include "ManualClock.h"

#include <QString>

#include <limits>
#include <vector>

using platform::Timer;
using testsupport::ManualClockTest;

namespace {

class RunLoopTest : public ManualClockTest { };

TEST_F(RunLoopTest, DueWorkRunsInTimeOrderWithItsOwnNow)
{
    std::vector<std::pair<QString, double>> ran;
    auto record
        = [&](QString name) { return [&ran, name] { ran.emplace_back(name, platform::RunLoop::main().now()); }; };
    loop().after(0.3, record("c"));
    loop().after(0.1, record("a"));
    loop().after(0.1, record("b"));
    loop().post(record("posted"));

    advance(0.2);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0].first, "posted");
    EXPECT_EQ(ran[1].first, "a");
    EXPECT_DOUBLE_EQ(ran[1].second, 0.1);
    EXPECT_EQ(ran[2].first, "b");
    EXPECT_DOUBLE_EQ(now(), 0.2);

    advance(0.2);
    ASSERT_EQ(ran.size(), 4u);
    EXPECT_EQ(ran[3].first, "c");
    EXPECT_DOUBLE_EQ(ran[3].second, 0.3);
}

TEST_F(RunLoopTest, CancelledWorkNeverRuns)
{
    bool ran = false;
    auto item = loop().after(0.5, [&] { ran = true; });
    item->cancel();
    advance(1.0);
    EXPECT_FALSE(ran);
}

TEST_F(RunLoopTest, DelaysThatAreNoNumberOrBelowZeroAreNoneAndInfinityNeverComes)
{
    constexpr double never = -1;
    const struct Case {
        double delay;
        double ranAt;
    } cases[] = {
        { 0.25, 0.25 },
        { 0, 0 },
        { -3, 0 },
        { -std::numeric_limits<double>::infinity(), 0 },
        { std::numeric_limits<double>::quiet_NaN(), 0 },
        { std::numeric_limits<double>::infinity(), never },
        { std::numeric_limits<double>::max(), never },
    };
    for (const Case& c : cases) {
        loop().reset();
        loop().useManualClock();
        double ranAt = never;
        loop().after(c.delay, [&] { ranAt = now(); });
        loop().runUntilIdle();
        advance(1e6);
        EXPECT_EQ(ranAt, c.ranAt) << c.delay;
    }
}

TEST_F(RunLoopTest, WorkScheduledWhileAdvancingRunsInsideTheWindow)
{
    std::vector<double> times;
    loop().after(0.1, [&] {
        times.push_back(now());
        loop().after(0.1, [&] { times.push_back(now()); });
    });
    advance(1.0);
    EXPECT_EQ(times, (std::vector<double> { 0.1, 0.2 }));
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachIntervalUntilInvalidated)
{
    int fired = 0;
    auto timer = Timer::scheduled(5.0, true, [&](Timer&) { ++fired; });
    advance(4.9);
    EXPECT_EQ(fired, 0);
    advance(0.1);
    EXPECT_EQ(fired, 1);
    advance(10.0);
    EXPECT_EQ(fired, 3);
    timer->invalidate();
    advance(10.0);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, MovingTheFireDateMovesTheNextFiring)
{
    std::vector<double> times;
    auto timer = Timer::scheduled(5.0, true, [&](Timer&) { times.push_back(now()); });
    advance(2.0);
    timer->setFireDate(now() + 5.0);
    advance(10.0);
    EXPECT_EQ(times, (std::vector<double> { 7.0, 12.0 }));
}

TEST_F(RunLoopTest, UnscheduledTimerDoesNotFireAndOneShotEndsAfterFiring)
{
    int fired = 0;
    auto idle = Timer::make(1.0, true, [&](Timer&) { ++fired; });
    auto once = Timer::scheduled(1.0, false, [&](Timer&) { ++fired; });
    advance(3.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once->isValid());
    EXPECT_TRUE(idle->isValid());
}

TEST_F(RunLoopTest, ScheduledTimerIsKeptAliveByTheLoop)
{
    int fired = 0;
    std::weak_ptr<Timer> weak;
    {
        auto timer = Timer::scheduled(1.0, true, [&](Timer& t) {
            if (++fired == 2) {
                t.invalidate();
            }
        });
        weak = timer;
    }
    advance(1.0);
    EXPECT_FALSE(weak.expired());
    advance(1.0);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(weak.expired());
}

} // namespace
