// A view's layer painted by the view: background, corner radius, mask shape, shape sublayers.

#include "Platform/AppKit/ShapeLayer.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ManualClock.h"
#include "ScaledPicture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class LayerPaintingTest : public testsupport::ManualClockTest { };

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

TEST_F(LayerPaintingTest, BackgroundWithCornerRadiusLeavesTheCornersClear)
{
    View view(QRectF(0, 0, 100, 60));
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(QColor(255, 0, 0));
    view.layer()->setCornerRadius(20);
    view.layer()->setMasksToBounds(true);
    auto* child = new View(QRectF(0, 0, 100, 60));
    child->setWantsLayer(true);
    child->layer()->setBackgroundColor(QColor(0, 0, 255));
    view.addSubview(child);
    child->setHidden(true);

    const QImage image = view.grabImage();
    ASSERT_EQ(image.size(), QSize(100, 60));
    EXPECT_EQ(pixel(image, 50, 30), QColor(255, 0, 0));
    EXPECT_EQ(pixel(image, 1, 1).alpha(), 0);
    EXPECT_EQ(pixel(image, 98, 58).alpha(), 0);
    EXPECT_EQ(pixel(image, 50, 1), QColor(255, 0, 0));

    // The rounded outline clips the children as well.
    child->setHidden(false);
    const QImage withChild = view.grabImage();
    EXPECT_EQ(pixel(withChild, 50, 30), QColor(0, 0, 255));
    EXPECT_EQ(pixel(withChild, 1, 1).alpha(), 0);
}

// The rounded outline has soft edges, on the layer's own fill and on the subviews it clips, at any scale. A
// hard clip leaves none of the faint pixels a soft edge has.
TEST_F(LayerPaintingTest, RoundedCornersAreAntialiased)
{
    for (const bool child : { false, true }) {
        for (const double scale : { 1.0, 2.0 }) {
            View view(QRectF(0, 0, 100, 60));
            view.setWantsLayer(true);
            view.layer()->setBackgroundColor(QColor(255, 0, 0));
            view.layer()->setCornerRadius(10);
            view.layer()->setMasksToBounds(true);
            if (child) {
                auto* inside = new View(QRectF(0, 0, 100, 60));
                inside->setWantsLayer(true);
                inside->layer()->setBackgroundColor(QColor(0, 0, 255));
                view.addSubview(inside);
            }
            const QImage image = view.grabImage(scale);
            const int corner = int(10 * scale);
            int faint = 0;
            for (int y = 0; y < corner; ++y)
                for (int x = 0; x < corner; ++x)
                    faint += image.pixelColor(x, y).alpha() > 8 && image.pixelColor(x, y).alpha() < 100;
            EXPECT_GE(faint, corner / 3) << "child " << child << ", scale " << scale;
            EXPECT_EQ(image.pixelColor(50 * scale, 30 * scale), child ? QColor(0, 0, 255) : QColor(255, 0, 0));
        }
    }
}

TEST_F(LayerPaintingTest, MaskedCornersRoundOnlyTheirCorners)
{
    View view(QRectF(0, 0, 100, 60)); // unflipped: minY is the bottom on screen
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(QColor(0, 255, 0));
    view.layer()->setMaskedCorners(CornerMask::minXMinY);
    view.layer()->setCornerRadius(20);
    view.layer()->setMasksToBounds(true);
    const QImage image = view.grabImage();
    EXPECT_EQ(pixel(image, 1, 58).alpha(), 0);             // bottom left on screen
    EXPECT_EQ(pixel(image, 1, 1), QColor(0, 255, 0));      // top left
    EXPECT_EQ(pixel(image, 98, 58), QColor(0, 255, 0));    // bottom right
}

TEST_F(LayerPaintingTest, MaskShapeClipsTheViewAndItsChildren)
{
    View view(QRectF(0, 0, 100, 100));
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(QColor(255, 255, 0));
    auto mask = ShapeLayer::make();
    QPainterPath triangle; // lower-left half in view coordinates (y up)
    triangle.moveTo(0, 0);
    triangle.lineTo(100, 0);
    triangle.lineTo(0, 100);
    triangle.closeSubpath();
    mask->setFrame(QRectF(0, 0, 100, 100));
    mask->setPath(triangle);
    view.layer()->setMask(mask);
    auto* child = new View(QRectF(30, 30, 50, 50));
    child->setWantsLayer(true);
    child->layer()->setBackgroundColor(QColor(0, 0, 255));
    view.addSubview(child);

    // Pixels are read top-down: view point (x, y) is pixel (x, 100 - y).
    const QImage image = view.grabImage();
    EXPECT_EQ(pixel(image, 10, 90), QColor(255, 255, 0)); // near the bottom-left corner on screen
    EXPECT_EQ(pixel(image, 90, 10).alpha(), 0);           // top right is cut away
    EXPECT_EQ(pixel(image, 70, 30).alpha(), 0);           // the child is cut as well
    EXPECT_EQ(pixel(image, 35, 65), QColor(0, 0, 255));   // but shows inside the triangle
}

TEST_F(LayerPaintingTest, ShapeSublayerAndBorderDrawOverTheBackground)
{
    View view(QRectF(0, 0, 40, 40));
    view.setWantsLayer(true);
    view.layer()->setBackgroundColor(QColor(255, 255, 255));
    view.layer()->setBorderColor(QColor(0, 0, 0));
    view.layer()->setBorderWidth(2);
    auto shape = ShapeLayer::make();
    shape->setFrame(QRectF(10, 10, 20, 20));
    QPainterPath square;
    square.addRect(0, 0, 20, 20);
    shape->setPath(square);
    shape->setFillColor(QColor(255, 0, 255));
    view.layer()->insertSublayer(shape, 0);
    const QImage image = view.grabImage();
    EXPECT_EQ(pixel(image, 20, 20), QColor(255, 0, 255));
    EXPECT_EQ(pixel(image, 5, 5), QColor(255, 255, 255));
    EXPECT_EQ(pixel(image, 0, 20), QColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 1, 20), QColor(0, 0, 0));
    EXPECT_EQ(pixel(image, 2, 20), QColor(255, 255, 255));
}

TEST_F(LayerPaintingTest, WindowSnapshotShowsContentAtItsScaleAndAlpha)
{
    Window window(QRectF(0, 0, 50, 40), WindowStyle::borderless);
    window.setOpaque(false);
    window.setBackgroundColor(Color::clearColor());
    window.contentView()->setWantsLayer(true);
    window.contentView()->layer()->setBackgroundColor(QColor(0, 128, 255));
    window.setAlphaValue(0.5);
    const QImage image = window.snapshot(2.0);
    ASSERT_EQ(image.size(), QSize(100, 80));
    EXPECT_NEAR(pixel(image, 50, 40).alphaF(), 0.5, 0.02);
    EXPECT_NEAR(pixel(image, 50, 40).blue(), 255, 2);
}

} // namespace

// A window whose content is clipped by a rounded layer, with a rounded subview of its own, is drawn whole at every
// backing scale: the 2x picture averaged to points is the 1x one.
TEST_F(LayerPaintingTest, RoundedContentIsDrawnWholeAtEveryScale)
{
    Window window(QRectF(0, 0, 200, 100), WindowStyle::borderless);
    window.setOpaque(false);
    window.setBackgroundColor(Color::clearColor());
    View* content = window.contentView();
    content->setWantsLayer(true);
    content->layer()->setBackgroundColor(QColor(30, 140, 60));
    content->layer()->setCornerRadius(10);
    content->layer()->setMasksToBounds(true);
    auto* inner = new View(QRectF(120, 20, 60, 60));
    inner->setWantsLayer(true);
    inner->layer()->setBackgroundColor(QColor(240, 200, 20));
    inner->layer()->setCornerRadius(8);
    inner->layer()->setMasksToBounds(true);
    content->addSubview(inner);

    const QImage one = window.snapshot(1.0);
    ASSERT_EQ(one.size(), QSize(200, 100));
    EXPECT_GT(testsupport::inkByQuadrant(one)[3], 100 * 50 - 40) << "the bottom right quadrant less its corner";
    EXPECT_EQ(one.pixelColor(150, 50), QColor(240, 200, 20));
    for (const int scale : { 2, 3 }) {
        const QImage scaled = window.snapshot(scale);
        EXPECT_EQ(testsupport::sameAtScale(one, scaled, scale), "") << "scale " << scale;
        EXPECT_EQ(scaled.pixelColor(150 * scale, 50 * scale), QColor(240, 200, 20)) << "scale " << scale;
        // The view's own picture at that scale too.
        EXPECT_EQ(testsupport::sameAtScale(content->grabImage(1.0), content->grabImage(scale), scale), "");
    }
}
