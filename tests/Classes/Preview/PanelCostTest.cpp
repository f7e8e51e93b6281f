// What a panel costs follows what it shows: previews made, and pictures taken, for the part of the row in view
// and a margin; pictures at the size shown, at the screen's scale.

#include "PanelTest.h"

#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/Simulated/SimulatedWindowServer.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
