// View and window controllers, the responder chain through them, and the application object.

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ApplicationDelegate.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/ViewController.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/AppKit/WindowDelegate.h"
#include "Platform/Desktop/DesktopEnvironment.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include "ManualClock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class ControllerTest : public testsupport::ManualClockTest { };

struct Logged : ViewController {
    QStringList* log;
    explicit Logged(QStringList* l)
        : log(l)
    {
    }
    void loadView() override
    {
        *log << "loadView";
        setView(new View(QRectF(0, 0, 270, 270)));
    }
    void viewDidLoad() override { *log << "viewDidLoad"; }
    void viewDidLayout() override { *log << "viewDidLayout"; }
};

struct ClosingDelegate : WindowDelegate {
    int closes = 0;
    void windowWillClose(const Notification& n) override { ++closes; }
};

TEST_F(ControllerTest, ViewLoadsOnceAndLaysOutInTheWindow)
{
    QStringList log;
    Logged controller(&log);
    EXPECT_FALSE(controller.isViewLoaded());
    View* view = controller.view();
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(log, QStringList({ "loadView", "viewDidLoad" }));

    auto* windowController = new WindowController(new Window(QRectF(), WindowStyle::borderless));
    ClosingDelegate delegate;
    windowController->window()->setDelegate(&delegate);
    windowController->setContentViewController(&controller);
    EXPECT_EQ(windowController->window()->contentView(), view);
    EXPECT_EQ(view->window(), windowController->window());
    windowController->window()->setFrame(QRectF(0, 0, 300, 200), true);
    EXPECT_EQ(view->frame(), QRectF(0, 0, 300, 200));
    loop().runUntilIdle();
    EXPECT_EQ(log.last(), "viewDidLayout");

    // Chain: view, its controller, the window, the window controller, the application.
    EXPECT_EQ(view->nextResponder(), &controller);
    EXPECT_EQ(controller.nextResponder(), windowController->window());
    EXPECT_EQ(windowController->window()->nextResponder(), windowController);
    EXPECT_EQ(windowController->nextResponder(), &Application::shared());

    windowController->showWindow();
    EXPECT_TRUE(windowController->window()->isVisible());
    windowController->close();
    EXPECT_FALSE(windowController->window()->isVisible());
    EXPECT_EQ(delegate.closes, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(windowController->window(), nullptr); // owned by its controller, not released
    controller.setView(nullptr);
    delete windowController;
}

TEST_F(ControllerTest, ReleasedWhenClosedWithoutOwner)
{
    QPointer<Window> released = new Window(QRectF(0, 0, 10, 10), WindowStyle::titled | WindowStyle::closable);
    QPointer<Window> kept = new Window(QRectF(0, 0, 10, 10), WindowStyle::titled | WindowStyle::closable);
    kept->setReleasedWhenClosed(false);
    EXPECT_TRUE(Application::shared().windows().contains(released.data()));
    released->close();
    kept->close();
    EXPECT_FALSE(released.isNull()) << "never inside its close";
    loop().runUntilIdle();
    EXPECT_TRUE(released.isNull());
    ASSERT_FALSE(kept.isNull());
    delete kept.data();
}

// A window released when closed is held by an owner that deletes it on a later turn, or with the application
// object: a turn dropped (as tests reset the loop) neither leaves it to no one nor holds back the next one.
TEST_F(ControllerTest, AReleasedWindowDoesNotRestOnItsTurnComing)
{
    QPointer<Window> first = new Window(QRectF(0, 0, 10, 10), WindowStyle::titled | WindowStyle::closable);
    first->close();
    loop().reset();
    ASSERT_FALSE(first.isNull());
    EXPECT_GE(RetiredObjects::withApplication().count(), 1) << "held by an owner that goes with the application";
    QPointer<Window> second = new Window(QRectF(0, 0, 10, 10), WindowStyle::titled | WindowStyle::closable);
    second->close();
    loop().runUntilIdle();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

// A view its controller replaces goes on the next turn, unless a superview or another controller holds it.
TEST_F(ControllerTest, AReplacedViewGoesUnlessSomethingHoldsIt)
{
    View superview;
    ViewController controller;
    ViewController other;
    QPointer<View> plain = new View;
    QPointer<View> shown = new View;
    QPointer<View> handedOn = new View;
    QPointer<View> putBack = new View;
    for (View* view : { plain.data(), shown.data(), handedOn.data(), putBack.data() })
        controller.setView(view);
    superview.addSubview(shown);
    other.setView(handedOn);
    controller.setView(nullptr);
    controller.setView(putBack);
    loop().runUntilIdle();
    EXPECT_FALSE(plain);
    EXPECT_TRUE(shown) << "its superview holds it";
    EXPECT_TRUE(handedOn) << "another controller holds it";
    ASSERT_TRUE(putBack);
    EXPECT_EQ(controller.view(), putBack);
}

TEST_F(ControllerTest, ApplicationActivationAndTerminateHook)
{
    Application& app = Application::shared();
    EXPECT_EQ(app.processIdentifier(), QCoreApplication::applicationPid());
    app.deactivate();
    EXPECT_FALSE(app.isActive());
    app.activate(true);
    EXPECT_TRUE(app.isActive());
    EXPECT_TRUE(app.lastActivationIgnoredOtherApps());
    app.activate();
    EXPECT_FALSE(app.lastActivationIgnoredOtherApps());
    int terminations = 0;
    Application::setTerminateHook([&] { ++terminations; });
    app.terminate();
    EXPECT_EQ(terminations, 1);
    Application::setTerminateHook({});
}

TEST_F(ControllerTest, MainRunsTheLoopBetweenLaunchAndTermination)
{
    struct Delegate : ApplicationDelegate {
        QStringList calls;
        void applicationDidFinishLaunching(const Notification&) override
        {
            calls << "didFinishLaunching";
            Application::shared().terminate();
        }
        void applicationWillTerminate(const Notification&) override { calls << "willTerminate"; }
    } delegate;
    // The hook stands in for ending the process: it leaves the loop once it runs.
    Application::setTerminateHook([] { QTimer::singleShot(0, [] { QCoreApplication::exit(7); }); });
    char name[] = "test";
    char* argv[] = { name, nullptr };
    EXPECT_EQ(Application::main(1, argv, &delegate), 7);
    EXPECT_EQ(delegate.calls, QStringList({ "didFinishLaunching", "willTerminate" }));
    Application::setTerminateHook({});
    Application::shared().setDelegate(nullptr);
    // The launch readied the simulated desktop behind every service: later tests start without it.
    delete sim::SimulatedDesktop::current();
    DesktopEnvironment::install(nullptr);
}

} // namespace
