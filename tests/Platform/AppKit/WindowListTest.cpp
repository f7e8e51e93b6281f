// The one ordered list of the process's windows: effective levels, child windows above their parents, the
// rule for what takes the pointer, and one picture at any scale with the alpha applied once.

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ManualClock.h"
#include "ScreenPicture.h"
#include "TestDesktop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class WindowListTest : public testsupport::ManualClockTest {
protected:
    std::unique_ptr<Window> make(const QRectF& frame, int level, const QColor& color)
    {
        auto window = std::make_unique<Window>(frame, WindowStyle::borderless);
        window->setReleasedWhenClosed(false);
        window->setLevel(level);
        window->setBackgroundColor(Color(color));
        return window;
    }
    static QList<int> numbers(const QList<OnScreenWindow>& list)
    {
        QList<int> result;
        for (const OnScreenWindow& window : list) {
            result.append(window.windowNumber);
        }
        return result;
    }

    testsupport::TestDesktop desktop;
};

TEST_F(WindowListTest, ChildWindowsStandDirectlyAboveTheirParentsAtTheirLevel)
{
    auto panel = make(QRectF(100, 100, 400, 300), WindowLevel::status, Qt::blue);
    auto title = make(QRectF(200, 380, 150, 25), WindowLevel::normal, Qt::red);
    auto floating = make(QRectF(0, 0, 50, 50), WindowLevel::floating, Qt::green);
    panel->orderFront();
    panel->addChildWindow(title.get(), Window::OrderingMode::Above);
    title->orderFront();
    floating->orderFront();
    const QList<OnScreenWindow> list = Application::shared().onScreenWindows();
    EXPECT_EQ(numbers(list), (QList<int> { title->windowNumber(), panel->windowNumber(), floating->windowNumber() }));
    EXPECT_EQ(list[0].level, WindowLevel::status); // the child's own level is 0
    EXPECT_EQ(list[1].level, WindowLevel::status);

    // Ordering the parent front again keeps its child above it.
    panel->orderFront();
    EXPECT_EQ(Application::shared().orderedWindows().mid(0, 2), (QList<Window*> { title.get(), panel.get() }));
    EXPECT_EQ(Application::shared().windowAtPoint(QPointF(210, 390)), title.get());
    EXPECT_EQ(Application::shared().windowAtPoint(QPointF(110, 110)), panel.get());
}

// A child added below its parent shows under it where they overlap, and above the windows behind the parent.
TEST_F(WindowListTest, AChildWindowStandsDirectlyAboveOrBelowItsParentAsAdded)
{
    for (const auto place : { Window::OrderingMode::Above, Window::OrderingMode::Below }) {
        auto back = make(QRectF(200, 0, 200, 200), WindowLevel::normal, Qt::green);
        auto parent = make(QRectF(0, 0, 200, 200), WindowLevel::normal, Qt::blue);
        auto child = make(QRectF(100, 100, 200, 200), WindowLevel::normal, Qt::red);
        back->orderFront();
        parent->orderFront();
        parent->addChildWindow(child.get(), place);
        child->orderFront();
        const QImage screen = testsupport::screenPicture(QRectF(0, 0, 400, 300));
        const bool below = place == Window::OrderingMode::Below;
        // Rows run down from the top of the area (y 300).
        EXPECT_EQ(screen.pixelColor(150, 150), below ? QColor(Qt::blue) : QColor(Qt::red)) << below;
        EXPECT_EQ(screen.pixelColor(250, 150), QColor(Qt::red)) << "above the window behind the parent";
        EXPECT_EQ(Application::shared().windowAtPoint(QPointF(150, 150)), below ? parent.get() : child.get());
    }
}

// A parent that goes while it shows takes its children off the screen: nothing of them is drawn or takes the
// pointer, even before they are deleted themselves.
TEST_F(WindowListTest, ChildWindowsLeaveTheScreenWhenTheirParentGoes)
{
    auto back = make(QRectF(0, 0, 200, 200), WindowLevel::normal, Qt::green);
    auto parent = make(QRectF(0, 0, 200, 200), WindowLevel::normal, Qt::blue);
    auto child = make(QRectF(50, 50, 100, 100), WindowLevel::floating, Qt::red);
    auto grandchild = make(QRectF(60, 60, 20, 20), WindowLevel::floating, Qt::yellow);
    back->orderFront();
    parent->orderFront();
    parent->addChildWindow(child.get(), Window::OrderingMode::Above);
    child->addChildWindow(grandchild.get(), Window::OrderingMode::Above);
    child->orderFront();
    ASSERT_EQ(testsupport::screenPicture(QRectF(0, 0, 200, 200)).pixelColor(100, 100), QColor(Qt::red));

    parent.reset();
    const QImage screen = testsupport::screenPicture(QRectF(0, 0, 200, 200));
    EXPECT_EQ(screen.pixelColor(100, 100), QColor(Qt::green));
    EXPECT_EQ(screen.pixelColor(70, 130), QColor(Qt::green)); // the grandchild's place
    EXPECT_EQ(Application::shared().windowAtPoint(QPointF(100, 100)), back.get());
    EXPECT_EQ(Application::shared().windowAtPoint(QPointF(70, 70)), back.get());
    EXPECT_FALSE(child->parentWindow());
}

TEST_F(WindowListTest, WindowsThatIgnoreTheMouseOrAreClearLetThePointerThrough)
{
    auto below = make(QRectF(100, 100, 200, 200), WindowLevel::normal, Qt::blue);
    auto above = make(QRectF(100, 100, 200, 200), WindowLevel::floating, Qt::red);
    below->orderFront();
    above->orderFront();
    const QPointF inside(150, 150);
    EXPECT_EQ(Application::shared().onScreenWindowAtPoint(inside)->windowNumber, above->windowNumber());
    above->setIgnoresMouseEvents(true);
    EXPECT_EQ(Application::shared().onScreenWindowAtPoint(inside)->windowNumber, below->windowNumber());
    above->setIgnoresMouseEvents(false);
    above->setAlphaValue(0);
    EXPECT_EQ(Application::shared().windowAtPoint(inside), below.get());
    below->orderOut();
    EXPECT_FALSE(Application::shared().onScreenWindowAtPoint(inside));
    EXPECT_FALSE(Application::shared().onScreenWindowAtPoint(QPointF(300, 150))); // the right edge is outside
}

TEST_F(WindowListTest, PictureHasTheScaledPixelsAndTheAlphaOnce)
{
    auto window = make(QRectF(0, 0, 120, 80), WindowLevel::normal, Qt::red);
    window->setAlphaValue(0.5);
    window->orderFront();
    const OnScreenWindow entry = Application::shared().onScreenWindows().first();
    const QImage picture = entry.picture(2.0);
    EXPECT_EQ(picture.size(), QSize(240, 160));
    EXPECT_NEAR(picture.pixelColor(120, 80).alpha(), 128, 2);
}

TEST_F(WindowListTest, ContentVersionGrowsWithARedrawAndHoldsOtherwise)
{
    auto window = make(QRectF(0, 0, 120, 80), WindowLevel::normal, Qt::red);
    auto* view = new View(QRectF(10, 10, 20, 20));
    window->contentView()->addSubview(view);
    window->orderFront();
    Application& application = Application::shared();
    EXPECT_FALSE(application.contentVersion(window.get())) << "not exposed yet";
    QCoreApplication::processEvents();
    const quint64 shown = *application.contentVersion(window.get());
    // Drawing the picture is no change of what the window shows.
    window->snapshot(2.0);
    QCoreApplication::processEvents();
    EXPECT_EQ(*application.contentVersion(window.get()), shown);
    // A redraw of a view inside counts at once, before the event loop has turned.
    view->setNeedsDisplay(true);
    const quint64 redrawn = *application.contentVersion(window.get());
    EXPECT_GT(redrawn, shown);
    window->setBackgroundColor(Color(Qt::blue));
    EXPECT_GT(*application.contentVersion(window.get()), redrawn);
}

} // namespace
