// Input the desktop delivers: tracking areas, local and global monitors, presses and gestures.

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ClickGestureRecognizer.h"
#include "Platform/AppKit/EventMonitor.h"
#include "Platform/AppKit/PanGestureRecognizer.h"
#include "Platform/AppKit/PressGestureRecognizer.h"
#include "Platform/AppKit/QtInputBridge.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/Window.h"

#include "ManualClock.h"
#include "TestDesktop.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class Recorder : public ViewController {
public:
    QStringList log;
    void mouseEntered(const Event& e) override { log << "entered"; }
    void mouseExited(const Event& e) override { log << "exited"; }
    void mouseMoved(const Event& e) override { log << "moved"; }
    void mouseDown(const Event& e) override { log << "down"; }
    void mouseUp(const Event& e) override { log << "up"; }
};

Event pointer(EventType type, QPointF screen)
{
    Event event;
    event.type = type;
    event.locationInWindow = screen;
    return event;
}

class EventRoutingTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        window = std::make_unique<Window>(QRectF(100, 100, 200, 100), WindowStyle::borderless);
        window->setReleasedWhenClosed(false);
        controller.setView(new View(QRectF(20, 20, 50, 50)));
        window->contentView()->addSubview(controller.view());
        window->orderFront();
    }
    void TearDown() override
    {
        window.reset();
        ManualClockTest::TearDown();
    }
    void send(EventType type, QPointF screen) { Application::shared().sendEvent(pointer(type, screen)); }

    testsupport::TestDesktop desktop;
    std::unique_ptr<Window> window;
    Recorder controller;
};

TEST_F(EventRoutingTest, TrackingAreaReportsEnteredAndExitedToItsOwner)
{
    View* view = controller.view();
    view->addTrackingArea(TrackingArea::make(
        view->bounds(), TrackingOptions::mouseEnteredAndExited | TrackingOptions::activeAlways, &controller));
    send(EventType::MouseMoved, QPointF(110, 110)); // in the window, outside the view
    send(EventType::MouseMoved, QPointF(130, 130)); // the view spans 120..170 on screen
    send(EventType::MouseMoved, QPointF(140, 140));
    send(EventType::MouseMoved, QPointF(180, 130));
    desktop.sendGlobal(pointer(EventType::MouseMoved, QPointF(140, 140)));
    desktop.sendGlobal(pointer(EventType::MouseMoved, QPointF(500, 500))); // outside every window
    EXPECT_EQ(controller.log, QStringList({ "entered", "exited", "entered", "exited" }));
}

TEST_F(EventRoutingTest, MouseMovedOptionAndHiddenViews)
{
    View* view = controller.view();
    view->addTrackingArea(TrackingArea::make(view->bounds(),
        TrackingOptions::mouseEnteredAndExited | TrackingOptions::mouseMoved | TrackingOptions::activeAlways,
        &controller));
    send(EventType::MouseMoved, QPointF(130, 130));
    send(EventType::MouseMoved, QPointF(131, 131));
    view->setHidden(true);
    send(EventType::MouseMoved, QPointF(132, 132));
    EXPECT_EQ(controller.log, QStringList({ "entered", "moved", "exited" }));
}

TEST_F(EventRoutingTest, LocalMonitorSwallowsOrPassesEvents)
{
    int seen = 0;
    auto swallow = EventMonitor::addLocalMonitorForEvents(EventMasks::leftMouseDown, [&](const Event& e) {
        ++seen;
        return std::optional<Event>();
    });
    send(EventType::LeftMouseDown, QPointF(130, 130));
    send(EventType::LeftMouseUp, QPointF(130, 130));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(controller.log, QStringList({ "up" }));

    EventMonitor::removeMonitor(swallow);
    auto pass = EventMonitor::addLocalMonitorForEvents(EventMasks::any, [&](const Event& e) {
        ++seen;
        EXPECT_EQ(e.window, window.get());
        EXPECT_EQ(e.locationInWindow, QPointF(30, 30));
        return std::optional<Event>(e);
    });
    send(EventType::LeftMouseDown, QPointF(130, 130));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(controller.log, QStringList({ "up", "down" }));
}

TEST_F(EventRoutingTest, GlobalMonitorsHearOnlyTheirMask)
{
    QList<QPointF> moves;
    auto monitor = EventMonitor::addGlobalMonitorForEvents(
        EventMasks::mouseMoved, [&](const Event& e) { moves << e.locationInWindow; });
    desktop.sendGlobal(pointer(EventType::MouseMoved, QPointF(5, 6)));
    desktop.sendGlobal(pointer(EventType::LeftMouseDown, QPointF(5, 6)));
    send(EventType::MouseMoved, QPointF(130, 130)); // inside: local only
    EventMonitor::removeMonitor(monitor);
    desktop.sendGlobal(pointer(EventType::MouseMoved, QPointF(7, 8)));
    EXPECT_EQ(moves, QList<QPointF> { QPointF(5, 6) });
}

TEST_F(EventRoutingTest, DesktopInputSplitsBetweenWindowsAndGlobalMonitors)
{
    int global = 0;
    auto monitor = EventMonitor::addGlobalMonitorForEvents(EventMasks::leftMouseDown, [&](const Event&) { ++global; });
    Application::shared().routeDesktopEvent(pointer(EventType::LeftMouseDown, QPointF(130, 130)));
    Application::shared().routeDesktopEvent(pointer(EventType::LeftMouseUp, QPointF(900, 800))); // the press's window
    Application::shared().routeDesktopEvent(pointer(EventType::LeftMouseDown, QPointF(900, 800)));
    EXPECT_EQ(controller.log, QStringList({ "down", "up" }));
    EXPECT_EQ(global, 1);
    EXPECT_EQ(EventMonitor::mouseLocation(), QPointF(900, 800));
    window->setAlphaValue(0); // a window faded out lets clicks through
    Application::shared().routeDesktopEvent(pointer(EventType::LeftMouseDown, QPointF(130, 130)));
    EXPECT_EQ(global, 2);
    EventMonitor::removeMonitor(monitor);
}

TEST_F(EventRoutingTest, GesturesOnTheViewUnderThePointer)
{
    View* view = controller.view();
    int clicks = 0;
    auto* click = new ClickGestureRecognizer();
    click->setHandler([&](GestureRecognizer&) { ++clicks; });
    view->addGestureRecognizer(click);
    QList<QPointF> pans;
    auto* pan = new PanGestureRecognizer();
    pan->setHandler([&](GestureRecognizer& r) { pans << static_cast<PanGestureRecognizer&>(r).translation(view); });
    view->addGestureRecognizer(pan);
    int presses = 0;
    auto* press = new PressGestureRecognizer();
    press->setHandler([&](GestureRecognizer& r) { presses += r.state() == GestureRecognizer::State::Began; });
    view->addGestureRecognizer(press);

    send(EventType::LeftMouseDown, QPointF(130, 130));
    send(EventType::LeftMouseUp, QPointF(131, 130));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(pans.isEmpty());

    send(EventType::LeftMouseDown, QPointF(130, 130));
    send(EventType::LeftMouseDragged, QPointF(140, 135));
    send(EventType::LeftMouseUp, QPointF(140, 135));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pans, QList<QPointF>({ QPointF(10, 5), QPointF(10, 5) }));

    send(EventType::LeftMouseDown, QPointF(130, 130));
    advance(0.4);
    EXPECT_EQ(presses, 0);
    advance(0.2);
    EXPECT_EQ(presses, 1);
    send(EventType::LeftMouseUp, QPointF(130, 130));
}

TEST_F(EventRoutingTest, QtInputOnAViewTakesThePlatformPath)
{
    QtInputBridge::install();
    View* view = controller.view();
    // Screen (130, 130) is Qt's (130, 770) below a 900-point primary screen.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(130, 770), Qt::LeftButton, Qt::LeftButton,
        Qt::ShiftModifier);
    QCoreApplication::sendEvent(view, &press);
    EXPECT_EQ(controller.log, QStringList({ "down" }));
    EXPECT_EQ(QtInputBridge::keyCode(Qt::Key_Q), 12);
    EXPECT_EQ(QtInputBridge::modifierFlags(Qt::ShiftModifier | Qt::AltModifier), Modifiers::shift | Modifiers::option);
}

TEST_F(EventRoutingTest, MovableByBackgroundDragsTheWindow)
{
    window->setMovableByWindowBackground(true);
    send(EventType::LeftMouseDown, QPointF(250, 150)); // on the bare content view
    send(EventType::LeftMouseDragged, QPointF(260, 140));
    send(EventType::LeftMouseDragged, QPointF(270, 130));
    send(EventType::LeftMouseUp, QPointF(270, 130));
    EXPECT_EQ(window->frame(), QRectF(120, 80, 200, 100));
    window->setMovable(false);
    send(EventType::LeftMouseDown, QPointF(250, 150));
    send(EventType::LeftMouseDragged, QPointF(260, 140));
    EXPECT_EQ(window->frame(), QRectF(120, 80, 200, 100));
}

TEST_F(EventRoutingTest, ActivatingClickReachesOnlyViewsThatAcceptFirstMouse)
{
    struct Clicks : View {
        bool first = false;
        int downs = 0;
        int ups = 0;
        using View::View;
        bool acceptsFirstMouse(const Event&) override { return first; }
        void mouseDown(const Event&) override { ++downs; }
        void mouseUp(const Event&) override { ++ups; }
    };
    Window titled(QRectF(500, 500, 100, 100), WindowStyle::titled);
    titled.setReleasedWhenClosed(false);
    auto* view = new Clicks(QRectF(0, 0, 100, 100));
    titled.contentView()->addSubview(view);
    titled.orderFront();
    send(EventType::LeftMouseDown, QPointF(550, 550));
    send(EventType::LeftMouseUp, QPointF(550, 550));
    EXPECT_TRUE(titled.isKeyWindow());
    EXPECT_EQ(view->downs + view->ups, 0);
    send(EventType::LeftMouseDown, QPointF(550, 550));
    send(EventType::LeftMouseUp, QPointF(550, 550));
    EXPECT_EQ(view->downs, 1);
    EXPECT_EQ(view->ups, 1);
    titled.orderOut();
}

TEST_F(EventRoutingTest, BecomingActiveMakesTheFrontmostWindowThatCanBeKeyKeySoItsFirstClickActs)
{
    struct Clicks : View {
        int downs = 0;
        using View::View;
        void mouseDown(const Event&) override { ++downs; }
    };
    const auto titled = [](const QRectF& frame) {
        auto made = std::make_unique<Window>(frame, WindowStyle::titled);
        made->setReleasedWhenClosed(false);
        return made;
    };
    auto back = titled(QRectF(500, 500, 100, 100));
    auto front = titled(QRectF(500, 500, 100, 100));
    auto* behind = new Clicks(QRectF(0, 0, 100, 100));
    auto* clicked = new Clicks(QRectF(0, 0, 100, 100));
    back->contentView()->addSubview(behind);
    front->contentView()->addSubview(clicked);
    Application::shared().deactivate();
    back->orderFront();
    front->orderFront();
    window->setFrame(QRectF(500, 500, 20, 20), false);
    window->orderFront(); // in front, but a borderless window cannot be key
    Application::shared().activate(true);
    Application::shared().routeDesktopEvent(pointer(EventType::LeftMouseDown, QPointF(580, 580)));
    Application::shared().routeDesktopEvent(pointer(EventType::LeftMouseUp, QPointF(580, 580)));
    EXPECT_EQ(clicked->downs, 1);
    EXPECT_EQ(behind->downs, 0);
    Application::shared().deactivate(); // keys go to global monitors again, as other tests expect
}

class ActionTarget : public View {
    Q_OBJECT
public:
    using View::View;
    int performed = 0;
    bool acceptsFirstResponder() override { return true; }
    Q_INVOKABLE void copyText(QObject* sender) { ++performed; }
    QList<GestureRecognizer*> clicks;
    Q_INVOKABLE void clickHandler(platform::ClickGestureRecognizer* sender) { clicks << sender; }
};

TEST_F(EventRoutingTest, RecogniserSendsItsActionToItsTargetByName)
{
    auto* target = new ActionTarget(QRectF(0, 0, 50, 50));
    window->contentView()->addSubview(target);
    class Refusing : public GestureRecognizerDelegate {
    public:
        bool allow = false;
        bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return allow; }
    } delegate;
    auto* click = new ClickGestureRecognizer(target, "clickHandler:");
    click->setDelegate(&delegate);
    target->addGestureRecognizer(click);
    send(EventType::LeftMouseDown, QPointF(110, 110));
    send(EventType::LeftMouseUp, QPointF(110, 110));
    EXPECT_TRUE(target->clicks.isEmpty());
    delegate.allow = true;
    send(EventType::LeftMouseDown, QPointF(110, 110));
    send(EventType::LeftMouseUp, QPointF(110, 110));
    EXPECT_EQ(target->clicks, QList<GestureRecognizer*> { click });
}

TEST_F(EventRoutingTest, ActionWithoutTargetGoesUpTheChainFromTheFirstResponder)
{
    Window key(QRectF(0, 0, 100, 100), WindowStyle::titled);
    key.setReleasedWhenClosed(false);
    auto* holder = new ActionTarget(QRectF(0, 0, 50, 50));
    key.contentView()->addSubview(holder);
    auto* leaf = new View(QRectF(0, 0, 10, 10));
    holder->addSubview(leaf);
    key.makeKeyAndOrderFront();
    EXPECT_FALSE(Application::shared().sendAction("copyText:", nullptr, nullptr));
    EXPECT_TRUE(key.makeFirstResponder(holder));
    EXPECT_TRUE(Application::shared().sendAction("copyText:", nullptr, nullptr));
    EXPECT_EQ(holder->performed, 1);
    EXPECT_TRUE(leaf->tryToPerform("copyText", nullptr));
    EXPECT_EQ(holder->performed, 2);
    EXPECT_FALSE(Application::shared().sendAction("pasteText:", nullptr, nullptr));
    key.orderOut();
}

// Where a recognizer goes once a view gives it up: nowhere, to another view, or back, before the next turn.
enum class GivenUp { Nowhere, ToAnotherView, PutBack, TakenStraightByAnotherView };

struct GivenUpCase {
    const char* name;
    GivenUp then;
};

void PrintTo(const GivenUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class RecognizerGivenUpTest : public EventRoutingTest, public ::testing::WithParamInterface<GivenUpCase> {
protected:
    // A whole turn of the main loop, Qt's deferred deletions included.
    static void turn()
    {
        loop().runUntilIdle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_P(RecognizerGivenUpTest, ItGoesUnlessAViewTookItIn)
{
    const GivenUp then = GetParam().then;
    View* first = controller.view();
    auto* second = new View(QRectF(100, 20, 50, 50));
    window->contentView()->addSubview(second);
    int clicks = 0;
    QPointer<ClickGestureRecognizer> click = new ClickGestureRecognizer();
    click->setHandler([&](GestureRecognizer&) { ++clicks; });
    first->addGestureRecognizer(click);

    if (then != GivenUp::TakenStraightByAnotherView)
        first->removeGestureRecognizer(click);
    if (then == GivenUp::ToAnotherView || then == GivenUp::TakenStraightByAnotherView)
        second->addGestureRecognizer(click);
    if (then == GivenUp::PutBack) {
        first->addGestureRecognizer(click);
        first->addGestureRecognizer(click); // once is enough
    }
    turn();
    if (then == GivenUp::Nowhere) {
        EXPECT_FALSE(click) << "nothing took it in";
        EXPECT_TRUE(first->gestureRecognizers().isEmpty());
        return;
    }
    ASSERT_TRUE(click) << "left to the view that took it in";
    View* holder = then == GivenUp::PutBack ? first : second;
    View* other = holder == first ? second : first;
    EXPECT_EQ(holder->gestureRecognizers(), QList<GestureRecognizer*> { click });
    EXPECT_TRUE(other->gestureRecognizers().isEmpty());
    EXPECT_EQ(click->view(), holder);
    other->removeGestureRecognizer(click); // not the other's to give up
    turn();
    ASSERT_TRUE(click);

    const auto clickOn = [&](View* view) {
        const QPointF at = window->convertPointToScreen(view->convertTo(QPointF(10, 10), nullptr));
        send(EventType::LeftMouseDown, at);
        send(EventType::LeftMouseUp, at);
    };
    clickOn(other);
    EXPECT_EQ(clicks, 0);
    clickOn(holder);
    EXPECT_EQ(clicks, 1);

    if (holder == second) {
        delete second;
        EXPECT_FALSE(click) << "it goes with the view that holds it";
    }
}

INSTANTIATE_TEST_SUITE_P(Recognizers, RecognizerGivenUpTest,
    ::testing::Values(GivenUpCase { "nowhere", GivenUp::Nowhere },
        GivenUpCase { "toAnotherView", GivenUp::ToAnotherView }, GivenUpCase { "putBack", GivenUp::PutBack },
        GivenUpCase { "takenStraightByAnotherView", GivenUp::TakenStraightByAnotherView }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "EventRoutingTest.moc"
