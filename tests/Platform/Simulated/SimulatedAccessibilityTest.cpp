/*
 * Exercises the simulated accessibility interface through the fixture's ax() calls. The tests
 * cover hit tests in z-order, the dock's element tree and bundle URLs, observers, button and menu
 * actions, and attribute writes, plus injected errors, delays and per-element messaging timeouts.
 * Points passed to hit tests are top-left screen coordinates, while platform::Window frames are
 * bottom-up. Observer notifications reach the callback only when advance turns the run loop, and
 * only if they are still registered at that moment.
 */
#include "SceneFixture.h"

#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Simulated/InputRouter.h"

#include <QSizeF>
#include <QUrl>

using platform::AXError;
using platform::AXObserver;
using platform::AXObserverRef;
using platform::AXUIElement;
namespace ax = platform::ax;

namespace {

class SimulatedAccessibilityTest : public testsupport::SceneFixture {
protected:
    // Hit-tests through the system-wide element and passes the call's result back through error
    // when one is given.
    AXUIElement elementAt(const QPointF& point, AXError* error = nullptr)
    {
        AXUIElement found;
        const AXError result
            = ax().copyElementAtPosition(ax().createSystemWide(), float(point.x()), float(point.y()), &found);
        if (error) {
            *error = result;
        }
        return found;
    }
};

TEST_F(SimulatedAccessibilityTest, ElementAtPointFollowsZOrder)
{
    // One of the tool's own windows, over Alpha's front window: (150, 150) to (350, 250) from the top left.
    platform::Window panel(QRectF(), platform::WindowStyle::borderless);
    // The frame is bottom-up: y 650 with height 100 covers 150 to 250 from the top.
    panel.setFrame(QRectF(150, 900 - 250, 200, 100), false);
    // Level 25 puts the panel above Alpha's windows at the point (200, 200).
    panel.setLevel(25);
    panel.setTitle(QStringLiteral("Panel"));
    panel.orderFront();

    const QRectF alphaItem = desktop->scene().dock.items[0].frame;
    // Each case gives the process, role and subrole expected at a point; the tool's own panel
    // answers with the own pid as a system dialog, and (1400, 40) is answered by the dock's
    // process as a scroll area with no subrole.
    struct Case {
        QPointF point;
        qint64 pid;
        QString role;
        QString subrole;
    } cases[] = {
        { alphaItem.center(), desktop->dockPid(), "AXDockItem", "AXApplicationDockItem" },
        { QPointF(120, 450), alphaPid, "AXWindow", "AXStandardWindow" },
        { QPointF(200, 200), desktop->ownPid(), "AXWindow", "AXSystemDialog" },
        { QPointF(1400, 40), desktop->dockPid(), "AXScrollArea", "" },
    };
    for (const Case& c : cases) {
        // Starts at Failure, so a call that leaves error untouched fails the assertion.
        AXError error = AXError::Failure;
        const AXUIElement element = elementAt(c.point, &error);
        ASSERT_EQ(error, AXError::Success) << c.role.toStdString();
        qint64 pid = 0;
        ax().getPid(element, &pid);
        EXPECT_EQ(pid, c.pid) << c.role.toStdString();
        EXPECT_EQ(attribute(element, ax::Role).toString(), c.role);
        EXPECT_EQ(attribute(element, ax::Subrole).toString(), c.subrole);
    }
    quint32 panelNumber = 0;
    // The panel's number from its element matches the window's own windowNumber.
    EXPECT_EQ(ax().getWindow(elementAt(QPointF(200, 200)), &panelNumber), AXError::Success);
    EXPECT_EQ(panelNumber, quint32(panel.windowNumber()));
    EXPECT_EQ(attribute(elementAt(QPointF(200, 200)), ax::Title).toString(), "Panel");
    // The window under the pointer is Alpha's front one, by its window-server id.
    quint32 id = 0;
    EXPECT_EQ(ax().getWindow(elementAt(QPointF(120, 450)), &id), AXError::Success);
    EXPECT_EQ(id, alphaFront);
    // The back window shows where the front one does not cover it.
    ax().getWindow(elementAt(QPointF(800, 600)), &id);
    EXPECT_EQ(id, alphaBack);
}

TEST_F(SimulatedAccessibilityTest, DockItemsCarryTitleUrlAndFrameOfTheirBundles)
{
    // The dock application has one child, a list whose five children are the dock items in order.
    const AXUIElement dockApp = ax().createApplication(desktop->dockPid());
    const QVariantList lists = attribute(dockApp, ax::Children).toList();
    ASSERT_EQ(lists.size(), 1);
    const AXUIElement list = lists[0].value<AXUIElement>();
    EXPECT_EQ(attribute(list, ax::Role).toString(), "AXList");
    const QVariantList items = attribute(list, ax::Children).toList();
    ASSERT_EQ(items.size(), 5);

    // Two applications, then a separator, a folder and the trash.
    const QStringList subroles { "AXApplicationDockItem", "AXApplicationDockItem", "AXSeparatorDockItem",
        "AXFolderDockItem", "AXTrashDockItem" };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(attribute(items[i].value<AXUIElement>(), ax::Subrole).toString(), subroles[i]);
    }
    const AXUIElement alphaItem = items[0].value<AXUIElement>();
    EXPECT_EQ(attribute(alphaItem, ax::Title).toString(), "Alpha");
    EXPECT_EQ(attribute(alphaItem, ax::Position).toPointF(), desktop->scene().dock.items[0].frame.topLeft());
    EXPECT_EQ(attribute(alphaItem, ax::Size).toSizeF(), QSizeF(64, 70));

    // The URL points to a local bundle folder whose Info.plist names Alpha's identifier.
    const QUrl alphaUrl = attribute(alphaItem, ax::URL).toUrl();
    ASSERT_TRUE(alphaUrl.isLocalFile());
    EXPECT_EQ(
        platform::PropertyList::read(alphaUrl.path() + "/Contents/Info.plist").toMap().value("CFBundleIdentifier"),
        "com.example.alpha");
    // The iOS application's item keeps its real folder, with the wrapper's metadata.
    const QUrl tideUrl = attribute(items[1].value<AXUIElement>(), ax::URL).toUrl();
    EXPECT_FALSE(tideUrl.toString().startsWith("file:///private"));
    EXPECT_EQ(platform::PropertyList::read(tideUrl.path() + "/Wrapper/iTunesMetadata.plist")
                  .toMap()
                  .value("softwareVersionBundleId"),
        "com.example.tide");
    // ...while the running application reports its bundle under /private, as on the platform.
    EXPECT_TRUE(desktop->runningApplication(tidePid)->bundleURL()->toString().startsWith("file:///private"));
}

TEST_F(SimulatedAccessibilityTest, ObserverHearsWindowCreatedLaterAndNothingAfterRemoval)
{
    QStringList heard;
    QList<AXUIElement> subjects;
    // Its address is passed as refcon and must come back unchanged in each callback.
    int reference = 42;
    AXObserverRef observer;
    ASSERT_EQ(ax().observerCreate(
                  alphaPid,
                  [&](AXObserver&, const AXUIElement& element, const QString& name, void* refcon) {
                      heard.append(name);
                      subjects.append(element);
                      EXPECT_EQ(refcon, &reference);
                  },
                  &observer),
        AXError::Success);
    const AXUIElement app = ax().createApplication(alphaPid);
    ASSERT_EQ(ax().observerAddNotification(observer, app, ax::WindowCreated, &reference), AXError::Success);
    // A second registration of the same notification on the same element is refused.
    EXPECT_EQ(ax().observerAddNotification(observer, app, ax::WindowCreated, &reference),
        AXError::NotificationAlreadyRegistered);
    // The observer belongs to Alpha's process, so an element of Tide is an illegal argument.
    EXPECT_EQ(ax().observerAddNotification(observer, ax().createApplication(tidePid), ax::WindowCreated, nullptr),
        AXError::IllegalArgument);
    observer->scheduleOnMainRunLoop();

    const platform::sim::SceneWindow window = makeWindow("New", QRectF(50, 50, 300, 200));
    const quint32 number = desktop->openWindow(alphaPid, window);
    EXPECT_TRUE(heard.isEmpty()) << "delivered inside the call";
    // Turning the loop with no time passing delivers the queued notification.
    advance(0);
    ASSERT_EQ(heard, QStringList { "AXWindowCreated" });
    quint32 id = 0;
    // The element passed to the callback is the new window: its number equals the one openWindow
    // returned.
    ax().getWindow(subjects[0], &id);
    EXPECT_EQ(id, number);

    // Removed before the loop turns: nothing arrives.
    desktop->openWindow(alphaPid, window);
    EXPECT_EQ(ax().observerRemoveNotification(observer, app, ax::WindowCreated), AXError::Success);
    advance(1);
    // Still only the first notification.
    EXPECT_EQ(heard.size(), 1);
}

TEST_F(SimulatedAccessibilityTest, DestroyedWindowReportsItselfThenAnswersInvalidElement)
{
    const AXUIElement window = desktop->windowElement(alphaBack);
    QStringList heard;
    AXObserverRef observer;
    ax().observerCreate(
        alphaPid, [&](AXObserver&, const AXUIElement&, const QString& name, void*) { heard.append(name); }, &observer);
    // Registered on the window itself, not on its application.
    ax().observerAddNotification(observer, window, ax::UIElementDestroyed, nullptr);
    observer->scheduleOnMainRunLoop();

    // Pressing the close button destroys the window.
    const AXUIElement close = attribute(window, ax::CloseButton).value<AXUIElement>();
    ASSERT_EQ(ax().performAction(close, ax::Press), AXError::Success);
    advance(0);
    EXPECT_EQ(heard, QStringList { "AXUIElementDestroyed" });
    // Starts at Success, so only the stale element can set the error.
    AXError error = AXError::Success;
    attribute(window, ax::Title, &error);
    EXPECT_EQ(error, AXError::InvalidUIElement);
    // The error's integer value is pinned as well.
    EXPECT_EQ(platform::toInt(error), -25202);
}

TEST_F(SimulatedAccessibilityTest, MenuShortcutsActAndDisabledItemsDoNot)
{
    const AXUIElement app = ax().createApplication(alphaPid);
    const AXUIElement menuBar = attribute(app, ax::MenuBar).value<AXUIElement>();
    QMap<QString, AXUIElement> byShortcut;
    // Walks the bar items, their menus and the menu items, keying each item by command character
    // plus modifier number; items without a command character answer with an error and are left
    // out.
    for (const QVariant& barItem : attribute(menuBar, ax::Children).toList()) {
        for (const QVariant& menu : attribute(barItem.value<AXUIElement>(), ax::Children).toList()) {
            for (const QVariant& item : attribute(menu.value<AXUIElement>(), ax::Children).toList()) {
                const AXUIElement element = item.value<AXUIElement>();
                AXError error = AXError::Success;
                const QString character = attribute(element, ax::MenuItemCmdChar, &error).toString();
                if (error == AXError::Success) {
                    byShortcut.insert(
                        character + QString::number(attribute(element, ax::MenuItemCmdModifiers).toLongLong()),
                        element);
                }
            }
        }
    }
    ASSERT_TRUE(byShortcut.contains("W0") && byShortcut.contains("Q0") && byShortcut.contains("F4"));
    // S0 is disabled: it reads as not enabled, and pressing it cannot complete.
    EXPECT_FALSE(attribute(byShortcut["S0"], ax::Enabled).toBool());
    EXPECT_EQ(ax().performAction(byShortcut["S0"], ax::Press), AXError::CannotComplete);

    // W0 closes Alpha's front window and leaves the back one.
    EXPECT_EQ(ax().performAction(byShortcut["W0"], ax::Press), AXError::Success);
    EXPECT_EQ(desktop->window(alphaFront), nullptr);
    EXPECT_NE(desktop->window(alphaBack), nullptr);

    // Q0 quits Alpha, after which its Windows attribute answers with an error.
    ax().performAction(byShortcut["Q0"], ax::Press);
    EXPECT_FALSE(desktop->application(alphaPid)->running);
    AXError error = AXError::Success;
    attribute(app, ax::Windows, &error);
    EXPECT_NE(error, AXError::Success);
}

TEST_F(SimulatedAccessibilityTest, AWindowDroppedFromAXWindowsStillExists)
{
    // Removes the back window from the application's Windows list only; the window keeps its
    // element, its title and its place on screen.
    desktop->dropWindowFromAXWindows(alphaBack);
    const QVariantList windows = attribute(ax().createApplication(alphaPid), ax::Windows).toList();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].value<AXUIElement>(), desktop->windowElement(alphaFront));
    EXPECT_EQ(attribute(desktop->windowElement(alphaBack), ax::Title).toString(), "Alpha Back");
    EXPECT_TRUE(desktop->isWindowOnScreen(alphaBack));
}

TEST_F(SimulatedAccessibilityTest, WritingMinimizedAndFullScreenChangesTheWindow)
{
    const AXUIElement window = desktop->windowElement(alphaFront);
    // Minimizing takes the window off screen; full screen then sizes it to the 1440 by 900 screen.
    EXPECT_EQ(ax().setAttributeValue(window, ax::Minimized, true), AXError::Success);
    EXPECT_TRUE(desktop->window(alphaFront)->minimized);
    EXPECT_FALSE(desktop->isWindowOnScreen(alphaFront));
    EXPECT_EQ(ax().setAttributeValue(window, ax::FullScreen, true), AXError::Success);
    EXPECT_EQ(attribute(window, ax::Size).toSizeF(), QSizeF(1440, 900));
    // A non-boolean value is an illegal argument, and Title cannot be written at all.
    EXPECT_EQ(ax().setAttributeValue(window, ax::Minimized, QStringLiteral("yes")), AXError::IllegalArgument);
    EXPECT_EQ(ax().setAttributeValue(window, ax::Title, QStringLiteral("x")), AXError::AttributeUnsupported);
}

TEST_F(SimulatedAccessibilityTest, InjectedErrorsAndUntrustedProcessReachTheCaller)
{
    const AXUIElement window = desktop->windowElement(alphaFront);
    // One failure on this window's Title, after which the injection is used up.
    desktop->injectError(window, ax::Title, AXError::CannotComplete, 1);
    AXError error = AXError::Success;
    attribute(window, ax::Title, &error);
    EXPECT_EQ(error, AXError::CannotComplete);
    // Other attributes are unaffected by the injection.
    attribute(window, ax::Size, &error);
    EXPECT_EQ(error, AXError::Success);
    EXPECT_EQ(attribute(window, ax::Title, &error).toString(), "Alpha Front"); // used up

    // Every hit test fails with the injected error.
    desktop->injectHitTestError(AXError::Failure);
    AXUIElement found;
    EXPECT_EQ(ax().copyElementAtPosition(ax().createSystemWide(), 10, 10, &found), AXError::Failure);

    desktop->injectDelay(window, ax::Position, 10); // beyond the six-second messaging timeout
    attribute(window, ax::Position, &error);
    EXPECT_EQ(error, AXError::CannotComplete);
    // Removes the delay and any other injections before the trust check.
    desktop->clearInjections();

    desktop->setAccessibilityTrusted(false);
    EXPECT_FALSE(ax().isProcessTrusted());
    attribute(window, ax::Title, &error);
    EXPECT_EQ(error, AXError::APIDisabled);
    // Three Title reads were made on this window, failed ones included.
    EXPECT_EQ(desktop->callCount("AXUIElementCopyAttributeValue:AXTitle"), 3);
}

TEST_F(SimulatedAccessibilityTest, MessagingTimeoutBelongsToEachElementWithTheSystemWideOneAsDefault)
{
    const AXUIElement systemWide = ax().createSystemWide();
    const AXUIElement app = ax().createApplication(alphaPid);
    const AXUIElement window = desktop->windowElement(alphaFront);
    // An empty element and attribute apply the delay to every call.
    desktop->injectDelay({}, {}, 3); // every call takes three seconds
    const auto answer = [&](const AXUIElement& element) {
        AXError error = AXError::Success;
        attribute(element, ax::Role, &error);
        return error;
    };
    EXPECT_EQ(answer(window), AXError::Success); // within the six seconds of the default

    // Each step sets one element's timeout, then lists what the system-wide, application and
    // window elements answer under the 3-second delay.
    const struct {
        AXUIElement element;
        float seconds;
        AXError system, application, window;
    } steps[] = {
        { app, 1, AXError::Success, AXError::CannotComplete, AXError::Success },
        { systemWide, 2, AXError::CannotComplete, AXError::CannotComplete, AXError::CannotComplete },
        // An application's own value leaves the system-wide one as it was.
        { app, 10, AXError::CannotComplete, AXError::Success, AXError::CannotComplete },
        { window, 5, AXError::CannotComplete, AXError::Success, AXError::Success },
        { systemWide, 0, AXError::Success, AXError::Success, AXError::Success }, // 0: back to the default
    };
    // Traced: the application's 1 s fails it while the window keeps the 6 s default; the
    // system-wide 2 s then also governs the window, which has no value of its own; the
    // application's 10 s lets only the application pass; the window's own 5 s lets the window
    // pass; 0 restores 6 s on the system-wide element.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.element.debugDescription().toStdString() + " " + std::to_string(step.seconds));
        EXPECT_EQ(ax().setMessagingTimeout(step.element, step.seconds), AXError::Success);
        EXPECT_EQ(answer(systemWide), step.system);
        EXPECT_EQ(answer(app), step.application);
        EXPECT_EQ(answer(window), step.window);
    }
    // Negative seconds and a default-constructed element are both refused.
    EXPECT_EQ(ax().setMessagingTimeout(window, -1), AXError::IllegalArgument);
    EXPECT_EQ(ax().setMessagingTimeout(AXUIElement(), 1), AXError::IllegalArgument);
    desktop->clearInjections();
}

TEST_F(SimulatedAccessibilityTest, ApplicationEventsFollowActivationAndHiding)
{
    QStringList heard;
    AXObserverRef observer;
    ax().observerCreate(
        alphaPid, [&](AXObserver&, const AXUIElement&, const QString& name, void*) { heard.append(name); }, &observer);
    const AXUIElement app = ax().createApplication(alphaPid);
    for (const char* name : { ax::ApplicationActivated, ax::ApplicationDeactivated, ax::ApplicationHidden,
             ax::ApplicationShown, ax::MainWindowChanged }) {
        ax().observerAddNotification(observer, app, name, nullptr);
    }
    observer->scheduleOnMainRunLoop();
    // Each call gives one notification in call order: activating Tide deactivates Alpha, and
    // raising Alpha's back window changes its main window.
    desktop->activateApplication(alphaPid);
    desktop->activateApplication(tidePid);
    desktop->hideApplication(alphaPid);
    desktop->unhideApplication(alphaPid);
    desktop->raiseWindow(alphaBack);
    advance(0);
    EXPECT_EQ(heard,
        (QStringList { "AXApplicationActivated", "AXApplicationDeactivated", "AXApplicationHidden",
            "AXApplicationShown", "AXMainWindowChanged" }));
}

TEST_F(SimulatedAccessibilityTest, ClickingTheDockItemOfAStoppedApplicationLaunchesIt)
{
    platform::sim::SceneApplication sketch = makeApplication("com.example.sketch", "Sketch");
    sketch.running = false;
    sketch.windowsOnLaunch = { makeWindow("Untitled", QRectF(300, 200, 500, 400)) };
    desktop->addApplication(sketch);
    // Appends a dock item for Sketch, whose title comes from the application.
    desktop->addDockItem({ 0, platform::sim::DockItemKind::Application, {}, sketch.bundleIdentifier, {}, {} });
    const platform::sim::SceneDockItem item = desktop->scene().dock.items.last();
    EXPECT_EQ(attribute(desktop->dockItemElement(int(desktop->scene().dock.items.size()) - 1), ax::Title).toString(),
        "Sketch");

    // The click launches Sketch at once as running, but it finishes launching and opens its window
    // only after half a second.
    desktop->input().clickTopLeft(item.frame.center());
    const platform::sim::SceneApplication* launched = desktop->applicationByBundleIdentifier(sketch.bundleIdentifier);
    ASSERT_TRUE(launched->running);
    EXPECT_FALSE(desktop->runningApplication(launched->pid)->isFinishedLaunching());
    EXPECT_TRUE(launched->windows.isEmpty());
    advance(0.5);
    EXPECT_TRUE(desktop->runningApplication(launched->pid)->isFinishedLaunching());
    ASSERT_EQ(launched->windows.size(), 1);
    EXPECT_TRUE(launched->active);
}

} // namespace
