#pragma once

// A fixture base that gives each test a fresh manual clock on the main run loop.

#include "Platform/Foundation/RunLoop.h"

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
};

} // namespace testsupport
