#include "Main/Preview/OperateButton.h"

#include "PZKit/Foundation/ControlClick.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// A large button, so that one point near the centre shows the gradient and nothing of the glyph: below the centre
// for the cross, bar and power symbol, the centre itself for the arrowheads, which leave a gap between them there.
constexpr double side = 60;

QColor pixelNearCentre(OperateButton& button)
{
    const QImage image = button.grabImage(1.0);
    const double below = button.type() == OperateButtonType::fullScreen ? 0.5 : 0.65;
    return image.pixelColor(int(side / 2), int(side * below));
}

void expectNear(const QColor& actual, const QColor& expected, int tolerance = 4)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << "red";
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << "green";
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << "blue";
}

QColor darkened(const QColor& colour, double blackOpacity)
{
    const double keep = 1.0 - blackOpacity;
    return QColor(int(colour.red() * keep + 0.5), int(colour.green() * keep + 0.5), int(colour.blue() * keep + 0.5));
}

struct KindCase {
    OperateButtonType type;
    QColor centre;
};

class OperateButtonDrawing : public ::testing::TestWithParam<KindCase> { };

TEST_P(OperateButtonDrawing, CentreColourAndHoverOverlay)
{
    OperateButton button(GetParam().type);
    button.setFrame(QRectF(0, 0, side, side));
    expectNear(pixelNearCentre(button), GetParam().centre);

    button.mouseEntered(platform::Event {});
    EXPECT_TRUE(button.isMouseEnter());
    expectNear(pixelNearCentre(button), darkened(GetParam().centre, 0.25));

    // Pressing is stronger than hovering.
    button.setHighlighted(true);
    expectNear(pixelNearCentre(button), darkened(GetParam().centre, 0.5));

    button.setHighlighted(false);
    button.mouseExited(platform::Event {});
    EXPECT_FALSE(button.isMouseEnter());
    expectNear(pixelNearCentre(button), GetParam().centre);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OperateButtonDrawing,
    ::testing::Values(KindCase { OperateButtonType::quit, QColor(189, 82, 255) },
        KindCase { OperateButtonType::close, QColor(255, 95, 86) },
        KindCase { OperateButtonType::minimize, QColor(255, 189, 46) },
        KindCase { OperateButtonType::fullScreen, QColor(39, 201, 63) }));

TEST(OperateButton, GradientRunsFromCentreToRim)
{
    OperateButton button(OperateButtonType::close);
    button.setFrame(QRectF(0, 0, side, side));
    const QImage image = button.grabImage(1.0);
    // Beside the rim, inside the ring: near the end colour.
    expectNear(image.pixelColor(int(side / 2), int(side - 4)), QColor(255, 99, 91), 2);
    // Outside the oval nothing is drawn.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(OperateButton, GlyphsDrawInTheirColour)
{
    // The cross of the close button and the bar of the minimise button pass through the centre.
    for (const auto& [type, glyph] : { std::pair { OperateButtonType::close, QColor(77, 0, 0) },
             std::pair { OperateButtonType::minimize, QColor(153, 88, 1) } }) {
        OperateButton button(type);
        button.setFrame(QRectF(0, 0, side, side));
        // Four pixels a point, so that the one-point lines cover whole pixels.
        expectNear(button.grabImage(4.0).pixelColor(int(side * 2), int(side * 2)), glyph, 12);
    }
}

TEST(OperateButton, ActivateDrawsNothing)
{
    OperateButton button(OperateButtonType::activate);
    button.setFrame(QRectF(0, 0, side, side));
    EXPECT_EQ(button.grabImage(1.0).pixelColor(int(side / 2), int(side / 2)).alpha(), 0);
}

TEST(OperateButton, ReleaseSendsTheActionWithoutTracking)
{
    OperateButton button(OperateButtonType::close);
    button.setFrame(QRectF(0, 0, 15, 15));
    int clicks = 0;
    // The button's own handler: the process-wide click hook that other controls rely on stays as it is.
    pz::ControlClick::setClickHandler(button, [&](platform::Control& control) {
        if (&control == &button)
            ++clicks;
    });
    button.mouseDown(platform::Event {});
    EXPECT_FALSE(button.isHighlighted());
    button.mouseUp(platform::Event {});
    EXPECT_EQ(clicks, 1);
}

} // namespace
