#include "Base/BaseBox.h"

#include "ManualClock.h"
#include "PZKit/Foundation/SmoothCorners.h"
#include "PZKit/Foundation/ViewStyle.h"
#include "Platform/Simulated/SimulatedDesktop.h"

#include <gtest/gtest.h>

namespace {

class BaseBoxTest : public testsupport::ManualClockTest {
protected:
    void SetUp() override
    {
        ManualClockTest::SetUp();
        platform::sim::Scene scene;
        scene.screens = { { QRectF(0, 0, 1440, 900), QRectF(0, 70, 1440, 805), 1.0, 1u, true } };
        desktop = std::make_unique<platform::sim::SimulatedDesktop>(scene);
        desktop->setSessionBusApplicationsEnabled(false);
        desktop->install();
    }
    void TearDown() override
    {
        desktop.reset();
        ManualClockTest::TearDown();
    }
    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
};

TEST_F(BaseBoxTest, BackgroundFollowsTheAppearance)
{
    BaseBox box(QRectF(0, 0, 100, 60));
    ASSERT_TRUE(box.contentView());
    EXPECT_TRUE(box.contentView()->isFlipped());
    auto background = [&] { return pz::ViewStyle::backgroundColor(*box.contentView()).value_or(platform::Color()); };
    EXPECT_NEAR(background().alphaComponent(), 0.4, 1e-3);
    EXPECT_NEAR(background().redComponent(), 1.0, 1e-3);

    desktop->setDarkAppearance(true);
    loop().runUntilIdle();
    box.effectiveAppearanceDidChange();
    EXPECT_NEAR(background().alphaComponent(), 0.15, 1e-3);
    EXPECT_NEAR(background().redComponent(), 0.0, 1e-3);

    desktop->setDarkAppearance(false);
    loop().runUntilIdle();
    box.effectiveAppearanceDidChange();
    EXPECT_NEAR(background().alphaComponent(), 0.4, 1e-3);
}

TEST_F(BaseBoxTest, CustomBoxWithoutTitleOrBorder)
{
    BaseBox box(QRectF(0, 0, 100, 60));
    EXPECT_EQ(box.boxType(), platform::BoxType::Custom);
    EXPECT_EQ(box.titlePosition(), platform::TitlePosition::NoTitle);
    EXPECT_EQ(box.contentViewMargins(), QSizeF(0, 0));
    EXPECT_EQ(box.borderWidth(), 0);
}

// The content view's corners are smooth ones of 16 points: clear well inside a smaller corner's curve, its
// background everywhere else.
TEST_F(BaseBoxTest, ContentHasSmoothCornersOfSixteenPoints)
{
    BaseBox box(QRectF(0, 0, 100, 60));
    auto* content = box.contentView();
    ASSERT_TRUE(content);
    const auto corners = pz::SmoothCorners::corners(*content);
    ASSERT_TRUE(corners);
    content->layoutSubtreeIfNeeded();
    const QImage picture = content->grabImage(1.0);
    ASSERT_EQ(picture.size(), QSize(100, 60));
    for (const QPoint near : { QPoint(3, 3), QPoint(96, 3), QPoint(3, 56), QPoint(96, 56) })
        EXPECT_LT(picture.pixelColor(near).alpha(), 10) << near.x() << "," << near.y();
    for (const QPoint inside : { QPoint(50, 30), QPoint(10, 10), QPoint(50, 1), QPoint(1, 30) })
        EXPECT_NEAR(picture.pixelColor(inside).alpha(), 102, 3) << inside.x() << "," << inside.y();
}

} // namespace
