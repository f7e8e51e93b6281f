#include "DesktopModelTest.h"
#include "WindowIdOverride.h"

#include "Platform/Desktop/AXNames.h"
#include "Platform/Desktop/AXObserver.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using Type = ApplicationNotificationType;

namespace {

class ApplicationModelTest : public DesktopModelTest {
protected:
    // The model of an application with the windows A and B, both listed, the events of its start gone.
    std::shared_ptr<ApplicationModel> twoWindowApp()
    {
        pid_ = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")), window(QStringLiteral("B")) });
        auto app = model(pid_);
        EXPECT_EQ(app->windows().size(), 2);
        loop().runUntilIdle();
        events.clear();
        return app;
    }
    qint64 pid_ = 0;
};

TEST_F(ApplicationModelTest, ListsOnlyWindowsTallerThanFortyPointsWithAWindowServerId)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), {});
    const quint32 short40 = desktop->openWindow(pid, window(QStringLiteral("forty"), 40));
    const quint32 tall41 = desktop->openWindow(pid, window(QStringLiteral("forty-one"), 41));
    const quint32 noId = desktop->openWindow(pid, window(QStringLiteral("no id"), 300));
    const quint32 unsized = desktop->openWindow(pid, window(QStringLiteral("no size"), 300));
    WindowIdOverride ids0;
    ids0.withoutWindowId(desktop->windowElement(noId));
    desktop->injectError(
        desktop->windowElement(unsized), QString::fromLatin1(platform::ax::Size), platform::AXError::NoValue);
    loop().runUntilIdle();

    auto app = model(pid);
    EXPECT_THAT(ids(*app), ElementsAre(tall41));
    Q_UNUSED(short40);
    // Without a window-server id a window model installs no observer.
    EXPECT_FALSE(ApplicationWindowModel::create(app, desktop->windowElement(noId))->observer());
    EXPECT_TRUE(ApplicationWindowModel::create(app, desktop->windowElement(tall41))->observer());

    // A second read adds nothing twice.
    app->getWindows();
    EXPECT_THAT(ids(*app), ElementsAre(tall41));
}

TEST_F(ApplicationModelTest, AddWindowRefusesUntitledShortWindowsAndDuplicates)
{
    // An application without a name, so that an untitled window's title stays empty.
    const qint64 pid = addApp(QStringLiteral("Nameless"), {});
    const quint32 short37 = desktop->openWindow(pid, window(QString(), 37));
    const quint32 short38 = desktop->openWindow(pid, window(QString(), 38));
    loop().runUntilIdle();
    desktop->runningApplication(pid)->setLocalizedName(QString());
    auto app = model(pid);
    ASSERT_TRUE(app->windows().isEmpty()); // through the filter only windows above 40 points arrive

    EXPECT_FALSE(app->addWindow(ApplicationWindowModel::create(app, desktop->windowElement(short37))));
    EXPECT_TRUE(app->addWindow(ApplicationWindowModel::create(app, desktop->windowElement(short38))));
    EXPECT_FALSE(app->addWindow(ApplicationWindowModel::create(app, desktop->windowElement(short38))));
    EXPECT_THAT(ids(*app), ElementsAre(short38));
}

TEST_F(ApplicationModelTest, KeepsAWindowNoLongerReportedAndEmptiesOnAnUnreadableList)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")), window(QStringLiteral("B")) });
    auto app = model(pid);
    const QList<quint32> both = ids(*app);
    ASSERT_EQ(both.size(), 2);

    desktop->dropWindowFromAXWindows(both[0]);
    app->getWindows();
    EXPECT_EQ(ids(*app), both);

    desktop->injectError(desktop->applicationElement(pid), QString::fromLatin1(platform::ax::Windows),
        platform::AXError::CannotComplete);
    app->getWindows();
    EXPECT_TRUE(app->windows().isEmpty());
}

TEST_F(ApplicationModelTest, ACreatedWindowJoinsHalfASecondLater)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    auto app = model(pid);
    ASSERT_EQ(app->windows().size(), 1);

    const quint32 created = desktop->openWindow(pid, window(QStringLiteral("B")));
    advance(0.45);
    EXPECT_EQ(app->windows().size(), 1);
    EXPECT_THAT(events, ElementsAre(Type::mainWindowChanged, Type::focusedWindowChanged));

    advance(0.1);
    loop().runUntilIdle();
    EXPECT_THAT(ids(*app), testing::Contains(created));
    // The new window becomes main and focused at once; its creation is reported once the list has it.
    EXPECT_THAT(events, ElementsAre(Type::mainWindowChanged, Type::focusedWindowChanged, Type::windowCreated));
}

TEST_F(ApplicationModelTest, ADestroyedWindowLeavesWithWindowRemovedTwice)
{
    auto app = twoWindowApp();
    const QList<quint32> both = ids(*app);
    ASSERT_EQ(both.size(), 2);

    desktop->closeWindow(both[0]);
    loop().runUntilIdle();
    EXPECT_THAT(ids(*app), ElementsAre(both[1]));
    // Then the window behind it becomes main and focused.
    EXPECT_THAT(events,
        ElementsAre(Type::windowRemoved, Type::windowRemoved, Type::mainWindowChanged, Type::focusedWindowChanged));
}

TEST_F(ApplicationModelTest, AWindowModelHeldElsewhereDropsItsRegistrationsWhenItsWindowGoes)
{
    auto app = twoWindowApp();
    // A preview waiting for reuse keeps the model after the application's list has let it go.
    const auto held = app->windows().first();
    ASSERT_TRUE(held->observer());
    ASSERT_GT(held->observer()->registrationCount(), 0);

    desktop->closeWindow(held->windowID());
    loop().runUntilIdle();
    EXPECT_THAT(ids(*app), testing::Not(testing::Contains(held->windowID())));
    EXPECT_EQ(held->observer()->registrationCount(), 0);
}

TEST_F(ApplicationModelTest, ARefreshReadsEachIdOnceAndMakesModelsOnlyForNewWindows)
{
    const qint64 pid = addApp(QStringLiteral("Editor"),
        { window(QStringLiteral("A")), window(QStringLiteral("B")), window(QStringLiteral("C")) });
    auto app = model(pid);
    ASSERT_EQ(app->windows().size(), 3);
    desktop->resetCounters();
    app->getWindows();
    // One read per reported window; a window already listed gets no second model, nor its observer.
    EXPECT_EQ(desktop->callCount(QStringLiteral("_AXUIElementGetWindow")), 3);
    EXPECT_EQ(desktop->callCount(QStringLiteral("AXObserverCreate")), 0);
    EXPECT_EQ(app->windows().size(), 3);

    // A new window costs one model and one observer.
    desktop->openWindow(pid, window(QStringLiteral("D")));
    loop().runUntilIdle();
    desktop->resetCounters();
    app->getWindows();
    EXPECT_EQ(desktop->callCount(QStringLiteral("_AXUIElementGetWindow")), 4);
    EXPECT_EQ(desktop->callCount(QStringLiteral("AXObserverCreate")), 1);
    EXPECT_EQ(app->windows().size(), 4);
}

TEST_F(ApplicationModelTest, RemovingAWindowNotInTheListReportsNothing)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    auto app = model(pid);
    ASSERT_EQ(app->windows().size(), 1);
    // Another model of the same window: same id, but not the listed object.
    app->removeWindow(ApplicationWindowModel::create(app, app->windows().first()->element()));
    EXPECT_EQ(app->windows().size(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ApplicationModelTest, HideAndShowAreReportedWithoutChangingTheList)
{
    auto app = twoWindowApp();
    const QList<quint32> before = ids(*app);

    desktop->hideApplication(pid_);
    loop().runUntilIdle();
    desktop->unhideApplication(pid_);
    loop().runUntilIdle();
    EXPECT_THAT(events, ElementsAre(Type::hidden, Type::shown));
    EXPECT_EQ(ids(*app), before);
}

TEST_F(ApplicationModelTest, ActivationIsReported)
{
    const qint64 first = addApp(QStringLiteral("Editor"), { window(QStringLiteral("A")) });
    const qint64 second = addApp(QStringLiteral("Viewer"), { window(QStringLiteral("B")) });
    auto app = model(first);
    desktop->activateApplication(first);
    loop().runUntilIdle();
    desktop->activateApplication(second);
    loop().runUntilIdle();
    EXPECT_THAT(events, ElementsAre(Type::activated, Type::deactivated));
}

TEST_F(ApplicationModelTest, RaisingAnotherWindowReportsTheMainAndFocusedWindowChanges)
{
    auto app = twoWindowApp();
    const QList<quint32> both = ids(*app);
    ASSERT_EQ(both.size(), 2);

    desktop->raiseWindow(both[1]);
    loop().runUntilIdle();
    EXPECT_THAT(events, ElementsAre(Type::mainWindowChanged, Type::focusedWindowChanged));
    // The main window raised again changes nothing.
    desktop->raiseWindow(both[1]);
    loop().runUntilIdle();
    EXPECT_THAT(events, ElementsAre(Type::mainWindowChanged, Type::focusedWindowChanged));
    EXPECT_EQ(ids(*app), both);
}

TEST_F(ApplicationModelTest, FinishingLaunchRereadsTheWindowsHalfASecondLaterWithoutAnEvent)
{
    platform::sim::SceneApplication launching;
    launching.bundleIdentifier = QStringLiteral("com.example.Late");
    launching.name = QStringLiteral("Late");
    launching.finishedLaunching = false;
    launching.windows = { window(QStringLiteral("First")) };
    const qint64 pid = desktop->addApplication(launching);
    loop().runUntilIdle();
    // The first read fails, as for an application still starting up.
    desktop->injectError(desktop->applicationElement(pid), QString::fromLatin1(platform::ax::Windows),
        platform::AXError::CannotComplete, 1);
    auto app = model(pid);
    ASSERT_TRUE(app->windows().isEmpty());

    desktop->finishLaunching(pid);
    advance(0.45);
    EXPECT_TRUE(app->windows().isEmpty());
    advance(0.1);
    EXPECT_EQ(app->windows().size(), 1);
    // The launched application comes to the front; the re-read itself reports nothing.
    EXPECT_THAT(events, ElementsAre(Type::activated));
}

TEST_F(ApplicationModelTest, NotificationTypeRawValues)
{
    EXPECT_EQ(applicationNotificationType(8), Type::windowRemoved);
    EXPECT_EQ(applicationNotificationType(0), Type::none);
    EXPECT_FALSE(applicationNotificationType(9).has_value());
    EXPECT_FALSE(applicationNotificationType(-1).has_value());
}

} // namespace
