// A view's layer painted by the view: background, corner radius, mask shape, shape sublayers.

#include "Platform/AppKit/ShapeLayer.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

#include "ManualClock.h"
#include "ScaledPicture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class LayerPaintingTest : public testsupport::ManualClockTest { };

QColor pixel(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// The view with a layer of that colour whose rounded corners clip it and its subviews.
View* rounded(View* view, const QColor& colour, double radius)
{
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(colour);
    view->layer()->setCornerRadius(radius);
    view->layer()->setMasksToBounds(true);
    return view;
}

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
    EXPECT_EQ(pixel(image, 1, 58).alpha(), 0); // bottom left on screen
    EXPECT_EQ(pixel(image, 1, 1), QColor(0, 255, 0)); // top left
    EXPECT_EQ(pixel(image, 98, 58), QColor(0, 255, 0)); // bottom right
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
    EXPECT_EQ(pixel(image, 90, 10).alpha(), 0); // top right is cut away
    EXPECT_EQ(pixel(image, 70, 30).alpha(), 0); // the child is cut as well
    EXPECT_EQ(pixel(image, 35, 65), QColor(0, 0, 255)); // but shows inside the triangle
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
    rounded(content, QColor(30, 140, 60), 10);
    content->addSubview(rounded(new View(QRectF(120, 20, 60, 60)), QColor(240, 200, 20), 8));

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

namespace {

// A rounded view that counts how often it draws.
class CountingView : public View {
public:
    using View::View;
    void draw(const QRectF&) override { ++draws; }
    int draws = 0;
};

} // namespace

// A subview that changes inside a view clipped by rounded corners repaints its own part only, drawn where a whole
// repaint draws it: through the window's backing store on screen, and through a render of part of the window at
// 1x and 2x. A sibling elsewhere in the clipped view is not drawn again (a picture landing in one preview must not
// redraw the whole panel).
TEST_F(LayerPaintingTest, RepaintingPartOfARoundedViewDrawsOnlyThatPartWhereAWholeRepaintDoes)
{
    // Inside a view that clips its subviews to rounded corners, and inside a plain one (the rounded view's own
    // drawing goes through its soft clip on the window's repaint).
    for (const bool clipped : { true, false }) {
        SCOPED_TRACE(clipped ? "in a rounded view" : "in a plain view");
        Window window(QRectF(0, 0, 200, 100), WindowStyle::borderless);
        window.setOpaque(false);
        window.setBackgroundColor(Color::clearColor());
        View* content = window.contentView();
        if (clipped) {
            rounded(content, QColor(30, 140, 60), 12);
        } else {
            content->setWantsLayer(true);
            content->layer()->setBackgroundColor(QColor(30, 140, 60));
        }
        auto* left = new CountingView(QRectF(10, 20, 70, 60));
        auto* right = new View(QRectF(110, 10, 85, 80)); // reaches into the outline's rounded corners
        content->addSubview(rounded(left, QColor(240, 200, 20), 8));
        content->addSubview(rounded(right, QColor(240, 200, 20), 8));
        window.orderFront();
        QCoreApplication::processEvents();

        const QRect part(right->mapTo(&window, QPoint()), right->size());
        const auto whole = [&](int scale) {
            QImage picture(window.size() * scale, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(scale);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            window.render(&painter, QPoint(), QRegion(window.rect()));
            return picture;
        };
        QImage before[] = { whole(1), whole(2) };
        left->draws = 0;
        right->layer()->setBackgroundColor(QColor(20, 60, 230));

        // On screen: the backing store's next repaint.
        QCoreApplication::processEvents();
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        EXPECT_EQ(left->draws, 0) << "a sibling outside the change was drawn again";
        // The screen's picture has no alpha: the window shows over black.
        QImage overBlack(window.size(), QImage::Format_RGB32);
        overBlack.fill(Qt::black);
        QPainter(&overBlack).drawImage(0, 0, whole(1));
        EXPECT_EQ(testsupport::meanDifference(screen, overBlack), 0.0);

        for (const int scale : { 1, 2 }) {
            SCOPED_TRACE(scale);
            QImage& picture = before[scale - 1];
            left->draws = 0;
            {
                QPainter painter(&picture);
                window.render(&painter, part.topLeft(), QRegion(part));
            }
            EXPECT_EQ(left->draws, 0);
            EXPECT_EQ(testsupport::meanDifference(picture, whole(scale)), 0.0);
        }
    }
}
