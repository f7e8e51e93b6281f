#include "ManualClock.h"

#include "Platform/Desktop/SessionBusApplications.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QProcess>

using platform::RunningApplicationRef;
using platform::SessionBusApplications;

namespace {

class SessionBusApplicationsTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        if (!SessionBusApplications().isConnected()) {
            GTEST_SKIP() << "no session bus";
        }
    }
    void TearDown() override
    {
        if (standin.state() != QProcess::NotRunning) {
            standin.kill();
            standin.waitForFinished(3000);
        }
        ManualClockTest::TearDown();
    }

    // A process of this user that owns `name`; a name of its own per test process, so that tests running
    // side by side on one bus do not meet.
    bool startOwner(const QString& name)
    {
        standin.setProgram(QStringLiteral(VELMO_TEST_HELPER_DIR "/busname-owner"));
        standin.setArguments({ name });
        standin.start();
        QDeadlineTimer deadline(5000);
        QByteArray output;
        while (!deadline.hasExpired() && !output.contains("owned")) {
            standin.waitForReadyRead(100);
            output += standin.readAllStandardOutput();
        }
        return output.contains("owned") && !output.contains("not owned");
    }

    // Bounded real-time wait for the bus's announcement, which then goes through the main queue.
    template <class Predicate> bool waitFor(Predicate predicate)
    {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            advance(0);
            if (predicate()) {
                return true;
            }
        }
        return false;
    }

    static RunningApplicationRef find(const SessionBusApplications& bus, const QString& identifier)
    {
        for (const auto& application : bus.applications()) {
            if (application->bundleIdentifier() == identifier) {
                return application;
            }
        }
        return nullptr;
    }

    QProcess standin; // the name's owner
};

TEST_F(SessionBusApplicationsTest, OnlyReverseDnsNamesCount)
{
    const struct {
        const char* name;
        bool counts;
    } cases[] = { { "cn.zerbast71.Velmo", true }, { "org.freedesktop.DBus", false }, { ":1.42", false },
        { "Velmo", false }, { "com.example.a-b_c", true }, { "com..x", false } };
    for (const auto& c : cases) {
        EXPECT_EQ(SessionBusApplications::isApplicationName(c.name), c.counts) << c.name;
    }
}

TEST_F(SessionBusApplicationsTest, AProcessOwningANameIsARunningApplicationWithItsPid)
{
    const QString name = QStringLiteral("com.example.velmo.p%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(startOwner(name));
    SessionBusApplications bus;
    const RunningApplicationRef velmo = find(bus, name);
    ASSERT_TRUE(velmo);
    EXPECT_EQ(velmo->processIdentifier(), standin.processId());
    EXPECT_EQ(velmo->activationPolicy(), platform::ActivationPolicy::Regular);
    for (const auto& application : bus.applications()) {
        EXPECT_NE(application->processIdentifier(), QCoreApplication::applicationPid());
    }

    // Terminating sends the signal; the name's going away removes the application later, on the main queue.
    // Only this name counts: tests running beside this one own and drop names on the same bus.
    QList<RunningApplicationRef> removed;
    QObject::connect(&bus, &SessionBusApplications::applicationsChanged, &bus,
        [&](const auto&, const QList<RunningApplicationRef>& gone) {
            for (const auto& application : gone) {
                if (application->bundleIdentifier() == name) {
                    removed += application;
                }
            }
        });
    EXPECT_TRUE(velmo->terminate());
    EXPECT_TRUE(standin.waitForFinished(5000));
    ASSERT_TRUE(waitFor([&] { return !find(bus, name); }));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed[0]->isTerminated());
    EXPECT_FALSE(velmo->terminate());
}

TEST_F(SessionBusApplicationsTest, TheSimulatedWorkspaceListsThemBesideItsOwnApplicationsWhenTurnedOn)
{
    const QString name = QStringLiteral("com.example.velmo.w%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(startOwner(name));
    platform::sim::SimulatedDesktop desktop;
    desktop.install();
    // Off in a test process until the test turns them on: the names of tests running beside it stay out.
    EXPECT_TRUE(platform::Workspace::shared().runningApplicationsWithBundleIdentifier(name).isEmpty());
    desktop.setSessionBusApplicationsEnabled(true);
    const QList<RunningApplicationRef> found
        = platform::Workspace::shared().runningApplicationsWithBundleIdentifier(name);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->processIdentifier(), standin.processId());
    EXPECT_TRUE(platform::Workspace::shared().runningApplicationWithProcessIdentifier(desktop.dockPid()));

    desktop.setSessionBusApplicationsEnabled(false);
    EXPECT_TRUE(platform::Workspace::shared().runningApplicationsWithBundleIdentifier(name).isEmpty());
}

} // namespace
