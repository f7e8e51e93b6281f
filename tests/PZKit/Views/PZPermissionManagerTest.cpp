/*
 * Drives the permission manager against the fixture's simulated desktop, whose switches grant or
 * revoke Accessibility and Screen Recording, and against a clock stepped tick by tick with
 * advance(). startMonitor(models, interval) is checked in two modes. Interval 0 tests at every
 * tick and stops once all is granted. Interval 8 shows the window only at every eighth tick and
 * keeps its timer until skipped. The controller the manager owns is followed through QPointer, so
 * deferred deletion shows after loop().runUntilIdle(). Later suites cover the Full Disk Access
 * probe files, the screen-capture answer read from a scripted window list, and a quit notification
 * sent by a peer process.
 */
#include "PermissionFixture.h"

#include "PeerProcess.h"

#include "PZKit/Views/PZPermissionItem.h"

#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/Selector.h"
#include "Platform/Desktop/WindowServer.h"
#include "Platform/Desktop/Workspace.h"
#include "Platform/Foundation/DistributedCenter.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/UserAccounts.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using pz::PZPermissionAuthType;
using Kind = PZPermissionAuthType;

class PZPermissionManagerTest : public testsupport::PermissionFixture {
protected:
    void SetUp() override
    {
        PermissionFixture::SetUp();
        // Each test counts how often the manager reports that every permission passed and how
        // often the user skipped. The handlers capture the fixture, so the counters live exactly
        // as long as it does.
        manager().setAllAuthPassedHandler([this] { ++allPassed; });
        manager().setSkipHandler([this] { ++skips; });
    }
    int allPassed = 0;
    int skips = 0;
};

TEST_F(PZPermissionManagerTest, KindsFromRawValues)
{
    // Raw values map onto the enum; 4 lies past the last kind and yields no value rather than a
    // fallback kind.
    EXPECT_EQ(pz::permissionAuthType(0), Kind::unspecified);
    EXPECT_EQ(pz::permissionAuthType(3), Kind::screenCapture);
    EXPECT_EQ(pz::permissionAuthType(4), std::nullopt);
    // A default-built model watches nothing: unspecified kind and no explanation text.
    const pz::PZPermissionModel plain;
    EXPECT_EQ(plain.authType, Kind::unspecified);
    EXPECT_TRUE(plain.desc.isEmpty());
}

TEST_F(PZPermissionManagerTest, TestsFollowThePermissionSwitches)
{
    // The simulated desktop starts with both switches on, so both tests pass until they are turned
    // off.
    EXPECT_TRUE(manager().accessibilityIsTrusted());
    EXPECT_TRUE(manager().screenCaptureIsAuthorized());
    desktop->setAccessibilityTrusted(false);
    desktop->setScreenRecordingGranted(false);
    EXPECT_FALSE(manager().accessibilityIsTrusted());
    // Only the tool's and the Dock's windows give their names away now.
    EXPECT_FALSE(manager().screenCaptureIsAuthorized());
    // isAuthorized is true only when every listed kind passes: unspecified alone counts as
    // granted, an empty list is granted vacuously, and one missing kind fails the whole list.
    EXPECT_TRUE(manager().isAuthorized({ Kind::unspecified }));
    EXPECT_FALSE(manager().isAuthorized({ Kind::unspecified, Kind::accessibility }));
    EXPECT_TRUE(manager().isAuthorized(QList<PZPermissionAuthType> {}));
    desktop->setAccessibilityTrusted(true);
    EXPECT_TRUE(manager().isAuthorized({ Kind::accessibility }));
}

TEST_F(PZPermissionManagerTest, AnEmptyListStopsAtTheFirstTickWithoutAWindow)
{
    // Interval 0 is the every-tick mode; the first test runs at the first tick, never inside
    // startMonitor itself.
    manager().startMonitor({}, 0);
    EXPECT_TRUE(manager().isMonitoring());
    EXPECT_EQ(windowController(), nullptr) << "nothing is tested during the call";
    // With nothing watched, the first tick finds nothing missing and stops the timer; no window
    // was ever shown, so no all-passed handler is called.
    advance(1);
    EXPECT_FALSE(manager().isMonitoring());
    EXPECT_EQ(windowController(), nullptr);
    EXPECT_EQ(allPassed, 0);
}

TEST_F(PZPermissionManagerTest, GrantedFromTheStartReportsNothing)
{
    // All-passed is reported only after a window was shown; a list granted from the start stops
    // the every-tick timer quietly.
    manager().startMonitor(models({ Kind::accessibility, Kind::screenCapture }), 0);
    advance(1);
    EXPECT_FALSE(manager().isMonitoring());
    EXPECT_EQ(windowController(), nullptr);
    EXPECT_EQ(allPassed, 0);

    // Twenty ticks cover the periodic checks at 8 and 16; nothing is missing, so no window
    // appears, yet the timer stays on.
    manager().startMonitor(models({ Kind::accessibility }), 8);
    advance(20);
    EXPECT_TRUE(manager().isMonitoring()) << "the periodic timer never stops by itself";
    EXPECT_EQ(windowController(), nullptr);
    EXPECT_EQ(allPassed, 0);
}

TEST_F(PZPermissionManagerTest, EveryTickModeShowsTheWindowAtTheFirstTickAndStopsWhenGranted)
{
    desktop->setAccessibilityTrusted(false);
    const auto watched = models({ Kind::accessibility, Kind::screenCapture });
    // Only Accessibility is revoked, so the first row shows an off checkbox and the second an on
    // one.
    manager().startMonitor(watched, 0);
    EXPECT_EQ(manager().authTypes(), watched);
    // The first tick shows the window and activates the application while ignoring other apps,
    // which brings the window to the front.
    advance(1);
    ASSERT_NE(windowController(), nullptr);
    EXPECT_EQ(viewController()->authTypes(), watched);
    EXPECT_EQ(viewController()->items().size(), 2);
    EXPECT_TRUE(permissionWindow()->isVisible());
    EXPECT_TRUE(platform::Application::shared().isActive());
    EXPECT_TRUE(platform::Application::shared().lastActivationIgnoredOtherApps());
    EXPECT_EQ(viewController()->items()[0]->checkBtn()->state(), platform::ControlState::off);
    EXPECT_EQ(viewController()->items()[1]->checkBtn()->state(), platform::ControlState::on);

    // Three more ticks with the permission still missing keep the window and report nothing.
    advance(3);
    EXPECT_EQ(allPassed, 0);
    // A QPointer turns null when the controller is deleted, which a raw pointer could not show.
    QPointer<pz::PZPermissionWindowController> shown(windowController());
    desktop->setAccessibilityTrusted(true);
    // The next tick sees everything granted: the handler runs once, the timer stops and the
    // controller is destroyed within this tick.
    advance(1);
    EXPECT_EQ(allPassed, 1);
    EXPECT_FALSE(manager().isMonitoring());
    EXPECT_EQ(windowController(), nullptr);
    EXPECT_TRUE(shown.isNull());
    // Later ticks find no timer, so the handler is not called again.
    advance(5);
    EXPECT_EQ(allPassed, 1);
}

TEST_F(PZPermissionManagerTest, EveryTickModeRefreshesTheRowsWhileSomethingIsMissing)
{
    desktop->setAccessibilityTrusted(false);
    desktop->setScreenRecordingGranted(false);
    manager().startMonitor(models({ Kind::accessibility, Kind::screenCapture }), 0);
    advance(1);
    auto* window = windowController();
    ASSERT_NE(window, nullptr);
    // Each later tick refreshes the rows of the same window instead of building a new one; a
    // granted row turns on and hides its Authorize button, while the missing row keeps it.
    desktop->setScreenRecordingGranted(true);
    advance(1);
    EXPECT_EQ(windowController(), window) << "the same window";
    const auto rows = viewController()->items();
    EXPECT_EQ(rows[1]->checkBtn()->state(), platform::ControlState::on);
    EXPECT_TRUE(rows[1]->authBtn()->isHidden());
    EXPECT_FALSE(rows[0]->authBtn()->isHidden());
}

TEST_F(PZPermissionManagerTest, PeriodicModeShowsTheWindowAtTheEighthTick)
{
    desktop->setAccessibilityTrusted(false);
    // With interval 8, ticks 1 to 7 show nothing and the window appears at tick 8.
    manager().startMonitor(models({ Kind::accessibility }), 8);
    advance(7);
    EXPECT_EQ(windowController(), nullptr);
    advance(1);
    ASSERT_NE(windowController(), nullptr);
    EXPECT_TRUE(permissionWindow()->isVisible());
    EXPECT_TRUE(platform::Application::shared().lastActivationIgnoredOtherApps());

    // Granting closes the window within a second, through the rows' refresh; the timer keeps running.
    QPointer<platform::Window> window(permissionWindow());
    desktop->setAccessibilityTrusted(true);
    advance(1);
    EXPECT_EQ(allPassed, 1);
    EXPECT_EQ(windowController(), nullptr);
    EXPECT_TRUE(window.isNull());
    // Unlike the every-tick mode, periodic mode keeps its timer running after reporting
    // all-passed.
    EXPECT_TRUE(manager().isMonitoring());

    // The next missing permission at a later check shows a new window.
    desktop->setAccessibilityTrusted(false);
    // The grant happened at tick 9, so seven more ticks reach tick 16, the next multiple of 8,
    // where a new window is shown; allPassed stays 1 because nothing was granted again.
    advance(7);
    EXPECT_NE(windowController(), nullptr);
    EXPECT_EQ(allPassed, 1);
}

TEST_F(PZPermissionManagerTest, PeriodicModeKeepsAWindowClosedByItsButton)
{
    desktop->setScreenRecordingGranted(false);
    manager().startMonitor(models({ Kind::screenCapture }), 8);
    advance(8);
    ASSERT_NE(windowController(), nullptr);
    QPointer<pz::PZPermissionWindowController> kept(windowController());
    // In periodic mode the window's close button only hides the window; the manager keeps its
    // controller.
    permissionWindow()->performClose();
    EXPECT_FALSE(permissionWindow()->isVisible());
    // Sixteen ticks pass the checks at 16 and 24 without ordering the hidden window to the front
    // again.
    advance(16);
    EXPECT_EQ(windowController(), kept.data()) << "kept, and not shown again at later checks";
    EXPECT_FALSE(permissionWindow()->isVisible());
    EXPECT_TRUE(manager().isMonitoring());

    desktop->setScreenRecordingGranted(true);
    // The hidden window's rows keep refreshing, so the grant is still noticed within one tick, and
    // only then is the controller destroyed.
    advance(1);
    EXPECT_EQ(allPassed, 1);
    EXPECT_EQ(windowController(), nullptr);
    EXPECT_TRUE(kept.isNull());
}

TEST_F(PZPermissionManagerTest, EveryTickModeCloseButtonStopsTheTimerAndDropsTheWindowAfterItsClose)
{
    desktop->setAccessibilityTrusted(false);
    manager().startMonitor(models({ Kind::accessibility }), 0);
    advance(1);
    QPointer<pz::PZPermissionWindowController> shown(windowController());
    ASSERT_TRUE(shown);
    QPointer<platform::Window> window(permissionWindow());
    // In every-tick mode the close button stops the timer and clears the manager's pointer while
    // performClose is still running.
    window->performClose();
    EXPECT_EQ(windowController(), nullptr);
    EXPECT_FALSE(manager().isMonitoring());
    EXPECT_FALSE(shown.isNull()) << "destroyed only once its own close has returned";
    // Deletion waits for the event loop because the window is still inside its own close call;
    // running the loop until idle destroys both the controller and the window.
    loop().runUntilIdle();
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(window.isNull());
    advance(5);
    EXPECT_EQ(windowController(), nullptr);
    // Closing is not a skip: the skip flag stays clear and neither handler runs.
    EXPECT_FALSE(pz::PZPermissionManager::isSkipped());
    EXPECT_EQ(allPassed, 0);
}

TEST_F(PZPermissionManagerTest, SkipClosesTheWindowStopsTheTimerAndRecordsIt)
{
    desktop->setAccessibilityTrusted(false);
    manager().startMonitor(models({ Kind::accessibility }), 8);
    advance(8);
    ASSERT_NE(windowController(), nullptr);
    QPointer<platform::Window> window(permissionWindow());
    EXPECT_FALSE(pz::PZPermissionManager::isSkipped());
    // performClickNow runs the Skip button's action synchronously, so all of its effects can be
    // checked on the next lines.
    viewController()->skipBtn()->performClickNow();
    EXPECT_EQ(skips, 1);
    // isSkipped is static, a record kept apart from any single monitoring run.
    EXPECT_TRUE(pz::PZPermissionManager::isSkipped());
    EXPECT_FALSE(manager().isMonitoring());
    EXPECT_EQ(windowController(), nullptr);
    // The window is hidden at once but deleted only when the loop runs, as with the close button.
    ASSERT_FALSE(window.isNull()) << "still inside the button's action";
    EXPECT_FALSE(window->isVisible());
    loop().runUntilIdle();
    EXPECT_TRUE(window.isNull());
    advance(20);
    EXPECT_EQ(windowController(), nullptr);

    // A later start runs normally; the skip stays recorded.
    manager().startMonitor(models({ Kind::accessibility }), 0);
    advance(1);
    EXPECT_NE(windowController(), nullptr);
    EXPECT_TRUE(pz::PZPermissionManager::isSkipped());
}

TEST_F(PZPermissionManagerTest, QuitCallsTheHandlerBeforeTheApplicationTerminates)
{
    // The list records the order in which the two callbacks run.
    QStringList calls;
    manager().setQuitHandler([&] { calls << QStringLiteral("quit handler"); });
    // The hook stands in for real termination, so the test process survives quitApp.
    platform::Application::setTerminateHook([&] { calls << QStringLiteral("terminate"); });
    desktop->setAccessibilityTrusted(false);
    manager().startMonitor(models({ Kind::accessibility }), 0);
    advance(1);
    ASSERT_NE(viewController(), nullptr);
    viewController()->quitBtn()->performClickNow();
    // The quit handler must run strictly before termination.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("quit handler"), QStringLiteral("terminate") }));

    // Without a handler the application still terminates.
    manager().setQuitHandler({});
    // quitApp is the Quit button's action called directly; with an empty handler only the
    // terminate entry is added, three entries in all.
    viewController()->quitApp();
    EXPECT_EQ(calls.size(), 3);
    EXPECT_EQ(calls.last(), QStringLiteral("terminate"));
}

// The tool works in the background: the window it brings up is key once the tool is active, so the user's first
// click on Quit quits.
TEST_F(PZPermissionManagerTest, TheFirstClickOnQuitQuits)
{
    int quits = 0;
    manager().setQuitHandler([&] { ++quits; });
    // Starting inactive reproduces a background tool whose window would otherwise need a first
    // click just to become key.
    platform::Application::shared().deactivate();
    desktop->setAccessibilityTrusted(false);
    manager().startMonitor(models({ Kind::accessibility }), 0);
    advance(1);
    ASSERT_NE(permissionWindow(), nullptr);
    platform::Button* quit = viewController()->quitBtn();
    // The button's centre goes from its own bounds to window coordinates (nullptr meaning the
    // window) and then to screen coordinates, whose origin is at the bottom left.
    const QPointF screen = permissionWindow()->convertPointToScreen(quit->convertTo(quit->bounds().center(), nullptr));
    // Clicks are posted with a top-left origin, hence the flip of y.
    desktop->input().clickTopLeft(QPointF(screen.x(), 900 - screen.y())); // the 900-point primary screen
    EXPECT_EQ(quits, 1);
    // terminations is the fixture's count of application terminations; one click both calls the
    // handler and terminates.
    EXPECT_EQ(terminations, 1);
    platform::Application::shared().deactivate(); // keys go to global monitors again, as other tests expect
}

TEST_F(PZPermissionManagerTest, ShowPermissionWindowShowsAtTheFirstTickWithoutATest)
{
    const auto watched = models({ Kind::screenCapture });
    // showPermissionWindow schedules the window without storing the models as the watched list and
    // without testing them first.
    manager().showPermissionWindow(watched);
    EXPECT_TRUE(manager().authTypes().isEmpty()) << "the watched list is not changed";
    EXPECT_EQ(windowController(), nullptr);
    advance(1);
    ASSERT_NE(windowController(), nullptr) << "shown although everything is granted";
    EXPECT_TRUE(permissionWindow()->isVisible());
    EXPECT_EQ(viewController()->authTypes(), watched);
    EXPECT_EQ(allPassed, 0);
    // All granted is noticed through the rows' refresh at the next tick.
    advance(1);
    EXPECT_EQ(allPassed, 1);
    EXPECT_EQ(windowController(), nullptr);
    // The all-granted report from the rows also leaves the manager no longer monitoring.
    EXPECT_FALSE(manager().isMonitoring());
}

TEST_F(PZPermissionManagerTest, StartingAgainReplacesTheTimerAndKeepsAWindow)
{
    desktop->setAccessibilityTrusted(false);
    manager().startMonitor(models({ Kind::accessibility }), 0);
    advance(1);
    auto* shown = windowController();
    ASSERT_NE(shown, nullptr);
    // A second start replaces the every-tick timer with a periodic one; the shown controller
    // survives and is still the one in place after the next tick.
    manager().startMonitor(models({ Kind::accessibility }), 8);
    advance(1);
    EXPECT_EQ(windowController(), shown);
}

TEST_F(PZPermissionManagerTest, RequestAuthorizationAsksOnlyWhenMissing)
{
    // Granted and unspecified kinds return true without showing any alert.
    EXPECT_TRUE(manager().requestAuthorization(Kind::unspecified));
    EXPECT_TRUE(manager().requestAuthorization(Kind::accessibility));
    EXPECT_TRUE(presenter->alerts().empty());

    desktop->setAccessibilityTrusted(false);
    // Every alert is answered with button 0, Open System Settings.
    presenter->answerAlertsWithButton(0);
    EXPECT_FALSE(manager().requestAuthorization(Kind::accessibility)) << "false whatever the choice";
    ASSERT_EQ(presenter->alerts().size(), 1u);
    const platform::Alert& alert = presenter->alerts()[0].alert;
    EXPECT_EQ(alert.alertStyle(), platform::AlertStyle::Warning);
    EXPECT_EQ(alert.messageText(), "Permission needed");
    EXPECT_TRUE(alert.informativeText().startsWith("Velmo Dock needs the Accessibility permission"));
    EXPECT_EQ(alert.buttonTitles(), (QStringList { "Open System Settings", "Cancel" }));
    // Agreeing opens exactly the Accessibility privacy page.
    EXPECT_EQ(openedPages(), QStringList { "Privacy_Accessibility" });

    // Button 1 is Cancel: an alert is still shown and false returned, but no page opens.
    presenter->answerAlertsWithButton(1);
    desktop->setScreenRecordingGranted(false);
    EXPECT_FALSE(manager().requestAuthorization(Kind::screenCapture));
    EXPECT_EQ(presenter->alerts().size(), 2u);
    EXPECT_TRUE(presenter->alerts()[1].alert.informativeText().contains("Screen Recording"));
    EXPECT_EQ(openedPages(), QStringList { "Privacy_Accessibility" }) << "cancel opens nothing";
}

// Each missing permission is asked for in its own words and, when the user agrees, on its own page.
TEST_F(PZPermissionManagerTest, EachKindIsAskedForInItsOwnWordsAndOpensItsOwnPage)
{
    desktop->setAccessibilityTrusted(false);
    desktop->setScreenRecordingGranted(false);
    // Each case pairs a kind with words from its alert text and the settings page it must open.
    const struct Case {
        Kind kind;
        const char* words;
        const char* page;
    } cases[] = {
        { Kind::accessibility, "needs the Accessibility permission", "Privacy_Accessibility" },
        { Kind::fullDiskAccess, "needs Full Disk Access", "Privacy_AllFiles" },
        { Kind::screenCapture, "needs the Screen Recording permission", "Privacy_ScreenCapture" },
    };
    presenter->answerAlertsWithButton(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Full Disk Access has no probe file in this home, so all three kinds start missing.
        ASSERT_FALSE(manager().isAuthorized({ c.kind }));
        // Sizes taken before the call let each case check only the alert and the page it added.
        const auto before = presenter->alerts().size();
        const auto opened = openedPages().size();
        EXPECT_FALSE(manager().requestAuthorization(c.kind));
        ASSERT_EQ(presenter->alerts().size(), before + 1);
        EXPECT_TRUE(presenter->alerts().back().alert.informativeText().contains(c.words));
        EXPECT_EQ(openedPages().mid(opened), QStringList { c.page });
    }
}

TEST_F(PZPermissionManagerTest, OpenersOpenTheirPages)
{
    // Counters are cleared so that only the capture made by the screen-capture opener is counted.
    desktop->resetCounters();
    manager().openScreenCaptureSetting();
    EXPECT_EQ(desktop->callCount("CGWindowListCreateImage"), 1) << "a capture first, so the system lists the tool";
    manager().openFullDiskAccessSetting();
    // The Accessibility opener is reached by its selector name, as a button's action would be, and
    // the call must succeed.
    ASSERT_TRUE(platform::Selector::invoke(&manager(), "openPrivacyAccessibilitySetting"));
    EXPECT_EQ(openedPages(), (QStringList { "Privacy_ScreenCapture", "Privacy_AllFiles", "Privacy_Accessibility" }));
    EXPECT_EQ(desktop->openedURLs().last(),
        QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    // The mouse-up lands where the pointer is (top-left origin: 900 - 200).
    ASSERT_EQ(desktop->postedMouseEvents().size(), 1);
    const platform::SyntheticMouseEvent& up = desktop->postedMouseEvents()[0];
    EXPECT_EQ(up.type, platform::CGEventType::LeftMouseUp);
    EXPECT_EQ(up.button, 0);
    EXPECT_EQ(up.location, QPointF(300, 700));
}

// Full Disk Access --------------------------------------------------------------------------------------------

class FullDiskAccessTest : public testsupport::PermissionFixture {
protected:
    void SetUp() override
    {
        PermissionFixture::SetUp();
        // The suite expects neither system file to exist and skips otherwise; it then makes the
        // empty probe folder under the fixture's home.
        for (const char* path : { "/Library/Application Support/com.apple.TCC/TCC.db",
                 "/Library/Preferences/com.apple.TimeMachine.plist" }) {
            if (QFile::exists(QString::fromLatin1(path)))
                GTEST_SKIP() << path << " exists on this machine";
        }
        QDir(home.path()).mkpath(QStringLiteral("Library/Safari"));
    }
    // Builds a probe path inside that folder of the fixture's home.
    QString probe(const char* name) const { return home.filePath(QStringLiteral("Library/Safari/") + name); }
    // An ASSERT failure inside this void helper returns only from the helper, not from the test.
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST_F(FullDiskAccessTest, TheFirstProbeThatOpensProvesIt)
{
    // With the folder empty no probe opens, so access counts as denied.
    EXPECT_FALSE(manager().fullDiskAccessIsAuthorized());
    touch(probe("Bookmarks.plist"));
    EXPECT_TRUE(manager().fullDiskAccessIsAuthorized());
    // Either probe file alone is enough.
    QFile::remove(probe("Bookmarks.plist"));
    touch(probe("CloudTabs.db"));
    EXPECT_TRUE(manager().fullDiskAccessIsAuthorized());
    EXPECT_TRUE(manager().isAuthorized({ Kind::fullDiskAccess }));
}

TEST_F(FullDiskAccessTest, AFifoAtAProbePathDoesNotHoldTheMainThread)
{
    // A FIFO with no writer would block a plain read-only open; the manager must still answer at
    // once and count the opened FIFO as proof.
    ASSERT_EQ(::mkfifo(QFile::encodeName(probe("CloudTabs.db")).constData(), 0600), 0);
    EXPECT_TRUE(manager().fullDiskAccessIsAuthorized()) << "opened without a writer, at once";
}

// A sandboxed process probes the account's own home folder, never its container.
TEST_F(FullDiskAccessTest, ASandboxedProcessProbesTheRealUsersHome)
{
    QTemporaryDir accountHome;
    const quint32 uid = platform::UserAccounts::realUserID();
    // The real user's account home is redirected to a temporary folder.
    platform::UserAccounts::setHomeDirectoryForUserID(uid, accountHome.path());
    // Setting the sandbox variable makes the process's own home the container below the fixture
    // home's Library/Containers.
    qputenv("APP_SANDBOX_CONTAINER_ID", "cn.zerbast71.Velmo.DockPreview");
    const QString container = platform::ProcessInfo::shared().homeDirectory();
    ASSERT_TRUE(container.startsWith(home.path() + "/Library/Containers/"));
    QDir(container).mkpath("Library/Safari");
    // Neither a probe in the container nor one in the fixture home may count while sandboxed.
    touch(container + "/Library/Safari/CloudTabs.db");
    touch(probe("Bookmarks.plist")); // the user's home as the process sees it unsandboxed
    const bool fromContainer = manager().fullDiskAccessIsAuthorized();
    QDir(accountHome.path()).mkpath("Library/Safari");
    touch(accountHome.filePath("Library/Safari/Bookmarks.plist"));
    const bool fromAccount = manager().fullDiskAccessIsAuthorized();
    // An empty account home leaves no folder to probe.
    platform::UserAccounts::setHomeDirectoryForUserID(uid, QString());
    const bool withoutAccountHome = manager().fullDiskAccessIsAuthorized();
    // Results were kept aside so that the sandbox variable and the account-home setting are undone
    // before anything is checked.
    qunsetenv("APP_SANDBOX_CONTAINER_ID");
    platform::UserAccounts::setHomeDirectoryForUserID(uid, std::nullopt);
    EXPECT_FALSE(fromContainer);
    EXPECT_TRUE(fromAccount);
    EXPECT_FALSE(withoutAccountHome) << "no home folder to read";
    EXPECT_TRUE(manager().fullDiskAccessIsAuthorized()) << "unsandboxed again: the user's home";
}

// Screen Recording against window lists -----------------------------------------------------------------------

// A window server whose window list the test writes.
class ListedWindowServer : public platform::WindowServer {
public:
    // Records the options and the relative window of each call; 99 in both fields would show that
    // no call was made.
    std::optional<QVariantList> copyWindowInfo(quint32 options, quint32 relative) override
    {
        lastOptions = options;
        lastRelative = relative;
        return list;
    }
    // Images are empty and both access calls answer false, so only the window list can grant.
    platform::WindowImage createImage(const QRectF&, quint32, quint32, quint32) override { return {}; }
    platform::WindowImage createImageFromArray(const QRectF&, const QList<quint32>&, quint32) override { return {}; }
    bool preflightScreenCaptureAccess() override { return false; }
    bool requestScreenCaptureAccess() override { return false; }

    // Left as nullopt, copyWindowInfo returns no list at all.
    std::optional<QVariantList> list;
    quint32 lastOptions = 99;
    quint32 lastRelative = 99;
};

// Each case builds its list from the pids of this process, of the Dock and of another running
// application, and states the expected answer.
struct ListCase {
    const char* name;
    std::function<std::optional<QVariantList>(qint64 own, qint64 dock, qint64 alpha)> list;
    bool granted;
};

// Names the case in test output instead of printing its raw bytes.
void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScreenRecordingListTest : public testsupport::PermissionFixture, public ::testing::WithParamInterface<ListCase> {
protected:
    void SetUp() override
    {
        PermissionFixture::SetUp();
        platform::WindowServer::install(&server);
    }
    void TearDown() override
    {
        // The member server is uninstalled before the fixture's teardown, while it still exists.
        platform::WindowServer::install(nullptr);
        PermissionFixture::TearDown();
    }
    ListedWindowServer server;
};

// An invalid QVariant leaves its key out of the dictionary, for the cases that lack a pid or a
// name.
QVariantMap entry(const QVariant& pid, const QVariant& name)
{
    QVariantMap info;
    if (pid.isValid())
        info.insert(platform::WindowKey::OwnerPID, pid);
    if (name.isValid())
        info.insert(platform::WindowKey::Name, name);
    return info;
}

TEST_P(ScreenRecordingListTest, ReadsOnlyWellTypedEntriesOfOtherApplications)
{
    // The own pid comes from the workspace's current application, whose windows must not count.
    const qint64 own = platform::Workspace::shared().currentApplication()->processIdentifier();
    server.list = GetParam().list(own, desktop->dockPid(), alphaPid);
    EXPECT_EQ(manager().screenCaptureIsAuthorized(), GetParam().granted);
    // The list is asked for without desktop elements and relative to no window.
    EXPECT_EQ(server.lastOptions, platform::WindowListOption::ExcludeDesktopElements);
    EXPECT_EQ(server.lastRelative, platform::NullWindowID);
}

// Granted only when a dictionary names a running application other than this one and the Dock,
// with a non-empty text name and a pid that is a whole number within 32 bits, integer or whole
// double; any non-dictionary entry rejects the whole list, while dictionaries with wrong values
// are just passed over.
INSTANTIATE_TEST_SUITE_P(Lists, ScreenRecordingListTest,
    ::testing::Values(ListCase { "no_list", [](qint64, qint64, qint64) { return std::nullopt; }, false },
        ListCase { "empty", [](qint64, qint64, qint64) { return QVariantList {}; }, false },
        ListCase { "named_window_of_another_application",
            [](qint64, qint64, qint64 alpha) { return QVariantList { entry(alpha, "Alpha Front") }; }, true },
        ListCase { "not_a_list_of_dictionaries",
            [](qint64, qint64, qint64 alpha) {
                // The good entry comes first, yet the string entry still makes the answer false.
                return QVariantList { entry(alpha, "Alpha Front"), QStringLiteral("window") };
            },
            false },
        ListCase { "own_and_dock_windows_only",
            [](qint64 own, qint64 dock, qint64) {
                return QVariantList { entry(own, "Permissions"), entry(dock, "Dock") };
            },
            false },
        ListCase {
            "name_missing", [](qint64, qint64, qint64 alpha) { return QVariantList { entry(alpha, {}) }; }, false },
        ListCase {
            "name_empty", [](qint64, qint64, qint64 alpha) { return QVariantList { entry(alpha, "") }; }, false },
        ListCase { "name_not_text",
            [](qint64, qint64, qint64 alpha) { return QVariantList { entry(alpha, qint64(7)) }; }, false },
        ListCase {
            "pid_missing", [](qint64, qint64, qint64) { return QVariantList { entry({}, "Alpha Front") }; }, false },
        ListCase { "pid_as_text",
            [](qint64, qint64, qint64 alpha) { return QVariantList { entry(QString::number(alpha), "Alpha") }; },
            false },
        ListCase { "pid_as_truth_value",
            [](qint64, qint64, qint64) { return QVariantList { entry(true, "Alpha Front") }; }, false },
        ListCase { "pid_beyond_32_bits",
            [](qint64, qint64, qint64 alpha) {
                // Adding 2^32 keeps the low 32 bits equal to alpha's pid, so a truncated pid would
                // match.
                return QVariantList { entry(alpha + (qint64(1) << 32), "Alpha Front") };
            },
            false },
        ListCase { "pid_of_no_running_application",
            [](qint64, qint64, qint64) { return QVariantList { entry(qint64(4242), "Ghost") }; }, false },
        ListCase { "pid_as_whole_floating_point_number",
            [](qint64, qint64, qint64 alpha) { return QVariantList { entry(double(alpha), "Alpha Front") }; }, true },
        ListCase { "pid_as_fraction",
            [](qint64, qint64, qint64 alpha) { return QVariantList { entry(double(alpha) + 0.5, "Alpha") }; }, false },
        ListCase { "wrong_entries_are_skipped_before_a_good_one",
            [](qint64 own, qint64 dock, qint64 alpha) {
                return QVariantList { entry(QStringLiteral("x"), "A"), entry(own, "Mine"), entry(dock, "Dock"),
                    entry(alpha, ""), entry(int(alpha), "Alpha Front") };
            },
            true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PZPermissionManagerTest, ScreenRecordingCountsAsGrantedBeforeCatalina)
{
    ListedWindowServer server;
    platform::WindowServer::install(&server);
    auto& info = platform::ProcessInfo::shared();
    const auto saved = info.operatingSystemVersion();
    // With the version set to 10.14.6 the answer is true even though the scripted server has no
    // list; the real version and server are restored before the check.
    info.setOperatingSystemVersion({ 10, 14, 6 });
    const bool granted = manager().screenCaptureIsAuthorized();
    info.setOperatingSystemVersion(saved);
    platform::WindowServer::install(nullptr);
    EXPECT_TRUE(granted) << "without even a window list";
}

} // namespace

namespace {

// Another process quits through the window's step: its notification must have left before it ended.
TEST(PermissionQuitTest, TheQuitHandlersNotificationLeavesBeforeTheProcessEnds)
{
    auto& center = platform::DistributedCenter::shared();
    // Distributed notifications need a session bus, so the test skips without one.
    if (!center.isConnectedToBus())
        GTEST_SKIP() << "no session bus";
    // The name carries this process's pid, so runs at the same time do not hear each other.
    const QString name = QStringLiteral("test.permission.quit.%1").arg(::getpid());
    // The observers capture these locals by reference and are removed before any ASSERT can
    // return.
    bool hello = false;
    std::optional<platform::DistributedNotification> quit;
    const auto helloId
        = center.addObserver(name + ".hello", [&](const platform::DistributedNotification&) { hello = true; });
    const auto quitId = center.addObserver(name, [&](const platform::DistributedNotification& n) { quit = n; });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the helper build its window without a display.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    testsupport::PeerProcess peer(QStringLiteral(VELMO_TEST_HELPER_DIR "/permission-quitter"), { name }, environment);
    ASSERT_TRUE(peer.waitForLine("ready"));
    // The first arrival shows that the peer is on the bus and that this process hears it.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return hello; }));
    // The peer quits through its window's quit step, which posts the named notification before the
    // process ends.
    peer.send("quit");
    // The peer gets 5000 ms to exit, and exit code 0 shows a normal end.
    ASSERT_TRUE(peer.process.waitForFinished(5000));
    EXPECT_EQ(peer.process.exitCode(), 0);
    // The notification can still be in transit after the exit, so the bus is pumped until it
    // arrives.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return quit.has_value(); }));
    center.removeObserver(helloId);
    center.removeObserver(quitId);
    ASSERT_TRUE(quit && quit->userInfo);
    // The notification's userInfo must carry the peer's own pid.
    EXPECT_EQ(quit->userInfo->value("pid").toLongLong(), peer.pid);
}

} // namespace
