// The entry of every test executable: a QApplication on the offscreen platform, preferences in a private
// home folder, the main run loop on the manual clock, and simulated desktops that leave the session bus's
// applications out (test processes beside this one own bus names) unless a test turns them on.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    qputenv("VELMO_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    platform::RunLoop::main().useManualClock();
    platform::sim::SimulatedDesktop::setSessionBusApplicationsEnabledByDefault(false);
    return RUN_ALL_TESTS();
}
