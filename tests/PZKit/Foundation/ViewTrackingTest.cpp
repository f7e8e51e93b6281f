#include "PZKit/Foundation/ViewTracking.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewTrackingTest, AreasReportEnteredAndExitedAlways)
{
    platform::View view(QRectF(0, 0, 100, 50));
    platform::View owner;
    const auto area = pz::ViewTracking::addTrackingArea(view, QRectF(5, 5, 10, 10), &owner);
    EXPECT_EQ(area->options(), 129u);
    EXPECT_EQ(area->rect(), QRectF(5, 5, 10, 10));
    // The given owner, not the view.
    EXPECT_EQ(area->owner(), &owner);
    EXPECT_EQ(view.trackingAreas(), QList<std::shared_ptr<platform::TrackingArea>> { area });
}

TEST(ViewTrackingTest, BoundsAreaKeepsTheBoundsOfItsTime)
{
    platform::View view(QRectF(0, 0, 100, 50));
    const auto first = pz::ViewTracking::addBoundsTrackingArea(view);
    EXPECT_EQ(first->owner(), &view);
    view.setFrame(QRectF(0, 0, 200, 80));
    EXPECT_EQ(first->rect(), QRectF(0, 0, 100, 50));

    pz::ViewTracking::removeAllTrackingAreas(view);
    EXPECT_TRUE(view.trackingAreas().isEmpty());
    const auto second = pz::ViewTracking::addBoundsTrackingArea(view);
    EXPECT_EQ(second->rect(), QRectF(0, 0, 200, 80));
    EXPECT_EQ(view.trackingAreas().size(), 1);
}

} // namespace
