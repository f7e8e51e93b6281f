#include "PanelTest.h"

#include "App/NotificationNames.h"
#include "App/PZTool.h"
#include "Platform/Desktop/Accessibility.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

class HoverRoadTest : public PanelTest {
protected:
    int windowReads() { return desktop->callCount(QStringLiteral("AXUIElementCopyAttributeValue:AXWindows")); }
    // Two processes of one application "Twin": the first with one window, the second with two. The first's pid.
    qint64 addTwins()
    {
        const qint64 first = addApp(QStringLiteral("Twin"), windows(QStringLiteral("First "), 1));
        platform::sim::SceneApplication second;
        second.bundleIdentifier = QStringLiteral("com.example.Twin");
        second.name = QStringLiteral("Twin");
        second.windows = windows(QStringLiteral("Second "), 2);
        desktop->addApplication(second);
        return first;
    }
};

struct FrameCase {
    const char* name;
    int orientation; // the Dock's: 2 bottom, 3 left
    int separatorsBefore; // places the item
    int appsAfter;
    int windows;
    double scale;
    QRectF expected;
};

class PanelFrameTest : public PanelTest, public ::testing::WithParamInterface<FrameCase> { };

// Dock items are centred along the Dock: separators (16 points) and further items put the hovered one where
// the case wants it.
TEST_P(PanelFrameTest, PlacedAgainstTheDock)
{
    const FrameCase& c = GetParam();
    desktop->setDockOrientation(c.orientation);
    setConfig(c.scale, 0);
    addSeparators(c.separatorsBefore);
    addApp(QStringLiteral("Target"), windows(QStringLiteral("T"), c.windows));
    for (int i = 0; i < c.appsAfter; ++i)
        addApp(QStringLiteral("Other") + QString::number(i), windows(QStringLiteral("O"), 1));
    start();

    hover(QStringLiteral("Target"));
    ASSERT_TRUE(panelShown()) << c.name;
    EXPECT_EQ(panelWindow()->frame(), c.expected) << c.name;
    EXPECT_EQ(items().size(), c.windows) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Frames, PanelFrameTest,
    ::testing::Values(
        // The item at x 700, 60 x 70: centred on it.
        FrameCase { "three", 2, 5, 1, 3, 1.0, QRectF(335, 120, 790, 270) },
        // Too long for the screen: as wide as the screen allows, 10 points from its right edge.
        FrameCase { "six", 2, 5, 1, 6, 1.0, QRectF(10, 120, 1420, 270) },
        // Previews of 375: 395 thick, 385 per further window.
        FrameCase { "scaled", 2, 5, 1, 2, 1.5, QRectF(730 - 390, 120, 780, 395) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HoverRoadTest, ItemAtTheScreenEdgeKeepsTenPointsInside)
{
    // 24 items of 60 fill the Dock: the first one is at x 0.
    addApp(QStringLiteral("Target"), windows(QStringLiteral("T"), 1));
    for (int i = 0; i < 23; ++i)
        addDockItem(QStringLiteral("Absent") + QString::number(i));
    start();
    ASSERT_EQ(dockItem(QStringLiteral("Target")).x(), 0);
    hover(QStringLiteral("Target"));
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panelWindow()->frame(), QRectF(10, 120, 270, 270));
}

class LeftDockTest : public HoverRoadTest {
protected:
    double sceneDockThickness() const override { return 80; }
};

TEST_F(LeftDockTest, ColumnBesideTheDock)
{
    desktop->setDockOrientation(3);
    // Item top at y 500 (top-left y 400), 60 high.
    addSeparators(5);
    addApp(QStringLiteral("Target"), windows(QStringLiteral("T"), 2));
    addApp(QStringLiteral("Other0"), windows(QStringLiteral("O"), 1));
    addApp(QStringLiteral("Other1"), windows(QStringLiteral("P"), 1));
    start();
    ASSERT_EQ(dockItem(QStringLiteral("Target")).top(), 400);
    hover(QStringLiteral("Target"));
    ASSERT_TRUE(panelShown());
    // The Dock's thickness as measured on its window's image: 80 points, give or take the edge pixel.
    const double thickness = PZTool::dockThickness(false);
    EXPECT_NEAR(thickness, 80, 1);
    EXPECT_EQ(panelWindow()->frame(), QRectF(thickness + 10, 205, 270, 530));
}

TEST_F(HoverRoadTest, OneShowPerArrival)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    const QRectF item = dockItem(QStringLiteral("Editor"));
    const int before = windowReads();
    glide(QPointF(item.left() + 2, item.center().y()), QPointF(item.right() - 2, item.center().y()), 20, 0.02);
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(windowReads() - before, 1);
    EXPECT_EQ(items().size(), 2);
}

TEST_F(HoverRoadTest, FollowsStraightToTheNextIcon)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    const qint64 mail = addApp(QStringLiteral("Mail"), windows(QStringLiteral("M"), 3));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_EQ(items().size(), 2);
    hover(QStringLiteral("Mail"));
    ASSERT_TRUE(panelShown());
    ASSERT_TRUE(panel().runningApp());
    EXPECT_EQ(panel().runningApp()->processIdentifier(), mail);
    EXPECT_EQ(items().size(), 3);
    EXPECT_EQ(panelWindow()->frame().width(), 3 * 260 + 10);
}

TEST_F(HoverRoadTest, StaysWhileMovingIntoThePanelAndHidesAfterLeavingIt)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    const QRectF item = dockItem(QStringLiteral("Editor"));
    const QRectF frame = panelWindow()->frame();
    const QPointF inside(frame.center().x(), 900 - frame.center().y());
    glide(item.center(), inside, 10, 0.02);
    advance(1.0);
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(panel().isMouseEnter());

    moveTo(QPointF(700, 200));
    advance(0.09);
    EXPECT_TRUE(panelShown());
    advance(0.02);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(panel().isMouseEnter());
}

TEST_F(HoverRoadTest, HidesATenthOfASecondAfterLeavingTheDock)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    moveTo(QPointF(700, 300));
    advance(0.09);
    EXPECT_TRUE(panelShown());
    advance(0.011);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(manager->mouseOnDock());
    EXPECT_FALSE(manager->dockElement());
}

TEST_F(HoverRoadTest, OtherDockItemsCountAsLeavingTheDock)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    platform::sim::SceneDockItem trash;
    trash.kind = platform::sim::DockItemKind::Trash;
    trash.title = QStringLiteral("Trash");
    desktop->addDockItem(trash);
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    hover(QStringLiteral("Trash"));
    advance(0.2);
    EXPECT_FALSE(panelShown());
}

TEST_F(HoverRoadTest, ShowsAboutOneSecondAfterTheApplicationUnderThePointerLaunches)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2), false);
    start();
    hover(QStringLiteral("Editor"));
    EXPECT_FALSE(panelShown());
    desktop->input().clickTopLeft(dockItem(QStringLiteral("Editor")).center());
    loop().runUntilIdle();
    // Its windows open half a second in and one more a little later, while the panel is hidden: their events
    // ask for shows of their own, and the show a second after the launch waits on beside them.
    advance(0.7);
    const qint64 pid = desktop->applicationByBundleIdentifier(QStringLiteral("com.example.Editor"))->pid;
    desktop->openWindow(pid, window(QStringLiteral("E3")));
    loop().runUntilIdle();
    advance(0.25);
    EXPECT_FALSE(panelShown());
    advance(0.1);
    finishWorkers();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(items().size(), 3);
}

TEST_F(HoverRoadTest, RebuildsWhenAWindowIsCreatedOrDestroyed)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_EQ(items().size(), 2);

    // Opened behind the others: the main window stays, so the window's creation alone tells the panel.
    desktop->openWindowBehind(pid, window(QStringLiteral("E3")));
    loop().runUntilIdle();
    advance(0.6);
    finishWorkers();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(items().size(), 3);
    EXPECT_EQ(panelWindow()->frame().width(), 3 * 260 + 10);

    desktop->closeWindow(desktop->application(pid)->windows.first().windowNumber);
    loop().runUntilIdle();
    finishWorkers();
    EXPECT_EQ(items().size(), 2);
}

TEST_F(HoverRoadTest, HiddenPanelShowsHalfASecondAfterAWindowOpensUnderThePointer)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), {});
    start();
    hover(QStringLiteral("Editor"));
    EXPECT_FALSE(panelShown());
    // The new window becomes the main window at once: the model reports it, the show follows 0.5 s later.
    desktop->openWindow(pid, window(QStringLiteral("E1")));
    loop().runUntilIdle();
    advance(0.45);
    EXPECT_FALSE(panelShown());
    advance(0.1);
    finishWorkers();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(items().size(), 1);
}

TEST_F(HoverRoadTest, AnotherApplicationsWindowLeavesTheDelayedShowWaiting)
{
    const qint64 editor = addApp(QStringLiteral("Editor"), {});
    const qint64 mail = addApp(QStringLiteral("Mail"), windows(QStringLiteral("M"), 1));
    start();
    hover(QStringLiteral("Editor"));
    EXPECT_FALSE(panelShown());
    desktop->openWindow(editor, window(QStringLiteral("E1")));
    loop().runUntilIdle();
    advance(0.2);
    desktop->openWindow(mail, window(QStringLiteral("M2")));
    loop().runUntilIdle();
    advance(0.35);
    finishWorkers();
    ASSERT_TRUE(panelShown());
    // The Editor's one window, not the Mail's two.
    EXPECT_EQ(items().size(), 1);
    // The Mail's events, coming later, change nothing for the Editor's panel.
    advance(1.5);
    finishWorkers();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(items().size(), 1);
}

TEST_F(HoverRoadTest, SeveralWindowEventsGiveOneDelayedShow)
{
    addApp(QStringLiteral("Editor"), {});
    start();
    hover(QStringLiteral("Editor"));
    const int before = windowReads();
    manager->refreshPanel(manager->appArr().first());
    advance(0.2);
    manager->refreshPanel(manager->appArr().first());
    advance(0.2);
    manager->refreshPanel(manager->appArr().first());
    advance(1.0);
    // One show, one read of the windows (it finds none).
    EXPECT_EQ(windowReads() - before, 1);
}

TEST_F(HoverRoadTest, UntrustedMakesNoHitTests)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    desktop->setAccessibilityTrusted(false);
    start();
    desktop->resetCounters();
    hover(QStringLiteral("Editor"));
    moveTo(QPointF(700, 300));
    EXPECT_EQ(desktop->callCount(QStringLiteral("AXUIElementCopyElementAtPosition")), 0);
    EXPECT_FALSE(panelShown());
}

TEST_F(HoverRoadTest, PanelHidesWhenTrustIsRevokedWhileItShows)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    desktop->setAccessibilityTrusted(false);
    moveTo(dockItem(QStringLiteral("Editor")).center() + QPointF(1, 0));
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(manager->mouseOnDock());
}

TEST_F(HoverRoadTest, AHungHitTestGivesUpQuickly)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    desktop->injectDelay(manager->systemWideUIElementRef(), QString(), 2.0);
    hover(QStringLiteral("Editor"));
    EXPECT_EQ(desktop->blockedSeconds(), 0);
    EXPECT_FALSE(panelShown());
}

TEST_F(HoverRoadTest, NoHitTestOverTheToolsOwnWindows)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    const QRectF frame = panelWindow()->frame();
    desktop->resetCounters();
    moveTo(QPointF(frame.center().x(), 900 - frame.center().y()));
    EXPECT_EQ(desktop->callCount(QStringLiteral("AXUIElementCopyElementAtPosition")), 0);
    EXPECT_FALSE(manager->mouseOnDock());
}

TEST_F(HoverRoadTest, MovingWithinAnIconReadsNoAttributes)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    hover(QStringLiteral("Editor"));
    desktop->resetCounters();
    moveTo(dockItem(QStringLiteral("Editor")).center() + QPointF(3, 2));
    EXPECT_EQ(desktop->callCount(QStringLiteral("AXUIElementCopyElementAtPosition")), 1);
    EXPECT_EQ(desktop->callCount(QStringLiteral("AXUIElementCopyAttributeValue")), 0);
    EXPECT_TRUE(manager->mouseOnDock());
}

TEST_F(HoverRoadTest, AQuittingApplicationHidesItsPreviews)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    desktop->quitApplication(pid);
    loop().runUntilIdle();
    EXPECT_FALSE(panelShown());
    EXPECT_EQ(modelsNamed(QStringLiteral("Editor")), 0);
}

TEST_F(HoverRoadTest, ApplicationsWithoutIdentifierAreToldApartByProcess)
{
    platform::sim::SceneApplication app;
    app.name = QStringLiteral("Tool A");
    const qint64 first = desktop->addApplication(app);
    app.name = QStringLiteral("Tool B");
    desktop->addApplication(app);
    start();
    ASSERT_EQ(modelsNamed(QStringLiteral("Tool A")), 1);
    ASSERT_EQ(modelsNamed(QStringLiteral("Tool B")), 1);
    desktop->quitApplication(first);
    loop().runUntilIdle();
    EXPECT_EQ(modelsNamed(QStringLiteral("Tool A")), 0);
    EXPECT_EQ(modelsNamed(QStringLiteral("Tool B")), 1);
}

TEST_F(HoverRoadTest, WhenOneOfTwoProcessesQuitsThePanelShowsTheOneThatRuns)
{
    const qint64 first = addTwins();
    start();
    desktop->quitApplication(first);
    loop().runUntilIdle();

    ASSERT_EQ(modelsNamed(QStringLiteral("Twin")), 1);
    for (const auto& model : manager->appArr()) {
        if (model->runningApp()->localizedName() == QStringLiteral("Twin")) {
            EXPECT_FALSE(model->runningApp()->isTerminated());
        }
    }
    hover(QStringLiteral("Twin"));
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(items().size(), 2);
}

TEST_F(HoverRoadTest, WhenOneOfTwoProcessesQuitsWhileItsPanelShowsThePanelStays)
{
    const qint64 first = addTwins();
    start();
    hover(QStringLiteral("Twin"));
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(items().size(), 1);

    const int before = windowReads();
    desktop->quitApplication(first);
    loop().runUntilIdle();
    finishWorkers();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(items().size(), 2);
    advance(1.5);
    finishWorkers();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(items().size(), 2);
    // The model takes the running process and the panel is shown again once.
    EXPECT_LE(windowReads() - before, 2);
}

TEST_F(HoverRoadTest, IOSQuitHidesAtOnce)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 1));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    platform::NotificationCenter::defaultCenter().post(NotificationNames::quitIOSAppSuccess, nullptr, {});
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(manager->mouseOnDock());
    EXPECT_FALSE(manager->dockElement());
}

// Each rest of the pointer inside the panel is a hide check that finds the pointer inside: none of forty hides it.
TEST_F(HoverRoadTest, EveryHideCheckWithThePointerInsideKeepsThePanel)
{
    addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 3));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    const QRectF frame = panelWindow()->frame();
    for (int rest = 0; rest < 40; ++rest) {
        // Previews and the gaps between them, all inside the panel.
        moveTo(QPointF(frame.left() + 5 + (rest * 37) % int(frame.width() - 10), 900 - frame.center().y()));
        advance(0.15);
        ASSERT_TRUE(panelShown()) << "hidden under the pointer at rest " << rest;
    }
}

// Windows opening and closing one after another while the panel shows: after each, once the model has told it,
// the panel shows exactly the application's windows.
TEST_F(HoverRoadTest, AShownPanelFollowsEveryWindowEventOfItsApplication)
{
    const qint64 pid = addApp(QStringLiteral("Editor"), windows(QStringLiteral("E"), 2));
    start();
    hover(QStringLiteral("Editor"));
    ASSERT_TRUE(panelShown());
    auto expectTheApplicationsWindows = [&](int event) {
        QSet<quint32> shown;
        for (const auto& model : panel().dataArr())
            shown.insert(model->windowID());
        QSet<quint32> open;
        for (const auto& w : desktop->application(pid)->windows)
            open.insert(w.windowNumber);
        EXPECT_EQ(shown, open) << "after event " << event;
        EXPECT_EQ(collection().numberOfItems(0), open.size()) << "after event " << event;
    };
    for (int event = 0; event < 9; ++event) {
        if (event % 3 == 2)
            desktop->closeWindow(desktop->application(pid)->windows.first().windowNumber);
        else
            desktop->openWindowBehind(pid, window(QStringLiteral("N") + QString::number(event)));
        loop().runUntilIdle();
        advance(0.6);
        ASSERT_TRUE(panelShown());
        expectTheApplicationsWindows(event);
    }
}

// Straight from icon to icon along a Dock of applications without windows, each arrival's application then
// opening one: every one of them shows half a second later, the delayed show finding the icon it was for.
TEST_F(HoverRoadTest, EveryIconToIconArrivalKeepsItsDelayedShow)
{
    constexpr int count = 22;
    QList<qint64> pids;
    for (int i = 0; i < count; ++i)
        pids.append(addApp(QStringLiteral("Empty") + QString::number(i), {}));
    start();
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("Empty") + QString::number(i);
        hover(name);
        ASSERT_FALSE(panelShown()) << name.toStdString();
        desktop->openWindow(pids[i], window(name + QStringLiteral(" window")));
        loop().runUntilIdle();
        advance(0.6);
        ASSERT_TRUE(panelShown()) << "no delayed show for " << name.toStdString();
        ASSERT_TRUE(panel().runningApp());
        EXPECT_EQ(panel().runningApp()->processIdentifier(), pids[i]);
        // Adjacent icons: the next move goes straight from this icon to the next.
        if (i + 1 < count)
            ASSERT_EQ(dockItem(name).right(), dockItem(QStringLiteral("Empty") + QString::number(i + 1)).left());
    }
}

} // namespace
