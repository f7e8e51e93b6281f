/*
 * Tests the simulated workspace as callers see it through the platform singletons: the
 * running-application list, launching and quitting, URL opening, console user, appearance
 * defaults, pointer state and notifications. The fixture records every runningApplicationsChanged
 * signal as "+name" or "-name", in order, so a test can check what was delivered and when. Most
 * changes reach observers only after advance(0) drives the main queue; calls made from worker
 * threads are answered only while the main thread's event loop runs.
 */
#include "SceneFixture.h"

#include "Platform/Desktop/ConsoleUser.h"
#include "Platform/Desktop/EventTap.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulated/InputRouter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QProcess>
#include <QtConcurrent>

using platform::RunningApplicationRef;
using platform::Workspace;

namespace {

class SimulatedWorkspaceTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        QObject::connect(&Workspace::shared(), &Workspace::runningApplicationsChanged, &receiver,
            [this](const QList<RunningApplicationRef>& inserted, const QList<RunningApplicationRef>& removed) {
                // Insertions are appended before removals, so one signal carrying both yields its
                // "+" entries first.
                for (const auto& application : inserted) {
                    changes.append("+" + application->localizedName());
                }
                for (const auto& application : removed) {
                    changes.append("-" + application->localizedName());
                }
            });
    }
    // Used as the connection's context object: Qt breaks the connection when it is destroyed, so
    // the lambda never outlives the fixture's changes list.
    QObject receiver;
    QStringList changes;
};

TEST_F(SimulatedWorkspaceTest, ListsTheDockTheSceneAndItself)
{
    QStringList names;
    for (const auto& application : Workspace::shared().runningApplications()) {
        names.append(application->localizedName());
    }
    // The Dock comes first, then the scene's applications, then this process itself.
    EXPECT_EQ(names, (QStringList { "Dock", "Alpha", "Tide", "Velmo Dock" }));
    const RunningApplicationRef dock = Workspace::shared().runningApplicationWithProcessIdentifier(desktop->dockPid());
    ASSERT_TRUE(dock);
    EXPECT_EQ(dock->executableURL()->fileName(), "Dock");
    EXPECT_EQ(Workspace::shared().currentApplication()->processIdentifier(), desktop->ownPid());
    EXPECT_EQ(Workspace::shared().runningApplicationsWithBundleIdentifier("com.example.alpha").size(), 1);
}

TEST_F(SimulatedWorkspaceTest, LaunchAndQuitArriveAsChangesOnTheMainQueue)
{
    platform::sim::SceneApplication beta = makeApplication("com.example.beta", "Beta");
    beta.running = false;
    desktop->addApplication(beta);
    const qint64 pid = desktop->launchApplication("com.example.beta", false);
    const RunningApplicationRef application = desktop->runningApplication(pid);
    // Launching is asynchronous: nothing is finished or announced yet, and advance(0) is what
    // delivers the "+Beta" change.
    EXPECT_FALSE(application->isFinishedLaunching());
    EXPECT_TRUE(changes.isEmpty());
    advance(0);
    EXPECT_EQ(changes, QStringList { "+Beta" });

    int finished = 0;
    QObject::connect(
        application.get(), &platform::RunningApplication::finishedLaunchingChanged, &receiver, [&] { ++finished; });
    // Finishing emits finishedLaunchingChanged at once, exactly once, without advancing the queue.
    desktop->finishLaunching(pid);
    EXPECT_EQ(finished, 1);

    // With termination refused, the polite terminate() fails but forceTerminate() is accepted; the
    // process counts as terminated only after the queue runs.
    desktop->setTerminateRefused(pid, true);
    EXPECT_FALSE(application->terminate());
    EXPECT_TRUE(application->forceTerminate());
    EXPECT_FALSE(application->isTerminated());
    advance(0);
    EXPECT_TRUE(application->isTerminated());
    EXPECT_EQ(changes, (QStringList { "+Beta", "-Beta" }));
}

TEST_F(SimulatedWorkspaceTest, SettingsUrlsGoToTheSimulatedSettings)
{
    EXPECT_TRUE(Workspace::shared().openURL(
        QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture")));
    EXPECT_EQ(desktop->settingsPage(), "com.apple.preference.security?Privacy_ScreenCapture");
    // The settings URL was recorded as opened too, hence two opened URLs.
    EXPECT_TRUE(Workspace::shared().openURL(QUrl("https://example.com/h-col-106.html")));
    EXPECT_EQ(desktop->openedURLs().size(), 2);
    Workspace::shared().activateFileViewerSelectingURLs({ QUrl::fromLocalFile("/tmp/x") });
    EXPECT_EQ(desktop->revealedURLs().size(), 1);
}

TEST_F(SimulatedWorkspaceTest, OpeningAnInstalledBundleCompletesLaterWithTheApplication)
{
    // Tide is quit first so that opening its bundle launches it again rather than finding it
    // running.
    desktop->quitApplication(tidePid);
    const auto url = Workspace::shared().URLForApplicationWithBundleIdentifier("com.example.tide");
    ASSERT_TRUE(url);
    RunningApplicationRef opened;
    // Seeded with a value so a callback that reports no error can be told apart from no callback
    // at all.
    std::optional<QString> error = QString("unset");
    Workspace::shared().openApplicationAtURL(
        *url, { true, { "--x" } }, [&](RunningApplicationRef application, std::optional<QString> e) {
            opened = application;
            error = e;
        });
    // The completion runs later on the main queue, never inside openApplicationAtURL.
    EXPECT_FALSE(opened);
    advance(0);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(error);
    EXPECT_EQ(opened->bundleIdentifier(), "com.example.tide");
    EXPECT_FALSE(Workspace::shared().URLForApplicationWithBundleIdentifier("com.example.none"));
}

TEST_F(SimulatedWorkspaceTest, ConsoleUserAppearanceAndPostedEvents)
{
    desktop->setConsoleUser("loginwindow", 0);
    EXPECT_EQ(platform::ConsoleUser::shared().copyConsoleUser()->name, "loginwindow");
    desktop->setConsoleUser("ada", 502);
    EXPECT_EQ(platform::ConsoleUser::shared().copyConsoleUser()->uid, 502u);
    // An empty name means no console user, so the copy comes back empty.
    desktop->setConsoleUser("");
    EXPECT_FALSE(platform::ConsoleUser::shared().copyConsoleUser());

    desktop->setDarkAppearance(true);
    EXPECT_TRUE(desktop->isDarkAppearance());
    EXPECT_EQ(platform::UserDefaults::persistentDomainForName("NSGlobalDomain").value("AppleInterfaceStyle"), "Dark");
    desktop->setDarkAppearance(false);
    EXPECT_FALSE(platform::UserDefaults::persistentDomainForName("NSGlobalDomain").contains("AppleInterfaceStyle"));

    desktop->input().movePointerTopLeft(QPointF(10, 20));
    EXPECT_EQ(platform::EventTap::shared().currentPointerLocation(), QPointF(10, 20));
    // mouseLocation reports the same point with its y axis measured the other way, so 20 from the
    // top reads as 880.
    EXPECT_EQ(desktop->mouseLocation(), QPointF(10, 880));
    EXPECT_TRUE(
        platform::EventTap::shared().postMouseEvent({ platform::CGEventType::LeftMouseUp, QPointF(10, 20), 0 }));
    EXPECT_EQ(desktop->postedMouseEvents().size(), 1);
}

} // namespace

namespace {

// The workspace's queries may come from any thread: the main thread answers them, and the bus helper that a
// worker's first question makes lives there, so that the bus's later changes still reach it.
TEST_F(SimulatedWorkspaceTest, AWorkersQuestionsAreAnsweredOnTheMainThread)
{
    desktop->setSessionBusApplicationsEnabled(true);
    // The worker's calls block until the main thread answers them, so this thread must keep
    // turning its event loop below or the future never finishes.
    QFuture<QStringList> asked = QtConcurrent::run([] {
        QStringList names;
        for (const auto& application : Workspace::shared().runningApplications()) {
            names.append(application->localizedName());
        }
        names.append(
            QString::number(Workspace::shared().URLsForApplicationsWithBundleIdentifier("com.example.alpha").size()));
        return names;
    });
    // A bounded real-time wait: the worker's questions need the main thread's event loop.
    QDeadlineTimer deadline(5000);
    while (!asked.isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(asked.isFinished());
    EXPECT_TRUE(asked.result().contains("Alpha"));
    EXPECT_EQ(asked.result().last(), "1");

    // The process id makes the bus name unique to this test run.
    const QString name = QStringLiteral("com.example.velmo.t%1").arg(QCoreApplication::applicationPid());
    QProcess owner;
    // The helper claims the bus name and prints "owned" once it holds it.
    owner.start(QStringLiteral(VELMO_TEST_HELPER_DIR "/busname-owner"), { name });
    ASSERT_TRUE(owner.waitForReadyRead(5000));
    ASSERT_TRUE(owner.readAllStandardOutput().startsWith("owned"));
    deadline.setRemainingTime(5000);
    bool listed = false;
    // Polls: processEvents lets the bus's signal arrive and advance(0) lets the workspace publish
    // the new application.
    while (!listed && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        advance(0);
        listed = !Workspace::shared().runningApplicationsWithBundleIdentifier(name).isEmpty();
    }
    EXPECT_TRUE(listed);
    // Killing the helper releases the bus name for later runs.
    owner.kill();
    owner.waitForFinished(3000);
}

TEST_F(SimulatedWorkspaceTest, SpaceChangesAndWakesArriveOnTheWorkspaceCenter)
{
    QStringList heard;
    auto space
        = Workspace::shared().notificationCenter().addObserver(platform::WorkspaceNotification::ActiveSpaceDidChange,
            nullptr, [&](const platform::Notification& n) { heard.append(n.name); });
    auto wake = Workspace::shared().notificationCenter().addObserver(platform::WorkspaceNotification::DidWake, nullptr,
        [&](const platform::Notification& n) { heard.append(n.name); });
    desktop->switchSpace();
    // Both kinds of delivery are pumped twice, so a notification that passes from the event loop
    // to the main queue, or the other way, still arrives.
    loop().postSystemWake();
    advance(0);
    QCoreApplication::processEvents();
    advance(0);
    EXPECT_TRUE(heard.contains("NSWorkspaceActiveSpaceDidChangeNotification"));
    EXPECT_TRUE(heard.contains("NSWorkspaceDidWakeNotification"));
    // Each event must be heard exactly once.
    EXPECT_EQ(heard.size(), 2);
    // The observers capture the local heard list by reference, so they are removed before it goes
    // out of scope.
    Workspace::shared().notificationCenter().removeObserver(space);
    Workspace::shared().notificationCenter().removeObserver(wake);
}

} // namespace
