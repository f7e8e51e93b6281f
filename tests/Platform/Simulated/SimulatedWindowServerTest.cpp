#include "ScaledPicture.h"
#include "SceneFixture.h"

#include "Platform/Desktop/Dock.h"
#include "Platform/Desktop/WindowServer.h"

#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Simulated/MainThreadCall.h"
#include "Platform/Simulated/SceneRenderer.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <QCoreApplication>

#include <atomic>

using platform::AXError;
using platform::AXUIElement;
using platform::WindowServer;
namespace ax = platform::ax;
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

// Application windows draw their title bars as the appearance asks: light in a light scene, dark in a dark one.
TEST_F(SimulatedWindowServerTest, TitleBarsFollowTheAppearance)
{
    const QRectF screen = desktop->primaryScreenFrameTopLeft();
    const QRectF front = desktop->window(alphaFront)->frame;
    for (const bool dark : { false, true }) {
        desktop->setDarkAppearance(dark);
        for (const double scale : { 1.0, 2.0 }) {
            const QImage picture = desktop->windowServerService().screenPicture(screen, scale, true, false);
            // Right of the title, clear of the buttons.
            const QColor bar = picture.pixelColor(int((front.right() - 30) * scale), int((front.top() + 14) * scale));
            if (dark) {
                EXPECT_LT(bar.lightness(), 80) << "scale " << scale;
            } else {
                EXPECT_GT(bar.lightness(), 200) << "scale " << scale;
            }
        }
    }
}

// A minimised window leaves a tile of its own after the Dock's separator, before the Trash: drawn as the window
// small, an item of the Dock's list with the platform's subrole, found at its place, not an application's item.
// Pressing it brings the window back; a Dock that minimises into the application's icon makes none.
TEST_F(SimulatedWindowServerTest, AMinimisedWindowLeavesATileAtTheDocksEnd)
{
    const auto tiles = [&] {
        QList<platform::sim::SceneDockItem> found;
        for (const auto& item : desktop->scene().dock.items)
            if (item.kind == platform::sim::DockItemKind::MinimizedWindow)
                found.append(item);
        return found;
    };
    const QRectF screen = desktop->primaryScreenFrameTopLeft();
    const qsizetype before = desktop->scene().dock.items.size();
    const double bandBefore = desktop->dockBandRect().width();
    desktop->minimizeWindow(alphaFront, true);
    ASSERT_EQ(tiles().size(), 1);
    const auto& items = desktop->scene().dock.items;
    ASSERT_EQ(items.size(), before + 1);
    EXPECT_EQ(items[items.size() - 2].kind, platform::sim::DockItemKind::MinimizedWindow);
    EXPECT_EQ(items[items.size() - 3].kind, platform::sim::DockItemKind::Folder);
    EXPECT_EQ(items.last().kind, platform::sim::DockItemKind::Trash);
    EXPECT_GT(desktop->dockBandRect().width(), bandBefore);

    const QRectF tile = tiles()[0].frame;
    const QColor body = platform::sim::SceneRenderer::colorForText(QStringLiteral("Alpha Front"));
    for (const double scale : { 1.0, 2.0 }) {
        const QImage picture = desktop->windowServerService().screenPicture(screen, scale, true, false);
        // Left of the tile's middle, below the small title: the window's body, not the Dock's band.
        const QColor shown
            = picture.pixelColor(int((tile.center().x() - 18) * scale), int((tile.center().y() + 10) * scale));
        EXPECT_LT(std::abs(shown.red() - body.red()) + std::abs(shown.green() - body.green())
                + std::abs(shown.blue() - body.blue()),
            30)
            << "scale " << scale;
    }

    const AXUIElement list
        = attribute(ax().createApplication(desktop->dockPid()), ax::Children).toList().value(0).value<AXUIElement>();
    const QVariantList children = attribute(list, ax::Children).toList();
    ASSERT_EQ(children.size(), items.size());
    const AXUIElement item = children[children.size() - 2].value<AXUIElement>();
    EXPECT_EQ(attribute(item, ax::Subrole).toString(), "AXMinimizedWindowDockItem");
    EXPECT_EQ(attribute(item, ax::Title).toString(), "Alpha Front");
    EXPECT_EQ(attribute(item, ax::Position).toPointF(), tile.topLeft());
    AXUIElement atTile;
    ASSERT_EQ(ax().copyElementAtPosition(
                  ax().createSystemWide(), float(tile.center().x()), float(tile.center().y()), &atTile),
        AXError::Success);
    EXPECT_EQ(attribute(atTile, ax::Subrole).toString(), "AXMinimizedWindowDockItem");

    EXPECT_EQ(ax().performAction(item, QString::fromLatin1(ax::Press)), AXError::Success);
    EXPECT_FALSE(desktop->window(alphaFront)->minimized);
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_EQ(desktop->scene().dock.items.size(), before);
    EXPECT_EQ(desktop->dockBandRect().width(), bandBefore);

    // Closed while minimised, a window takes its tile with it.
    desktop->minimizeWindow(alphaBack, true);
    EXPECT_EQ(tiles().size(), 1);
    desktop->closeWindow(alphaBack);
    EXPECT_TRUE(tiles().isEmpty());

    desktop->setDockMinimizesToApplication(true);
    desktop->minimizeWindow(alphaFront, true);
    EXPECT_TRUE(tiles().isEmpty());
    EXPECT_EQ(desktop->scene().dock.items.size(), before);
    desktop->setDockMinimizesToApplication(false);
    EXPECT_EQ(tiles().size(), 1);
}

// A full-screen window in front fills the screen: the Dock and the menu bar hide, and what lies at the Dock's
// place is the window, to the eye and to Accessibility.
TEST_F(SimulatedWindowServerTest, AFullScreenWindowHidesTheDockAndTheMenuBar)
{
    const QRectF screen = desktop->primaryScreenFrameTopLeft();
    const QRectF band = desktop->dockBandRect();
    desktop->setWindowFullScreen(alphaFront, true);
    const QColor body = platform::sim::SceneRenderer::colorForText(QStringLiteral("Alpha Front"));
    for (const double scale : { 1.0, 2.0 }) {
        const QImage picture = desktop->windowServerService().screenPicture(screen, scale, true, false);
        const struct {
            const char* what;
            QPointF at;
        } places[] = { { "the Dock's band", QPointF(band.left() + 6, band.center().y()) },
            { "the menu bar", QPointF(screen.width() - 40, 10) },
            { "the title bar", QPointF(screen.width() - 40, 20) } };
        for (const auto& place : places) {
            EXPECT_EQ(picture.pixelColor(int(place.at.x() * scale), int(place.at.y() * scale)).rgb(), body.rgb())
                << place.what << " at scale " << scale;
        }
    }
    AXUIElement atDock;
    ASSERT_EQ(ax().copyElementAtPosition(
                  ax().createSystemWide(), float(band.center().x()), float(band.center().y()), &atDock),
        AXError::Success);
    qint64 pid = 0;
    ax().getPid(atDock, &pid);
    EXPECT_EQ(pid, alphaPid);
    const QVariantList onScreen = *WindowServer::shared().copyWindowInfo(Option::OnScreenOnly, 0);
    EXPECT_TRUE(entryFor(onScreen, platform::sim::SimulatedWindowServer::dockWindowNumber).isEmpty());

    // Out of full screen, both come back.
    desktop->setWindowFullScreen(alphaFront, false);
    const QImage picture = desktop->windowServerService().screenPicture(screen, 1.0, true, false);
    EXPECT_NE(picture.pixelColor(int(band.left() + 6), int(band.center().y())).rgb(), body.rgb());
    EXPECT_FALSE(entryFor(*WindowServer::shared().copyWindowInfo(Option::OnScreenOnly, 0),
        platform::sim::SimulatedWindowServer::dockWindowNumber)
                     .isEmpty());
}

// Simulated title bars draw titles in any script with their own glyphs, not the missing-glyph boxes.
TEST_F(SimulatedWindowServerTest, TitleBarsDrawEveryScript)
{
    const QRectF front = desktop->window(alphaFront)->frame;
    const QRectF bar(front.left() + 70, front.top(), front.width() - 140, 28);
    const auto titleBar = [&](const QString& title, double scale) {
        desktop->retitleWindow(alphaFront, title);
        return desktop->windowServerService().screenPicture(bar, scale, true, false);
    };
    for (const char* title : testsupport::scriptTitles) {
        const QString text = QString::fromUtf8(title);
        for (const double scale : { 1.0, 2.0 }) {
            const int differing = testsupport::differingPixels(
                titleBar(text, scale), titleBar(testsupport::missingGlyphs(text), scale));
            EXPECT_GT(differing, 60 * scale * scale) << title << " at " << scale << "x: drawn as boxes";
        }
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
