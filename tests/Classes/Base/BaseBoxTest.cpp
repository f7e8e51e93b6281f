#include "Base/BaseBox.h"

#include "ManualClock.h"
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
}

} // namespace
