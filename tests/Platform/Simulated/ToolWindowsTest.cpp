// The tool's own windows on the simulated desktop come from the application layer's one ordered list: the
// element at a point, the window list and the composed pictures all follow it.

#include "SceneFixture.h"

#include "Platform/AppKit/VisualEffectView.h"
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
    // At the screen's 2x pixels.
    EXPECT_EQ(shot.pixelColor(2 * 250, 2 * 420), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(2 * 120, 2 * 320), QColor(Qt::blue));
}

// Over a white window the composed screen shows a light window's edge by its shadow, a little below it; a window
// without one, or a capture of the window itself, shows none.
TEST_F(ToolWindowsTest, TheScreenShowsAWindowsShadow)
{
    auto white = makeWindow(QStringLiteral("Sheet"), QRectF(100, 100, 700, 600));
    white.color = Qt::white;
    desktop->openWindow(alphaPid, white);
    auto light = make(QRectF(300, 300, 300, 200), platform::WindowLevel::status, QColor(245, 245, 245));
    light->orderFront();
    const QRectF screen = desktop->primaryScreenFrameTopLeft();
    const auto below = [&](const QImage& picture) { return picture.pixelColor(450, 500 + 5).lightness(); };
    const QImage shown = desktop->windowServerService().screenPicture(screen, 1.0, true, true);
    const int far = shown.pixelColor(700, 650).lightness();
    EXPECT_EQ(far, 255);
    EXPECT_LT(below(shown), far - 12) << "the shadow under the window's bottom edge";
    EXPECT_LT(shown.pixelColor(600 + 4, 400).lightness(), far - 6) << "and beside it";

    light->setHasShadow(false);
    light->contentView()->setNeedsDisplay(true);
    EXPECT_EQ(below(desktop->windowServerService().screenPicture(screen, 1.0, true, true)), far);
    light->setHasShadow(true);
    const platform::WindowImage own = WindowServer::shared().createImageFromArray(
        QRectF(), { quint32(light->windowNumber()) }, platform::WindowImageOption::BoundsIgnoreFraming);
    EXPECT_EQ(own.width(), 600) << "a capture of the window is its frame alone";
}

// A behind-window material blurs what lies behind its window: a sharp edge there shows soft, and only there.
TEST_F(ToolWindowsTest, ABehindWindowMaterialBlursWhatIsBehindIt)
{
    auto black = makeWindow(QStringLiteral("Black"), QRectF(100, 100, 400, 600));
    black.color = Qt::black;
    auto white = makeWindow(QStringLiteral("White"), QRectF(500, 100, 400, 600));
    white.color = Qt::white;
    desktop->openWindow(alphaPid, black);
    desktop->openWindow(alphaPid, white);
    auto window = make(QRectF(300, 300, 400, 300), platform::WindowLevel::normal, Qt::transparent);
    window->setOpaque(false);
    window->setHasShadow(false);
    auto* material = new platform::VisualEffectView(QRectF(0, 0, 400, 150)); // the window's lower half
    material->setBlendingMode(platform::VisualEffectBlendingMode::BehindWindow);
    window->contentView()->addSubview(material);
    window->orderFront();
    const QImage shown
        = desktop->windowServerService().screenPicture(desktop->primaryScreenFrameTopLeft(), 1.0, true, true);
    const auto contrast
        = [&](int y) { return shown.pixelColor(500 + 4, y).lightness() - shown.pixelColor(500 - 5, y).lightness(); };
    EXPECT_GT(contrast(680), 180) << "below the window the edge stays sharp";
    EXPECT_GT(contrast(360), 180) << "under the window's upper half, which has no material, too";
    EXPECT_LT(contrast(520), 30) << "under the material it is soft";
}

} // namespace
