#include "ManualClock.h"
#include "PeerProcess.h"

#include "Platform/Desktop/LoginManagerWake.h"
#include "Platform/Desktop/Workspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <gtest/gtest.h>

using testsupport::pumpUntil;

namespace {

class LoginManagerWakeTest : public testsupport::ManualClockTest {
protected:
    void TearDown() override
    {
        for (const char* name : { "test-logind", "test-impostor" }) {
            QDBusConnection::disconnectFromBus(QLatin1String(name));
        }
        ManualClockTest::TearDown();
    }

    // Sends PrepareForSleep; returns once the bus has passed it on.
    static void announce(QDBusConnection& connection, bool sleeping)
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        ASSERT_TRUE(connection.send(signal));
        connection.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    }
};

TEST_F(LoginManagerWakeTest, TheEndOfASleepFromLogindIsTheWorkspacesWake)
{
    testsupport::PrivateBus bus;
    ASSERT_FALSE(bus.address.isEmpty());
    QDBusConnection logind = QDBusConnection::connectToBus(bus.address, QStringLiteral("test-logind"));
    QDBusConnection impostor = QDBusConnection::connectToBus(bus.address, QStringLiteral("test-impostor"));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    platform::LoginManagerWake wake(bus.address);
    ASSERT_TRUE(wake.isConnected());

    int wakes = 0;
    auto& center = platform::Workspace::shared().notificationCenter();
    auto token = center.addObserver(
        platform::WorkspaceNotification::DidWake, nullptr, [&](const platform::Notification&) { ++wakes; });
    // In this order on the bus: a wake from a process that is not logind, the start of a sleep, its end.
    announce(impostor, false);
    announce(logind, true);
    announce(logind, false);
    EXPECT_TRUE(pumpUntil([&] { return wakes > 0; }));
    loop().runUntilIdle();
    EXPECT_EQ(wakes, 1);
    center.removeObserver(token);
}

TEST_F(LoginManagerWakeTest, WithoutABusNothingHappens)
{
    platform::LoginManagerWake wake(QStringLiteral("unix:path=/nonexistent/velmo-no-bus"));
    EXPECT_FALSE(wake.isConnected());
}

} // namespace
