#include "ManualClock.h"

#include "Platform/Desktop/SessionBusApplications.h"

#include <QCoreApplication>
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

    bool startStandin()
    {
        standin.setProgram(QStringLiteral(VELMO_BINARY_DIR "/tools/mainapp-standin/mainapp-standin"));
        standin.start();
        QDeadlineTimer deadline(5000);
        QByteArray output;
        while (!deadline.hasExpired() && !output.contains("ready")) {
            standin.waitForReadyRead(100);
            output += standin.readAllStandardOutput();
        }
        return output.contains("ready");
    }

    // Bounded real-time wait for the bus's announcement, which then goes through the main queue.
    template <class Predicate>
    bool waitFor(Predicate predicate)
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

    QProcess standin;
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
    ASSERT_TRUE(startStandin());
    SessionBusApplications bus;
    const RunningApplicationRef velmo = find(bus, QStringLiteral("cn.zerbast71.Velmo"));
    ASSERT_TRUE(velmo);
    EXPECT_EQ(velmo->processIdentifier(), standin.processId());
    EXPECT_EQ(velmo->activationPolicy(), platform::ActivationPolicy::Regular);
    for (const auto& application : bus.applications()) {
        EXPECT_NE(application->processIdentifier(), QCoreApplication::applicationPid());
    }

    // Terminating sends the signal; the name's going away removes the application later, on the main queue.
    QList<RunningApplicationRef> removed;
    QObject::connect(&bus, &SessionBusApplications::applicationsChanged, &bus,
                     [&](const auto&, const QList<RunningApplicationRef>& gone) { removed += gone; });
    EXPECT_TRUE(velmo->terminate());
    EXPECT_TRUE(standin.waitForFinished(5000));
    ASSERT_TRUE(waitFor([&] { return !find(bus, QStringLiteral("cn.zerbast71.Velmo")); }));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_TRUE(removed[0]->isTerminated());
    EXPECT_FALSE(velmo->terminate());
}

} // namespace
