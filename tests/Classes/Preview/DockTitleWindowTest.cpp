#include "Main/Preview/DockTitleWindow.h"

#include "ManualClock.h"
#include "PZKit/Foundation/StringFunctions.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "ScaledPicture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class DockTitleWindowTest : public testsupport::ManualClockTest {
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
    static double measured(DockTitleWindow& window, const QString& text)
    {
        return pz::textSize(text, window.titleLabel()->font(), std::numeric_limits<double>::max()).width();
    }
    std::unique_ptr<platform::sim::SimulatedDesktop> desktop;
};

TEST_F(DockTitleWindowTest, SizedToTheTitleKeepingItsOrigin)
{
    DockTitleWindow window;
    window.setFrameOrigin(QPointF(300, 200));
    window.setWindowTitle(QStringLiteral("Quarterly report — draft 3"));
    window.applyTitle();
    EXPECT_DOUBLE_EQ(window.frame().width(), measured(window, window.windowTitle()) + 20);
    EXPECT_EQ(window.frame().height(), 25);
    EXPECT_EQ(window.frame().topLeft(), QPointF(300, 200));
    EXPECT_EQ(window.titleLabel()->stringValue(), window.windowTitle());
    // The label is wide enough for the whole title with its cell's inset, and sits in the middle.
    EXPECT_GE(window.titleLabel()->frame().width(), window.titleLabel()->intrinsicContentSize().width());
    EXPECT_NEAR(window.titleLabel()->frame().center().x(), window.frame().width() / 2, 0.5);
}

TEST_F(DockTitleWindowTest, EmptyTitleIsTwentyPointsWide)
{
    DockTitleWindow window;
    window.applyTitle();
    EXPECT_EQ(window.frame().size(), QSizeF(20, 25));
}

TEST_F(DockTitleWindowTest, NoWiderThanTheScreenLessTwentyPoints)
{
    DockTitleWindow window;
    window.setWindowTitle(QString(600, QLatin1Char('W')));
    window.applyTitle();
    EXPECT_EQ(window.frame().width(), 1420);
    EXPECT_LE(window.titleLabel()->frame().width(), 1400);
    // The whole title is kept; only the drawing leaves out its middle.
    EXPECT_EQ(window.titleLabel()->stringValue().size(), 600);
}

TEST_F(DockTitleWindowTest, ReusedAfterClosing)
{
    DockTitleWindow window;
    EXPECT_FALSE(window.isReleasedWhenClosed());
    window.orderFrontRegardless();
    window.close();
    window.setWindowTitle(QStringLiteral("Again"));
    window.applyTitle();
    window.orderFrontRegardless();
    EXPECT_TRUE(window.isVisible());
}

} // namespace

// The material fills the whole window inside corners of 5 points, and the window shows the same at 2x as at 1x.
TEST_F(DockTitleWindowTest, DrawnWholeInsideRoundedCornersAtEveryScale)
{
    DockTitleWindow window;
    window.setWindowTitle(QStringLiteral("Quarterly report"));
    window.applyTitle();
    const QImage one = window.snapshot(1.0);
    ASSERT_EQ(one.size(), window.frame().size().toSize());
    const int w = one.width();
    const int h = one.height();
    for (const QPoint corner : { QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1) })
        EXPECT_LT(one.pixelColor(corner).alpha(), 60) << corner.x() << "," << corner.y();
    // Beside the title, at each end, the material is drawn.
    for (const QPoint inside : { QPoint(3, h / 2), QPoint(w - 4, h / 2), QPoint(w / 2, 1), QPoint(w / 2, h - 2) })
        EXPECT_GT(one.pixelColor(inside).alpha(), 120) << inside.x() << "," << inside.y();
    EXPECT_EQ(testsupport::sameAtScale(one, window.snapshot(2.0), 2), "");
}

// Titles in Chinese, Japanese, Korean and emoji draw their own glyphs, not the missing-glyph boxes that as many
// codepoints no font has draw, at 1x and 2x.
TEST_F(DockTitleWindowTest, TitlesInEveryScriptDrawGlyphsNotBoxes)
{
    const auto drawn = [](const QString& title, double scale) {
        DockTitleWindow window;
        window.setWindowTitle(title);
        window.applyTitle();
        return window.snapshot(scale);
    };
    for (const char* title : testsupport::scriptTitles) {
        const QString text = QString::fromUtf8(title);
        for (const double scale : { 1.0, 2.0 }) {
            const int differing
                = testsupport::differingPixels(drawn(text, scale), drawn(testsupport::missingGlyphs(text), scale));
            EXPECT_GT(differing, 60 * scale * scale) << title << " at " << scale << "x: drawn as boxes";
        }
    }
}
