// The simulated pointer and keyboard go through the application layer's one rule: over the tool's windows to
// them, elsewhere to global monitors; outside the tool a click also acts on the scene.

#include "SceneFixture.h"

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/EventTap.h"
#include "Platform/Simulated/InputRouter.h"

using platform::Event;
using platform::EventMonitor;
using platform::EventType;

namespace {

// A view that logs the pointer events that reach it.
class Logged : public platform::View {
public:
    using View::View;
    QStringList log;
    void mouseDown(const Event&) override { log << "down"; }
    void mouseDragged(const Event&) override { log << "dragged"; }
    void mouseUp(const Event&) override { log << "up"; }
};

QString name(EventType type)
{
    switch (type) {
    case EventType::LeftMouseDown:
        return "down";
    case EventType::LeftMouseDragged:
        return "dragged";
    case EventType::LeftMouseUp:
        return "up";
    case EventType::MouseMoved:
        return "moved";
    case EventType::KeyDown:
        return "key";
    default:
        return "other";
    }
}

class InputRouterTest : public testsupport::SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The top-left corner of the screen: top-left-origin (0, 0, 100, 100).
        panel = std::make_unique<platform::Window>(QRectF(0, 800, 100, 100), platform::WindowStyle::borderless);
        panel->setReleasedWhenClosed(false);
        view = new Logged(QRectF(0, 0, 100, 100));
        panel->contentView()->addSubview(view);
        panel->orderFront();
        global = EventMonitor::addGlobalMonitorForEvents(
            platform::EventMasks::any, [this](const Event& event) { globalLog << name(event.type); });
    }
    void TearDown() override
    {
        EventMonitor::removeMonitor(global);
        panel.reset();
        SceneFixture::TearDown();
    }
    platform::sim::InputRouter& input() { return desktop->input(); }

    std::unique_ptr<platform::Window> panel;
    Logged* view = nullptr;
    EventMonitor::Ref global;
    QStringList globalLog;
};

TEST_F(InputRouterTest, PointerInsideTheToolGoesToItsWindowsAndOutsideToGlobalMonitors)
{
    QList<QPointF> local;
    auto monitor = EventMonitor::addLocalMonitorForEvents(platform::EventMasks::mouseMoved, [&](const Event& event) {
        local.append(
            event.window ? event.window->convertPointToScreen(event.locationInWindow) : event.locationInWindow);
        return std::optional<Event>(event);
    });
    input().movePointerTopLeft(QPointF(50, 50));
    input().movePointerTopLeft(QPointF(500, 500));
    EXPECT_EQ(local, QList<QPointF> { QPointF(50, 850) });
    EXPECT_EQ(globalLog, QStringList { "moved" });
    EXPECT_EQ(EventMonitor::mouseLocation(), QPointF(500, 400));
    EventMonitor::removeMonitor(monitor);
}

TEST_F(InputRouterTest, ClickOutsideReachesGlobalMonitorsAndRaisesTheWindowThere)
{
    // Alpha's back window shows at (900, 600), below its front window's reach.
    input().clickTopLeft(QPointF(900, 600));
    EXPECT_EQ(globalLog, (QStringList { "moved", "down", "up" }));
    EXPECT_TRUE(view->log.isEmpty());
    EXPECT_EQ(desktop->windowOrder().first(), alphaBack);
    EXPECT_TRUE(desktop->application(alphaPid)->active);
}

TEST_F(InputRouterTest, PressMoveAndReleaseAreADragWhereThePressWent)
{
    input().pressTopLeft(QPointF(20, 20));
    input().movePointerTopLeft(QPointF(40, 30));
    input().movePointerTopLeft(QPointF(300, 300)); // past the window's edge: still the window's drag
    input().release();
    EXPECT_EQ(view->log, (QStringList { "down", "dragged", "dragged", "up" }));
    EXPECT_EQ(globalLog, QStringList {}) << "the drag belongs to the tool";

    // A drag begun outside stays outside, also across the tool's window.
    view->log.clear();
    input().pressTopLeft(QPointF(300, 300));
    input().movePointerTopLeft(QPointF(50, 50));
    input().release();
    EXPECT_TRUE(view->log.isEmpty());
    EXPECT_EQ(globalLog, (QStringList { "moved", "down", "dragged", "up" }));
    EXPECT_FALSE(input().isButtonDown());
}

TEST_F(InputRouterTest, WindowThatIgnoresTheMouseLetsTheMonitorsThrough)
{
    panel->setIgnoresMouseEvents(true);
    input().clickTopLeft(QPointF(50, 50));
    EXPECT_TRUE(view->log.isEmpty());
    EXPECT_EQ(globalLog, (QStringList { "moved", "down", "up" }));
}

TEST_F(InputRouterTest, ReleaseOffThePressedDockItemPressesNothing)
{
    const platform::sim::SceneDockItem folder = desktop->scene().dock.items[3];
    input().pressTopLeft(folder.frame.center());
    input().movePointerTopLeft(QPointF(700, 300));
    input().release();
    EXPECT_TRUE(desktop->revealedURLs().isEmpty());
    input().clickTopLeft(folder.frame.center());
    EXPECT_EQ(desktop->revealedURLs().size(), 1);
}

TEST_F(InputRouterTest, KeysGoToTheToolOnlyWhileItIsActive)
{
    QStringList tool;
    auto monitor = EventMonitor::addLocalMonitorForEvents(
        platform::EventMasks::keyDown | platform::EventMasks::flagsChanged, [&](const Event& event) {
            tool.append(event.characters);
            return std::optional<Event>(event);
        });
    platform::Application::shared().deactivate();
    input().keyDown(12, "q", platform::Modifiers::command);
    platform::Application::shared().activate();
    input().keyDown(13, "w", platform::Modifiers::command);
    input().flagsChanged(platform::Modifiers::option);
    platform::Application::shared().deactivate();
    EXPECT_EQ(globalLog, QStringList { "key" });
    EXPECT_EQ(tool, (QStringList { "w", "" }));
    EXPECT_EQ(platform::EventTap::shared().currentModifierFlags(), platform::Modifiers::option);
    EventMonitor::removeMonitor(monitor);
}

} // namespace
