// Frames in flipped and unflipped superviews, nested, and after a superview's resize.

#include "Platform/AppKit/View.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class FlippedView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

class ViewGeometryTest : public testsupport::ManualClockTest { };

TEST_F(ViewGeometryTest, FrameReadsBackAndMapsOntoQtGeometry)
{
    struct Case {
        bool flipped;
        QRect expectedQt;
    };
    // Child (10, 20, 30, 40) in a 200 x 100 superview.
    for (const Case& c : { Case { false, QRect(10, 40, 30, 40) }, Case { true, QRect(10, 20, 30, 40) } }) {
        std::unique_ptr<View> parent(
            c.flipped ? new FlippedView(QRectF(0, 0, 200, 100)) : new View(QRectF(0, 0, 200, 100)));
        auto* child = new View(QRectF(10, 20, 30, 40));
        parent->addSubview(child);
        EXPECT_EQ(child->frame(), QRectF(10, 20, 30, 40));
        EXPECT_EQ(child->geometry(), c.expectedQt) << "flipped " << c.flipped;
        EXPECT_EQ(child->superview(), parent.get());
    }
}

TEST_F(ViewGeometryTest, NestedConversionsAcrossFlippedAndUnflipped)
{
    View root(QRectF(0, 0, 300, 200));
    auto* flipped = new FlippedView(QRectF(50, 50, 100, 100)); // top at y 150 in the root
    root.addSubview(flipped);
    auto* inner = new View(QRectF(10, 10, 20, 20)); // 10 below the flipped view's top
    flipped->addSubview(inner);
    // The inner view's bottom-left corner lies at y = 150 - 10 - 20 = 120 in the root.
    EXPECT_EQ(inner->convertTo(QPointF(0, 0), &root), QPointF(60, 120));
    EXPECT_EQ(root.convertTo(QPointF(60, 120), inner), QPointF(0, 0));
    EXPECT_EQ(inner->convertTo(QRectF(0, 0, 20, 20), &root), QRectF(60, 120, 20, 20));
    EXPECT_EQ(inner->mapTo(&root, QPoint(0, 20)), QPoint(60, 200 - 120));
    EXPECT_EQ(root.hitTest(QPointF(65, 125)), inner);
    EXPECT_EQ(root.hitTest(QPointF(55, 60)), flipped);
    EXPECT_EQ(root.hitTest(QPointF(400, 60)), nullptr);
}

TEST_F(ViewGeometryTest, UnflippedSuperviewKeepsDistanceFromBottomOnResize)
{
    View parent(QRectF(0, 0, 200, 100));
    auto* child = new View(QRectF(10, 20, 30, 40));
    parent.addSubview(child);
    parent.setFrameSize(QSizeF(200, 300));
    EXPECT_EQ(child->frame(), QRectF(10, 20, 30, 40));
    EXPECT_EQ(child->geometry(), QRect(10, 300 - 20 - 40, 30, 40));

    FlippedView flipped(QRectF(0, 0, 200, 100));
    auto* top = new View(QRectF(10, 20, 30, 40));
    flipped.addSubview(top);
    flipped.setFrameSize(QSizeF(200, 300));
    EXPECT_EQ(top->geometry(), QRect(10, 20, 30, 40));
}

TEST_F(ViewGeometryTest, AutoresizingSharesTheChange)
{
    View parent(QRectF(0, 0, 200, 100));
    auto* stretch = new View(QRectF(10, 10, 180, 80));
    stretch->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
    auto* pinnedTop = new View(QRectF(10, 70, 20, 20));
    pinnedTop->setAutoresizingMask(Autoresizing::minYMargin);
    parent.addSubview(stretch);
    parent.addSubview(pinnedTop);
    parent.setFrameSize(QSizeF(300, 150));
    EXPECT_EQ(stretch->frame(), QRectF(10, 10, 280, 130));
    EXPECT_EQ(pinnedTop->frame(), QRectF(10, 120, 20, 20));
}

TEST_F(ViewGeometryTest, LayoutPassRunsOnTheNextTurnAndHooksFollow)
{
    struct Counting : View {
        int layouts = 0;
        void layout() override { ++layouts; }
    };
    Counting view;
    int hookRuns = 0;
    const int hook = View::addHook(View::Hook::Layout, [&](View& v) {
        if (&v == &view) {
            ++hookRuns;
        }
    });
    view.setNeedsLayout(true);
    EXPECT_EQ(view.layouts, 0);
    loop().runUntilIdle();
    EXPECT_EQ(view.layouts, 1);
    EXPECT_EQ(hookRuns, 1);
    EXPECT_FALSE(view.needsLayout());
    View::removeHook(hook);
}

} // namespace
