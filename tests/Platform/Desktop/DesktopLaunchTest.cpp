// The backend that readies the desktop comes through a registration made at start-up, not a link-time
// definition.

#include "Platform/Desktop/DesktopLaunch.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopLaunchTest, TheSimulatedDesktopRegisteredItselfBeforeMain)
{
    int ran = 0;
    const platform::DesktopLaunch::Preparation simulated = platform::DesktopLaunch::registerBackend([&] { ++ran; });
    EXPECT_TRUE(simulated) << "the simulated desktop's library registers its preparation at start-up";
    platform::DesktopLaunch::prepare();
    EXPECT_EQ(ran, 1);
    platform::DesktopLaunch::registerBackend(simulated);
}

} // namespace
