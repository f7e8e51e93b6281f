/*
 * Checks PZTool's static helpers against the simulated desktop of the scene fixture. These are the
 * vertical flip about the primary screen, the mapping from Dock orientation codes to positions,
 * and the Dock's thickness measured on its window image.
 */
#include "App/PZTool.h"

#include "SceneFixture.h"

#include <gtest/gtest.h>

namespace {

// The visible frame equals the frame, the scale is 2 and the display ID is 1.
platform::ScreenDescription screenAt(const QRectF& frame)
{
    platform::ScreenDescription screen;
    screen.frame = frame;
    screen.visibleFrame = frame;
    screen.backingScaleFactor = 2;
    screen.displayID = 1;
    return screen;
}

using PZToolTest = testsupport::SceneFixture;

struct FlipCase {
    const char* name;
    QList<QRectF> screens;
    QPointF point;
    QPointF expected;
};

void PrintTo(const FlipCase& c, std::ostream* os)
{
    *os << c.name;
}

class PZToolFlipTest : public PZToolTest, public ::testing::WithParamInterface<FlipCase> { };

TEST_P(PZToolFlipTest, MirrorsYOnThePrimaryScreen)
{
    const FlipCase& c = GetParam();
    QList<platform::ScreenDescription> screens;
    for (const QRectF& frame : c.screens)
        screens.append(screenAt(frame));
    desktop->setScreens(screens);
    // The flip gives y' = h - y, where h is the height of the screen whose frame starts at the
    // origin: 900 - 250 = 650. With no such screen, h is 0 and y just changes sign.
    EXPECT_EQ(PZTool::flip(c.point), c.expected);
    // Flipping twice must give back the point for every layout, including one without screens.
    EXPECT_EQ(PZTool::flip(PZTool::flip(c.point)), c.point);
}

INSTANTIATE_TEST_SUITE_P(Screens, PZToolFlipTest,
    ::testing::Values(FlipCase { "PrimaryTopEdge", { QRectF(0, 0, 1440, 900) }, QPointF(100, 0), QPointF(100, 900) },
        FlipCase { "PrimaryInside", { QRectF(0, 0, 1440, 900) }, QPointF(30, 250), QPointF(30, 650) },
        // The screen at the origin decides, wherever it is in the list.
        FlipCase { "SecondScreenFirst", { QRectF(-1920, 0, 1920, 1080), QRectF(0, 0, 1440, 900) }, QPointF(5, 100),
            QPointF(5, 800) },
        FlipCase { "NoScreenAtOrigin", { QRectF(10, 0, 1440, 900) }, QPointF(100, 40), QPointF(100, -40) },
        FlipCase { "NoScreens", {}, QPointF(7, 8), QPointF(7, -8) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PZToolTest, OrientationCodesGiveDockPositions)
{
    // Only codes 2, 3 and 4 name a side; every other code is unknown.
    const std::pair<int, DockPosition> cases[] = {
        { 2, DockPosition::bottom },
        { 3, DockPosition::left },
        { 4, DockPosition::right },
        { 1, DockPosition::unknown },
        { 0, DockPosition::unknown },
        { 9, DockPosition::unknown },
    };
    for (const auto& [orientation, position] : cases) {
        desktop->setDockOrientation(orientation);
        EXPECT_EQ(PZTool::dockPosition(), position) << "orientation " << orientation;
    }
}

TEST_F(PZToolTest, MeasuresTheDockBandOnItsWindowImage)
{
    // The band plus up to two points of margin on each side, less where the window's edge cuts it.
    const double band = desktop->dockBandRect().height();
    ASSERT_GT(band, 0);
    // With the Dock at the bottom, thickness is the band's height plus at most four points of
    // margin.
    EXPECT_GE(PZTool::dockThickness(true), band);
    EXPECT_LE(PZTool::dockThickness(true), band + 4);

    // Code 3 moves the Dock to the left, where thickness runs along the band's width.
    desktop->setDockOrientation(3);
    const double leftBand = desktop->dockBandRect().width();
    EXPECT_GE(PZTool::dockThickness(false), leftBand);
    EXPECT_LE(PZTool::dockThickness(false), leftBand + 4);
}

} // namespace
