// The tool's own windows on the simulated desktop come from the application layer's one ordered list: the
// element at a point, the window list and the composed pictures all follow it.

#include "SceneFixture.h"

#include "Platform/AppKit/Window.h"
#include "Platform/Desktop/WindowServer.h"
#include "Platform/Simulated/PointerTour.h"
#include "Platform/Simulated/SceneRenderer.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using platform::Window;
using platform::WindowServer;
namespace Key = platform::WindowKey;

namespace {

class ToolWindowsTest : public testsupport::SceneFixture {
protected:
    // A borderless window of one colour at a top-left-origin frame.
    std::unique_ptr<Window> make(const QRectF& topLeftFrame, int level, const QColor& color)
    {
        const QRectF frame(topLeftFrame.x(), 900 - topLeftFrame.bottom(), topLeftFrame.width(), topLeftFrame.height());
        auto window = std::make_unique<Window>(frame, platform::WindowStyle::borderless);
        window->setReleasedWhenClosed(false);
        window->setLevel(level);
        window->setBackgroundColor(platform::Color(color));
        return window;
    }
    // A status-level panel with a normal-level child over its top.
    void makePanelWithChild()
    {
        panel = make(QRectF(100, 300, 400, 300), platform::WindowLevel::status, Qt::blue);
        title = make(QRectF(200, 400, 150, 50), platform::WindowLevel::normal, Qt::red);
        panel->orderFront();
        panel->addChildWindow(title.get(), Window::OrderingMode::Above);
        title->orderFront();
    }
    quint32 elementWindowAt(const QPointF& point)
    {
        platform::AXUIElement element;
        if (ax().copyElementAtPosition(desktop->systemWideElement(), float(point.x()), float(point.y()), &element)
            != platform::AXError::Success) {
            return 0;
        }
        quint32 number = 0;
        ax().getWindow(element, &number);
        return number;
    }
    std::unique_ptr<Window> panel;
    std::unique_ptr<Window> title;
};

TEST_F(ToolWindowsTest, ChildWindowIsAboveItsParentEverywhere)
{
    makePanelWithChild();
    const quint32 titleNumber = quint32(title->windowNumber());
    const quint32 panelNumber = quint32(panel->windowNumber());
    EXPECT_EQ(elementWindowAt(QPointF(250, 420)), titleNumber);
    EXPECT_EQ(elementWindowAt(QPointF(120, 320)), panelNumber);

    const QVariantList list = *WindowServer::shared().copyWindowInfo(platform::WindowListOption::OnScreenOnly, 0);
    QList<quint32> order;
    for (const QVariant& entry : list) {
        const QVariantMap map = entry.toMap();
        order.append(quint32(map.value(Key::Number).toLongLong()));
        if (order.last() == titleNumber) {
            EXPECT_EQ(map.value(Key::Layer).toLongLong(), 25); // its effective level
        }
    }
    ASSERT_TRUE(order.contains(titleNumber) && order.contains(panelNumber));
    EXPECT_LT(order.indexOf(titleNumber), order.indexOf(panelNumber));

    // The screen around them at the backing scale of 2.
    const QImage picture = WindowServer::shared()
                               .createImage(QRectF(100, 300, 400, 300), platform::WindowListOption::OnScreenOnly,
                                   platform::NullWindowID, platform::WindowImageOption::Default)
                               .toImage();
    ASSERT_EQ(picture.size(), QSize(800, 600));
    EXPECT_EQ(picture.pixelColor(300, 240), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(40, 40), QColor(Qt::blue));
}

TEST_F(ToolWindowsTest, WindowThatIgnoresTheMouseLetsTheElementBelowThrough)
{
    makePanelWithChild();
    title->setIgnoresMouseEvents(true);
    EXPECT_EQ(elementWindowAt(QPointF(250, 420)), quint32(panel->windowNumber()));
    panel->setIgnoresMouseEvents(true);
    // Through both: Alpha's front window (100, 100, 600, 400) lies below.
    EXPECT_EQ(elementWindowAt(QPointF(250, 420)), alphaFront);
}

TEST_F(ToolWindowsTest, ToolPictureHasTheBackingScaleAndItsAlphaOnce)
{
    auto window = make(QRectF(20, 30, 120, 80), platform::WindowLevel::normal, Qt::red);
    window->setAlphaValue(0.5);
    window->orderFront();
    const platform::WindowImage image = WindowServer::shared().createImageFromArray(
        QRectF(), { quint32(window->windowNumber()) }, platform::WindowImageOption::BoundsIgnoreFraming);
    ASSERT_EQ(image.width(), 240);
    ASSERT_EQ(image.height(), 160);
    EXPECT_NEAR(image.toImage().pixelColor(120, 80).alpha(), 128, 2);
}

TEST_F(ToolWindowsTest, ToolPictureIsDrawnOncePerContentVersion)
{
    auto window = make(QRectF(20, 30, 120, 80), platform::WindowLevel::normal, Qt::red);
    window->orderFront();
    auto& server = desktop->windowServerService();
    const auto capture = [&] {
        return WindowServer::shared()
            .createImageFromArray(QRectF(), { quint32(window->windowNumber()) }, 0)
            .toImage()
            .pixelColor(100, 60);
    };
    // Not yet exposed: every capture draws afresh.
    EXPECT_EQ(capture(), QColor(Qt::red));
    window->setBackgroundColor(platform::Color(QColor(Qt::blue)));
    EXPECT_EQ(capture(), QColor(Qt::blue));
    EXPECT_EQ(server.toolPicturesDrawn(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(capture(), QColor(Qt::blue));
    EXPECT_EQ(capture(), QColor(Qt::blue));
    EXPECT_EQ(server.toolPicturesDrawn(), 3);
    window->setBackgroundColor(platform::Color(QColor(Qt::green)));
    EXPECT_EQ(capture(), QColor(Qt::green)); // a change made just now counts
    EXPECT_EQ(server.toolPicturesDrawn(), 4);
}

TEST_F(ToolWindowsTest, MainThreadOnlyDescribesAnApplicationWindowsCapture)
{
    auto& server = desktop->windowServerService();
    platform::sim::SimulatedWindowServer::Listed front;
    for (const auto& listed : server.allWindows()) {
        if (listed.number == alphaFront) {
            front = listed;
        }
    }
    const platform::sim::CaptureDescription description = server.describe({ front }, front.bounds, 2, false);
    ASSERT_EQ(description.backToFront.size(), 1);
    const platform::sim::CaptureLayer& layer = description.backToFront.first();
    EXPECT_EQ(layer.kind, platform::sim::CaptureLayer::Kind::ApplicationWindow);
    EXPECT_TRUE(layer.picture.isNull());
    EXPECT_EQ(layer.window.title, "Alpha Front");
    EXPECT_EQ(platform::sim::SceneRenderer::draw(description).size(), QSize(1200, 800));
}

TEST_F(ToolWindowsTest, TourPictureOverALeftDockShowsTheChildOverItsParent)
{
    desktop->setDockOrientation(3);
    makePanelWithChild();
    QTemporaryDir output;
    platform::sim::TourStep step;
    step.point = QPointF(1000, 800);
    step.shot = true;
    step.pause = 0.1;
    platform::sim::PointerTour tour(*desktop, { step }, output.path());
    tour.start();
    advance(1);
    ASSERT_TRUE(tour.isFinished());
    ASSERT_EQ(tour.screenshots().size(), 1);
    const QImage shot(tour.screenshots().first());
    EXPECT_EQ(shot.pixelColor(250, 420), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(120, 320), QColor(Qt::blue));
}

} // namespace
