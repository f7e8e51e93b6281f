// Which processes join the machine's system bus: the tool does, to hear the system's wakes; a process that
// only makes a workspace (a test, a peer with a simulated desktop) stays off it. Each runs with buses of the
// test's own, one standing for the system bus.

#include "PeerProcess.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::PeerProcess;
using testsupport::PrivateBus;
using testsupport::pumpUntil;

namespace {

struct SystemBusCase {
    const char* name;
    const char* program;
    QStringList arguments;
    // Sent once started, and the line that says the process has made its workspace; none for the tool.
    QByteArray request;
    QString madeItsWorkspace;
    bool joins;
    // How it is ended: as the session ends the tool, or by the end of its input.
    bool endedBySignal;
};

void PrintTo(const SystemBusCase& c, std::ostream* os)
{
    *os << c.name;
}

class SystemBusTest : public ::testing::TestWithParam<SystemBusCase> {
protected:
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("system-bus-test")); }
};

TEST_P(SystemBusTest, OnlyTheToolListensOnTheSystemBus)
{
    const SystemBusCase& c = GetParam();
    PrivateBus session;
    PrivateBus system;
    QTemporaryDir home;
    QTemporaryDir temporary;
    ASSERT_TRUE(home.isValid() && temporary.isValid());
    QProcessEnvironment environment = session.environment();
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS", system.address);
    environment.insert("VELMO_HOME", home.path());
    environment.insert("TMPDIR", temporary.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VELMO_TOUR", "none");
    environment.remove("VELMO_SCENE");
    QDBusConnection watcher = QDBusConnection::connectToBus(system.address, QStringLiteral("system-bus-test"));
    ASSERT_TRUE(watcher.isConnected());

    PeerProcess process(QLatin1String(c.program), c.arguments, environment);
    ASSERT_EQ(process.process.state(), QProcess::Running);
    auto joined = [&] {
        QDBusConnectionInterface* bus = watcher.interface();
        for (const QString& name : bus->registeredServiceNames().value()) {
            if (name.startsWith(u':') && qint64(bus->servicePid(name).value()) == process.pid) {
                return true;
            }
        }
        return false;
    };
    if (c.joins) {
        EXPECT_TRUE(pumpUntil(joined));
    } else {
        process.send(c.request);
        ASSERT_TRUE(process.waitForLine(c.madeItsWorkspace));
        // Its connection, had it made one while making the workspace, would be on the bus by now.
        EXPECT_FALSE(joined());
    }

    // What it wrote to the temporary folder goes with it.
    if (c.endedBySignal)
        process.process.terminate();
    else
        process.process.closeWriteChannel();
    ASSERT_TRUE(process.process.waitForFinished(10000));
    EXPECT_EQ(process.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList {});
}

INSTANTIATE_TEST_SUITE_P(Processes, SystemBusTest,
    ::testing::Values(SystemBusCase { "tool", VELMO_BUNDLE_DIR "/Contents/MacOS/VelmoDock", {}, {}, {}, true, true },
        SystemBusCase { "peerWithASimulatedDesktop", VELMO_TEST_HELPER_DIR "/theme-switcher",
            { "test.systemBus.Marker" }, "switch", "seen", false, false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
