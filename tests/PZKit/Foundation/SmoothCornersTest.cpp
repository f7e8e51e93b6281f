#include "PZKit/Foundation/SmoothCorners.h"
#include "PZKit/Foundation/NSViewCornerBezierPath.h"

#include "Platform/Foundation/ProcessInfo.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using pz::NSViewCornerBezierPath;
using pz::NSViewMaskCorner;
using pz::SmoothCorners;
using Type = platform::BezierPath::ElementType;

struct Expected {
    Type type;
    std::vector<QPointF> points; // curve: end point, control 1, control 2
};

std::vector<Expected> elementsOf(const platform::BezierPath& path)
{
    std::vector<Expected> result;
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto element = path.elementAt(i);
        switch (element.type) {
        case Type::MoveTo:
        case Type::LineTo:
            result.push_back({ element.type, { element.points[0] } });
            break;
        case Type::CurveTo:
            result.push_back({ element.type, { element.points[2], element.points[0], element.points[1] } });
            break;
        case Type::ClosePath:
            result.push_back({ element.type, {} });
            break;
        }
    }
    return result;
}

void expectElements(const platform::BezierPath& path, const std::vector<Expected>& expected)
{
    const auto actual = elementsOf(path);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].type, expected[i].type) << "element " << i;
        ASSERT_EQ(actual[i].points.size(), expected[i].points.size()) << "element " << i;
        for (size_t p = 0; p < expected[i].points.size(); ++p) {
            EXPECT_NEAR(actual[i].points[p].x(), expected[i].points[p].x(), 1e-9) << "element " << i << " point " << p;
            EXPECT_NEAR(actual[i].points[p].y(), expected[i].points[p].y(), 1e-9) << "element " << i << " point " << p;
        }
    }
}

// Radius 16 on 200 x 100: every edge gives 1.28195 x 16 = 20.5112 to each of its corners.
TEST(NSViewCornerBezierPathTest, RadiusSixteenOnTwoHundredByOneHundred)
{
    const auto path = NSViewCornerBezierPath::smoothCornerPath(QRectF(0, 0, 200, 100), 16, 16, 16, 16);
    EXPECT_EQ(path.coeff, 1.28195);
    const double r = 16;
    auto curves = [r](QPointF p0, QPointF u, QPointF v, double s) {
        auto at = [&](QPointF from, double a, double b) { return from + r * (a * u + b * v); };
        const QPointF p1 = at(p0, 0.77037, 0.13357);
        const QPointF p2 = at(p1, 0.37801, 0.37801);
        const QPointF p3 = at(p2, 0.13357, 0.77037);
        return std::vector<Expected> {
            { Type::CurveTo, { p1, at(p0, 0.44576, 0), at(p0, 0.6074, 0.04641) } },
            { Type::CurveTo, { p2, at(p1, 0.16296, 0.08715), at(p1, 0.290086, s) } },
            { Type::CurveTo, { p3, at(p2, 0.08715, 0.16296), at(p2, 0.13357, 0.32461) } },
        };
    };
    std::vector<Expected> expected { { Type::MoveTo, { { 20.5112, 0 } } }, { Type::LineTo, { { 179.4888, 0 } } } };
    auto add = [&](const std::vector<Expected>& part) { expected.insert(expected.end(), part.begin(), part.end()); };
    add(curves({ 179.4888, 0 }, { 1, 0 }, { 0, 1 }, 0.215));
    expected.push_back({ Type::LineTo, { { 200, 79.4888 } } });
    add(curves({ 200, 79.4888 }, { 0, 1 }, { -1, 0 }, 0.21505));
    expected.push_back({ Type::LineTo, { { 20.5112, 100 } } });
    add(curves({ 20.5112, 100 }, { -1, 0 }, { 0, -1 }, 0.215));
    expected.push_back({ Type::LineTo, { { 0, 20.5112 } } });
    add(curves({ 0, 20.5112 }, { 0, -1 }, { 1, 0 }, 0.21505));
    expected.push_back({ Type::ClosePath, {} });
    expectElements(path, expected);

    // Spot checks against the figures themselves: the first curve of the (W, 0) corner and the corner ends.
    const auto first = path.elementAt(2);
    EXPECT_NEAR(first.points[2].x(), 179.4888 + 16 * 0.77037, 1e-9);
    EXPECT_NEAR(first.points[2].y(), 16 * 0.13357, 1e-9);
    EXPECT_NEAR(path.elementAt(4).points[2].x(), 200, 1e-9);
    EXPECT_NEAR(path.elementAt(4).points[2].y(), 20.5112, 1e-9);
    EXPECT_NEAR(path.elementAt(16).points[2].x(), 20.5112, 1e-9) << "the last corner ends where the path began";
    EXPECT_NEAR(path.elementAt(16).points[2].y(), 0, 1e-9);
}

TEST(NSViewCornerBezierPathTest, AZeroRadiusGivesASharpCorner)
{
    const auto path = NSViewCornerBezierPath::smoothCornerPath(QRectF(0, 0, 200, 100), 10, 0, 10, 10);
    // The (W, 0) corner: the line runs into the corner point and the three curves collapse onto it (a path
    // drops curves of no length), so the next element leaves the corner along the right edge.
    EXPECT_EQ(path.elementAt(1).type, Type::LineTo);
    EXPECT_EQ(path.elementAt(1).points[0], QPointF(200, 0));
    EXPECT_EQ(path.elementAt(2).type, Type::LineTo);
    EXPECT_NEAR(path.elementAt(2).points[0].x(), 200, 1e-9);
    EXPECT_NEAR(path.elementAt(2).points[0].y(), 100 - 12.8195, 1e-9);
    EXPECT_TRUE(path.contains(QPointF(199.5, 0.5))) << "the corner itself is inside";
    const auto rounded = NSViewCornerBezierPath::smoothCornerPath(QRectF(0, 0, 200, 100), 10, 10, 10, 10);
    EXPECT_FALSE(rounded.contains(QPointF(199.5, 0.5)));
}

TEST(NSViewCornerBezierPathTest, RadiiTooLargeForAnEdgeAreNotReduced)
{
    // 1.28195 x 100 from each end of a 200 wide edge: the line along y = 0 runs backwards.
    const auto path = NSViewCornerBezierPath::smoothCornerPath(QRectF(0, 0, 200, 100), 100, 100, 100, 100);
    EXPECT_NEAR(path.elementAt(0).points[0].x(), 128.195, 1e-9);
    EXPECT_NEAR(path.elementAt(1).points[0].x(), 71.805, 1e-9);
    EXPECT_NEAR(path.elementAt(5).points[0].y(), 100 - 128.195, 1e-9);
}

TEST(NSViewCornerBezierPathTest, ConversionKeepsEveryElement)
{
    const auto path = NSViewCornerBezierPath::smoothCornerPath(QRectF(0, 0, 200, 100), 16, 8, 4, 2);
    const QPainterPath converted = path.cgPathValue();
    ASSERT_EQ(converted.elementCount(), path.painterPath().elementCount());
    for (int i = 0; i < converted.elementCount(); ++i) {
        EXPECT_EQ(converted.elementAt(i).type, path.painterPath().elementAt(i).type);
        EXPECT_EQ(QPointF(converted.elementAt(i)), QPointF(path.painterPath().elementAt(i)));
    }
}

class SmoothCornersTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        view.setFrame(QRectF(0, 0, 200, 100));
        view.setWantsLayer(true);
        view.layer()->setBackgroundColor(Qt::red);
    }
    static bool clear(const QImage& image, int x, int y) { return image.pixelColor(x, y).alpha() == 0; }
    static bool opaque(const QImage& image, int x, int y) { return image.pixelColor(x, y).alpha() == 255; }
    platform::View view;
};

TEST_F(SmoothCornersTest, CornerPixelsAreTransparentAndTheCentreOpaque)
{
    QImage plain = view.grabImage();
    EXPECT_TRUE(opaque(plain, 0, 0)) << "no rounding before the corners are set";

    SmoothCorners::setSmoothCorners(view, 16);
    EXPECT_TRUE(SmoothCorners::hooksInstalled());
    EXPECT_TRUE(view.needsLayout());
    const QImage image = view.grabImage();
    for (const QPoint corner : { QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99), QPoint(3, 3) })
        EXPECT_TRUE(clear(image, corner.x(), corner.y())) << corner.x() << ", " << corner.y();
    EXPECT_TRUE(opaque(image, 100, 50));
    EXPECT_TRUE(opaque(image, 100, 0)) << "the straight part of the edge";
    EXPECT_TRUE(opaque(image, 0, 50));
    ASSERT_NE(SmoothCorners::maskLayer(view), nullptr);
    EXPECT_EQ(view.layer()->mask(), SmoothCorners::maskLayer(view));
    EXPECT_EQ(SmoothCorners::maskLayer(view)->frame(), QRectF(0, 0, 200, 100));
}

TEST_F(SmoothCornersTest, TheMaskFollowsTheViewsSize)
{
    SmoothCorners::setSmoothCorners(view, 16);
    view.layoutSubtreeIfNeeded();
    view.setFrameSize(QSizeF(300, 120));
    const auto mask = SmoothCorners::maskLayer(view);
    EXPECT_EQ(mask->frame(), QRectF(0, 0, 300, 120));
    EXPECT_NEAR(mask->path().boundingRect().width(), 300, 1e-9);
    const QImage image = view.grabImage();
    EXPECT_TRUE(clear(image, 299, 0));
    EXPECT_TRUE(opaque(image, 280, 60));
}

TEST_F(SmoothCornersTest, TopLeftRoundsTheBottomLeftCornerOfAnUnflippedView)
{
    SmoothCorners::setSmoothCorners(view, NSViewMaskCorner { 30, 0, 0, 0 });
    const QImage image = view.grabImage(); // Qt's image runs top down
    EXPECT_TRUE(clear(image, 1, 98)) << "bottom left on screen";
    EXPECT_TRUE(opaque(image, 0, 0));
    EXPECT_TRUE(opaque(image, 199, 0));
    EXPECT_TRUE(opaque(image, 199, 99));
}

TEST_F(SmoothCornersTest, NoRadiusRemovesTheMaskAndLeavesTheBorder)
{
    SmoothCorners::setSmoothCorners(view, 16);
    SmoothCorners::setSmoothBorder(view, platform::Color(Qt::blue), 2);
    view.layoutSubtreeIfNeeded();
    const auto border = SmoothCorners::borderLayer(view);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->lineWidth(), 4) << "twice the width: the mask cuts the outer half away";
    EXPECT_EQ(border->strokeColor(), QColor(Qt::blue));
    EXPECT_EQ(border->fillColor().alpha(), 0);
    EXPECT_EQ(border->superlayer(), view.layer());
    EXPECT_EQ(view.layer()->sublayers().front(), border) << "below every other sublayer";
    EXPECT_EQ(border->path(), SmoothCorners::maskLayer(view)->path());

    SmoothCorners::setSmoothCorners(view, NSViewMaskCorner {});
    EXPECT_FALSE(SmoothCorners::corners(view));
    EXPECT_EQ(SmoothCorners::maskLayer(view), nullptr);
    EXPECT_EQ(view.layer()->mask(), nullptr);
    EXPECT_EQ(SmoothCorners::borderLayer(view), border);
    const QPainterPath before = border->path();
    view.setFrameSize(QSizeF(300, 100));
    EXPECT_EQ(border->path(), before) << "no longer updated";
    EXPECT_TRUE(opaque(view.grabImage(), 0, 0));
}

TEST_F(SmoothCornersTest, ZeroWidthRemovesTheBorderAndKeepsTheCorners)
{
    SmoothCorners::setSmoothCorners(view, 16);
    SmoothCorners::setSmoothBorder(view, platform::Color(Qt::blue), 1);
    view.layoutSubtreeIfNeeded();
    const auto border = SmoothCorners::borderLayer(view);
    SmoothCorners::setSmoothBorder(view, platform::Color(Qt::blue), 0);
    EXPECT_EQ(SmoothCorners::borderLayer(view), nullptr);
    EXPECT_EQ(border->superlayer(), nullptr);
    EXPECT_TRUE(view.layer()->sublayers().isEmpty());
    EXPECT_NE(view.layer()->mask(), nullptr);
    EXPECT_TRUE(clear(view.grabImage(), 0, 0));
}

TEST_F(SmoothCornersTest, ABorderWithoutCornersIsKeptButNotDrawn)
{
    SmoothCorners::setSmoothBorder(view, platform::Color(Qt::blue), 3);
    view.layoutSubtreeIfNeeded();
    const auto border = SmoothCorners::borderLayer(view);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->superlayer(), nullptr);
    EXPECT_TRUE(border->path().isEmpty());
    EXPECT_EQ(view.grabImage().pixelColor(100, 1), QColor(Qt::red));
}

TEST_F(SmoothCornersTest, ABorderStrokesTheOutlineInside)
{
    SmoothCorners::setSmoothCorners(view, 16);
    SmoothCorners::setSmoothBorder(view, platform::Color(Qt::blue), 3);
    const QImage image = view.grabImage();
    EXPECT_EQ(image.pixelColor(100, 1), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::red));
}

TEST_F(SmoothCornersTest, OlderSystemsUseTheElementByElementConversion)
{
    auto& info = platform::ProcessInfo::shared();
    const auto saved = info.operatingSystemVersion();
    info.setOperatingSystemVersion({ 13, 6, 0 });
    SmoothCorners::setSmoothCorners(view, 16);
    const QImage image = view.grabImage();
    info.setOperatingSystemVersion(saved);
    EXPECT_TRUE(clear(image, 0, 0));
    EXPECT_TRUE(opaque(image, 100, 50));
    EXPECT_EQ(SmoothCorners::maskLayer(view)->path(),
        NSViewCornerBezierPath::smoothCornerPath(QRectF(0, 0, 200, 100), 16, 16, 16, 16).cgPathValue());
}

} // namespace
