#pragma once

// A fixture base that gives each test a fresh manual clock on the main run loop, and lets background workers
// finish: Qt's events and the main queue keep being pumped while they run, for the few questions the simulated
// desktop still answers on the main thread.

#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Foundation/RunLoop.h"

#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace testsupport {

class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loop().reset();
        loop().useManualClock();
    }
    void TearDown() override { loop().reset(); }

    static platform::RunLoop& loop() { return platform::RunLoop::main(); }
    static void advance(double seconds) { loop().advance(seconds); }
    static double now() { return loop().now(); }
    // Waits (bounded, in real time) until the global queues' workers are done, pumping Qt events and the main
    // queue meanwhile, then runs what they handed back. False when they did not finish in time.
    static bool waitForWorkers(int milliseconds = 5000)
    {
        QDeadlineTimer deadline(milliseconds);
        bool done = false;
        while (!(done = platform::GlobalQueue::waitForIdle(5)) && !deadline.hasExpired()) {
            loop().runUntilIdle();
        }
        loop().runUntilIdle();
        return done;
    }
};

} // namespace testsupport
