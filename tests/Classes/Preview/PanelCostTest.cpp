// What a panel costs follows what it shows: previews made, and pictures taken, for the part of the row in view
// and a margin; pictures at the size shown, at the screen's scale.

#include "PanelTest.h"

#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/Foundation/GlobalQueue.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <QDeadlineTimer>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

class PanelCostTest : public PanelTest {
protected:
    // One application of `count` windows of 900 x 600 points, each of its own colour.
    qint64 addCrowd(int count)
    {
        QList<platform::sim::SceneWindow> list;
        for (int i = 0; i < count; ++i) {
            auto shown = window(
                QStringLiteral("W") + QString::number(i + 1), QRectF(40 + 3 * (i % 50), 40 + 2 * (i % 50), 900, 600));
            shown.color = QColor::fromHsv(i * 300 / count, 200, 230);
            list.append(shown);
        }
        return addApp(QStringLiteral("Crowd"), list);
    }
    // Every preview made shows its own window's picture.
    void expectPicturesOfTheirWindows()
    {
        for (DisplayItem* item : items()) {
            ASSERT_TRUE(item->windowModel());
            const auto* shown = desktop->window(item->windowModel()->windowID());
            ASSERT_TRUE(shown);
            const QImage picture = item->shotView()->image().cgImage();
            ASSERT_FALSE(picture.isNull()) << shown->title.toStdString();
            const QColor seen = picture.pixelColor(picture.width() / 8, picture.height() * 7 / 8);
            EXPECT_LE(std::abs(seen.hue() - shown->color.hue()), 1) << shown->title.toStdString();
        }
    }
};

// 100 windows beside a bottom Dock: the row is 26,010 points long, 1,420 of them in view.
TEST_F(PanelCostTest, AHundredWindowsMakeOnlyThePreviewsInViewAndTheirPictures)
{
    addCrowd(100);
    start();
    const int before = captures();
    hover(QStringLiteral("Crowd"));
    ASSERT_TRUE(panelShown());
    ASSERT_EQ(panel().dataArr().size(), 100);
    EXPECT_EQ(collection().numberOfItems(0), 100);
    // 1,420 points in view and 710 beside it: previews 1 to 9 (each 260 points from x 10).
    const QList<DisplayItem*> made = items();
    ASSERT_EQ(made.size(), 9);
    EXPECT_EQ(made.last()->windowModel()->title(), QStringLiteral("W9"));
    finishWorkers();
    EXPECT_EQ(captures() - before, 9);
    expectPicturesOfTheirWindows();

    // Scrolled to the end of the row: the previews that come are made and given their pictures then, the ones
    // that left are reused.
    auto* clip = qobject_cast<platform::ClipView*>(collection().superview());
    ASSERT_TRUE(clip);
    const int beforeScroll = captures();
    clip->scrollToPoint(QPointF(collection().frame().width(), 0));
    loop().runUntilIdle();
    finishWorkers();
    const QList<DisplayItem*> atTheEnd = items();
    ASSERT_FALSE(atTheEnd.isEmpty());
    EXPECT_LE(atTheEnd.size(), 9);
    EXPECT_EQ(atTheEnd.last()->windowModel()->title(), QStringLiteral("W100"));
    EXPECT_EQ(captures() - beforeScroll, atTheEnd.size());
    expectPicturesOfTheirWindows();
    EXPECT_EQ(collection().findChildren<DisplayItem*>(Qt::FindDirectChildrenOnly).size(), 9);
}

// A window opening while the panel of 100 shows: it is shown again, at the cost of the previews in view.
TEST_F(PanelCostTest, ARefreshCostsThePreviewsInView)
{
    const qint64 pid = addCrowd(100);
    start();
    hover(QStringLiteral("Crowd"));
    finishWorkers();
    ASSERT_TRUE(panelShown());
    const int before = captures();
    desktop->openWindowBehind(pid, window(QStringLiteral("Late")));
    loop().runUntilIdle();
    advance(0.6);
    finishWorkers();
    ASSERT_TRUE(panelShown());
    EXPECT_EQ(panel().dataArr().size(), 101);
    EXPECT_EQ(captures() - before, 9);
    EXPECT_EQ(items().size(), 9);
    expectPicturesOfTheirWindows();
}

// On a 2x screen each picture has the pixels of its preview, and the window server draws no more than that.
TEST_F(PanelCostTest, PicturesHaveThePixelsOfThePreviewOnTheScreen)
{
    desktop->setScreens({ { QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805), 2.0, 1u, true } });
    addCrowd(3);
    start();
    desktop->windowServerService().resetMostPixelsDrawn();
    hover(QStringLiteral("Crowd"));
    finishWorkers();
    ASSERT_EQ(items().size(), 3);
    for (DisplayItem* item : items()) {
        // 900 x 600 fitted into the 240 x 205 screenshot view: 240 x 160 points, 480 x 320 pixels.
        EXPECT_EQ(item->shotView()->frame().size(), QSizeF(240, 205));
        const platform::Image image = item->shotView()->image();
        EXPECT_EQ(image.size(), QSizeF(240, 160));
        ASSERT_EQ(image.representations().size(), 1);
        EXPECT_EQ(image.representations().first().size(), QSize(480, 320));
    }
    EXPECT_EQ(desktop->windowServerService().mostPixelsDrawn(), 480 * 320);
}

// A window server whose pictures wait until the test lets them go, and whose picture of one window then waits
// until every other capture has ended: the workers end in an order the test chooses.
class HeldWindowServer : public platform::WindowServer {
public:
    explicit HeldWindowServer(platform::WindowServer& inner)
        : inner_(inner)
    {
    }
    std::atomic<bool> open { false };
    std::atomic<quint32> last { 0 };

    std::optional<QVariantList> copyWindowInfo(quint32 options, quint32 relativeTo) override
    {
        return inner_.copyWindowInfo(options, relativeTo);
    }
    platform::WindowImage createImage(const QRectF& bounds, quint32 options, quint32 id, quint32 imageOptions) override
    {
        return inner_.createImage(bounds, options, id, imageOptions);
    }
    platform::WindowImage createImageFromArray(
        const QRectF& bounds, const QList<quint32>& ids, quint32 imageOptions) override
    {
        return inner_.createImageFromArray(bounds, ids, imageOptions);
    }
    platform::WindowImage createImageFromArray(
        const QRectF& bounds, const QList<quint32>& ids, quint32 imageOptions, const QSize& pixelSize) override
    {
        // Bounded, so that a failing test ends.
        const QDeadlineTimer deadline(5000);
        while (!open && !deadline.hasExpired())
            std::this_thread::yield();
        while (ids.contains(last) && platform::GlobalQueue::outstanding() > 1 && !deadline.hasExpired())
            std::this_thread::yield();
        return inner_.createImageFromArray(bounds, ids, imageOptions, pixelSize);
    }
    bool preflightScreenCaptureAccess() override { return inner_.preflightScreenCaptureAccess(); }
    bool requestScreenCaptureAccess() override { return inner_.requestScreenCaptureAccess(); }

private:
    platform::WindowServer& inner_;
};

// The pictures are handed to the previews in the order the previews are shown, though the first preview's
// capture ends last.
TEST_F(PanelCostTest, PicturesComeInTheOrderThePreviewsAreShown)
{
    const qint64 pid = addCrowd(5);
    start();
    platform::WindowServer& simulated = platform::WindowServer::shared();
    HeldWindowServer held(simulated);
    held.last = desktop->application(pid)->windows.first().windowNumber;
    platform::WindowServer::install(&held);
    const auto restore = qScopeGuard([&] {
        held.open = true;
        platform::GlobalQueue::waitForIdle(10000);
        platform::WindowServer::install(&simulated);
    });
    hover(QStringLiteral("Crowd"));
    const QList<DisplayItem*> shown = items();
    ASSERT_EQ(shown.size(), 5);
    ASSERT_EQ(shown.first()->windowModel()->windowID(), held.last.load());
    held.open = true;
    ASSERT_TRUE(platform::GlobalQueue::waitForIdle(10000));

    // Every picture has come back; the main loop hands them over a few per turn. After the first turn:
    QList<bool> pictured;
    loop().post([&] {
        for (DisplayItem* item : shown)
            pictured.append(item->shotView()->image().isValid());
    });
    loop().runUntilIdle();
    ASSERT_EQ(pictured.size(), 5);
    EXPECT_TRUE(pictured.first()) << "the first preview waits for pictures that came before it";
    for (int i = 1; i < pictured.size(); ++i)
        EXPECT_TRUE(pictured[i - 1] || !pictured[i]) << "preview " << i + 1 << " has its picture before preview " << i;
    expectPicturesOfTheirWindows();
}

} // namespace
