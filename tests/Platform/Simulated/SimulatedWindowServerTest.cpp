#include "SceneFixture.h"

#include "Platform/Desktop/Dock.h"
#include "Platform/Desktop/WindowServer.h"

#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Simulated/MainThreadCall.h"
#include "Platform/Simulated/SceneRenderer.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <QCoreApplication>

#include <atomic>

using platform::WindowServer;
namespace Key = platform::WindowKey;
namespace Option = platform::WindowListOption;

namespace {

class SimulatedWindowServerTest : public testsupport::SceneFixture {
protected:
    QVariantMap entryFor(const QVariantList& list, quint32 number)
    {
        for (const QVariant& entry : list) {
            if (entry.toMap().value(Key::Number).toLongLong() == number) {
                return entry.toMap();
            }
        }
        return {};
    }
};

TEST_F(SimulatedWindowServerTest, WindowInfoUsesThePlatformKeysAndTypes)
{
    const QVariantList list = *WindowServer::shared().copyWindowInfo(Option::OnScreenOnly, platform::NullWindowID);
    const QVariantMap front = entryFor(list, alphaFront);
    ASSERT_FALSE(front.isEmpty());
    EXPECT_EQ(front.value(Key::OwnerPID).typeId(), QMetaType::LongLong);
    EXPECT_EQ(front.value(Key::OwnerPID).toLongLong(), alphaPid);
    EXPECT_EQ(front.value(Key::OwnerName).toString(), "Alpha");
    EXPECT_EQ(front.value(Key::Name).toString(), "Alpha Front");
    EXPECT_EQ(front.value(Key::Layer).toLongLong(), 0);
    EXPECT_TRUE(front.value(Key::IsOnscreen).toBool());
    EXPECT_DOUBLE_EQ(front.value(Key::Alpha).toDouble(), 1.0);
    EXPECT_EQ(WindowServer::rectFromBoundsDictionary(front.value(Key::Bounds)), QRectF(100, 100, 600, 400));
    EXPECT_EQ(front.value(Key::Bounds).toMap().keys(), (QStringList { "Height", "Width", "X", "Y" }));

    // A minimised window leaves the on-screen list but stays in the full one.
    desktop->minimizeWindow(alphaBack, true);
    EXPECT_TRUE(entryFor(*WindowServer::shared().copyWindowInfo(Option::OnScreenOnly, 0), alphaBack).isEmpty());
    const QVariantMap all = entryFor(*WindowServer::shared().copyWindowInfo(Option::All, 0), alphaBack);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_FALSE(all.contains(Key::IsOnscreen));
}

TEST_F(SimulatedWindowServerTest, NamesOfOtherProcessesWindowsNeedScreenRecording)
{
    desktop->setScreenRecordingGranted(false);
    const QVariantList list = *WindowServer::shared().copyWindowInfo(Option::ExcludeDesktopElements, 0);
    bool sawDock = false;
    for (const QVariant& entry : list) {
        const QVariantMap map = entry.toMap();
        if (map.value(Key::OwnerPID).toLongLong() == desktop->dockPid()) {
            sawDock = map.value(Key::Name).toString() == "Dock";
        } else {
            EXPECT_FALSE(map.contains(Key::Name)) << map.value(Key::OwnerName).toString().toStdString();
        }
    }
    EXPECT_TRUE(sawDock);
    EXPECT_FALSE(WindowServer::shared().preflightScreenCaptureAccess());
    EXPECT_TRUE(WindowServer::shared().createImageFromArray({}, { alphaFront }, 1).isNull());
}

TEST_F(SimulatedWindowServerTest, WindowImagesAreArgbWordsAtTheBackingScaleWithPaddedRows)
{
    desktop->resizeWindow(alphaFront, QSizeF(301, 200)); // odd width: the rows need padding
    const platform::WindowImage image = WindowServer::shared().createImageFromArray(
        QRectF(), { alphaFront }, platform::WindowImageOption::BoundsIgnoreFraming);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 602);
    EXPECT_EQ(image.height(), 400);
    EXPECT_GT(image.bytesPerRow(), image.width() * 4);
    EXPECT_EQ(image.data().size(), qsizetype(image.bytesPerRow()) * image.height());
    // Opacity in the most significant byte: opaque in the body, clear in the rounded corner.
    EXPECT_EQ(image.pixel(300, 200) >> 24, 0xFFu);
    EXPECT_EQ(image.pixel(0, 0) >> 24, 0u);

    const platform::WindowImage rect
        = WindowServer::shared().createImage(QRectF(0, 0, 1, 1), Option::OnScreenOnly, platform::NullWindowID, 0);
    EXPECT_EQ(rect.width(), 2);
}

// A capture asked for a picture of a size is drawn at that size, never above the backing scale: no picture of
// the window's full size is made on the way.
TEST_F(SimulatedWindowServerTest, ACaptureAskedAtASizeIsDrawnAtThatSize)
{
    auto& server = desktop->windowServerService();
    const platform::WindowImage full = WindowServer::shared().createImageFromArray(
        QRectF(), { alphaFront }, platform::WindowImageOption::BoundsIgnoreFraming);
    ASSERT_EQ(full.width(), 1200);
    const QColor body = QColor::fromRgba(full.pixel(600, 600));
    struct Case {
        QSize asked;
        QSize drawn;
    };
    // The window is 600 x 400 points at scale 2: the smallest picture covering the size asked on both axes.
    const Case cases[] = { { QSize(150, 80), QSize(150, 100) }, { QSize(60, 100), QSize(150, 100) },
        { QSize(300, 200), QSize(300, 200) }, { QSize(5000, 100), QSize(1200, 800) }, { QSize(), QSize(1200, 800) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked.width() << " x " << c.asked.height());
        server.resetMostPixelsDrawn();
        const platform::WindowImage image = WindowServer::shared().createImageFromArray(
            QRectF(), { alphaFront }, platform::WindowImageOption::BoundsIgnoreFraming, c.asked);
        EXPECT_EQ(QSize(image.width(), image.height()), c.drawn);
        EXPECT_EQ(server.mostPixelsDrawn(), qint64(c.drawn.width()) * c.drawn.height());
        // The same window, drawn smaller.
        const QColor seen = QColor::fromRgba(image.pixel(image.width() / 2, image.height() * 3 / 4));
        EXPECT_LE(std::abs(seen.red() - body.red()) + std::abs(seen.green() - body.green())
                + std::abs(seen.blue() - body.blue()),
            12);
    }
}

TEST_F(SimulatedWindowServerTest, DockWindowShowsItsBandAndOrientationCall)
{
    const QVariantList list = *WindowServer::shared().copyWindowInfo(Option::OnScreenOnly, 0);
    QVariantMap dock;
    for (const QVariant& entry : list) {
        if (entry.toMap().value(Key::Name) == "Dock") {
            dock = entry.toMap();
            break;
        }
    }
    ASSERT_FALSE(dock.isEmpty());
    const QRectF bounds = *WindowServer::rectFromBoundsDictionary(dock.value(Key::Bounds));
    const platform::WindowImage image
        = WindowServer::shared().createImageFromArray(QRectF(), { quint32(dock.value(Key::Number).toLongLong()) }, 1);
    ASSERT_EQ(image.width(), int(bounds.width() * 2));
    const QRectF band = desktop->dockBandRect();
    const int bandRow = int((band.center().y() - bounds.y()) * 2);
    EXPECT_GE(image.pixel(int(band.left() * 2 + 40), bandRow) >> 24, 0xA9u);
    EXPECT_EQ(image.pixel(4, 4) >> 24, 0u);

    const struct {
        int set;
        int expected;
    } cases[] = { { 2, 2 }, { 3, 3 }, { 4, 4 } };
    for (const auto& c : cases) {
        desktop->setDockOrientation(c.set);
        int orientation = 0;
        int pinning = 0;
        platform::Dock::shared().getOrientationAndPinning(&orientation, &pinning);
        EXPECT_EQ(orientation, c.expected);
    }
    EXPECT_EQ(desktop->callCount("CoreDockGetOrientationAndPinning"), 3);
}

// The Dock's band and the menu bar follow the appearance; a side Dock puts its running dots on the screen's edge
// side of the icons and lays its separator across the Dock.
TEST_F(SimulatedWindowServerTest, DockFollowsTheAppearanceAndItsSide)
{
    for (const bool dark : { false, true }) {
        desktop->setDarkAppearance(dark);
        const QRectF screen = desktop->primaryScreenFrameTopLeft();
        const QImage picture = desktop->windowServerService().screenPicture(screen, 1.0, true, false);
        ASSERT_FALSE(picture.isNull());
        const QRectF band = desktop->dockBandRect();
        const QColor inBand = picture.pixelColor(int(band.left() + 6), int(band.center().y()));
        const QColor menuBar = picture.pixelColor(int(screen.width() / 2), 10);
        if (dark) {
            EXPECT_LT(inBand.lightness(), 90) << "a dark Dock";
            EXPECT_LT(menuBar.lightness(), 90) << "a dark menu bar";
        } else {
            EXPECT_GT(inBand.lightness(), 200);
            EXPECT_GT(menuBar.lightness(), 150);
        }
    }

    using platform::sim::CaptureDescription;
    using platform::sim::CaptureLayer;
    using platform::sim::DockItemKind;
    for (const bool onLeft : { true, false }) {
        CaptureDescription description;
        description.rect = QRectF(0, 0, 80, 160);
        description.scale = 1;
        CaptureLayer layer;
        layer.kind = CaptureLayer::Kind::Dock;
        layer.bounds = description.rect;
        layer.dock.band = QRectF(5, 0, 70, 160);
        layer.dock.iconSize = 48;
        layer.dock.vertical = true;
        layer.dock.onLeft = onLeft;
        layer.dock.items = { { QRectF(5, 0, 70, 64), DockItemKind::Application, QStringLiteral("Alpha"), {}, true },
            { QRectF(5, 64, 70, 20), DockItemKind::Separator, {}, {}, false } };
        description.backToFront = { layer };
        const QImage image = platform::sim::SceneRenderer::draw(description);
        const int dotX = onLeft ? 5 + 4 : 75 - 4;
        EXPECT_LT(image.pixelColor(dotX, 32).lightness(), 100) << "the dot beside the icon, left " << onLeft;
        EXPECT_GT(image.pixelColor(40, 64 - 4).lightness(), 200) << "no dot under the icon";
        // The separator runs across: drawn at both ends of its middle row, not above or below it.
        EXPECT_LT(image.pixelColor(20, 74).lightness(), 200);
        EXPECT_LT(image.pixelColor(60, 74).lightness(), 200);
        EXPECT_GT(image.pixelColor(40, 68).lightness(), 200);
    }
}

// A capture worker is answered without the main thread, which may itself be waiting for workers (as Qt's
// painting waits for its own pool): here it waits for the queue without turning its loop at all.
TEST_F(SimulatedWindowServerTest, CaptureWorkersNeverWaitForTheMainThread)
{
    // A change just made is what the worker sees.
    desktop->resizeWindow(alphaFront, QSizeF(500, 300));
    std::atomic<int> width { 0 };
    std::atomic<int> height { 0 };
    const quint32 id = alphaFront;
    platform::GlobalQueue::async(platform::QueueQuality::Default, [&, id] {
        const platform::WindowImage image = WindowServer::shared().createImageFromArray(QRectF(), { id }, 1);
        width = image.width();
        height = image.height();
    });
    ASSERT_TRUE(platform::GlobalQueue::waitForIdle(20000));
    EXPECT_EQ(width.load(), 1000);
    EXPECT_EQ(height.load(), 600);
    EXPECT_EQ(desktop->callCount("CGWindowListCreateImageFromArray"), 1);
}

// The few calls still answered on the main thread give up after their wait, and what they asked for is then
// not done at all: nothing runs later for a caller that has gone.
TEST_F(SimulatedWindowServerTest, AMainThreadCallGivenUpOnDoesNotRunLater)
{
    const platform::AXUIElement window = desktop->windowElement(alphaFront);
    const int saved = platform::sim::mainThreadWaitMs.exchange(0);
    std::atomic<int> error { -1 };
    platform::GlobalQueue::async(platform::QueueQuality::Default, [&, window] {
        QVariant title;
        error = int(platform::Accessibility::shared().copyAttributeValue(window, QStringLiteral("AXTitle"), &title));
    });
    ASSERT_TRUE(platform::GlobalQueue::waitForIdle(20000));
    platform::sim::mainThreadWaitMs = saved;
    EXPECT_EQ(error.load(), int(platform::AXError::CannotComplete));
    const int reads = desktop->callCount("AXUIElementCopyAttributeValue");
    loop().runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(desktop->callCount("AXUIElementCopyAttributeValue"), reads);
}

} // namespace
