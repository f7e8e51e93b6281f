#include "PZKit/Foundation/ControlClick.h"

#include "Platform/AppKit/Button.h"

#include "ManualClock.h"
#include "Platform/AppKit/Controls/WindowHost.h"

#include <vector>

using namespace platform;
using pz::ControlClick;

namespace {

class PressRecorder : public View {
    Q_OBJECT
public:
    using View::View;
    int presses = 0;
    void mouseDown(const Event&) override { ++presses; }
};

class ControlClickTest : public testsupport::ManualClockTest { };

TEST_F(ControlClickTest, ClickRunsTheHandlerWithTheControl)
{
    auto* content = new View(QRectF(0, 0, 200, 100));
    auto* button = new Button(QRectF(10, 10, 80, 30));
    content->addSubview(button);
    std::vector<Control*> clicked;
    ControlClick::setClickHandler(*button, [&](Control& control) { clicked.push_back(&control); });
    EXPECT_EQ(button->target(), button);
    EXPECT_EQ(button->action(), "controlClicked");
    EXPECT_TRUE(ControlClick::clickHandler(*button));

    controlstest::WindowHost host(content, WindowStyle::titled);
    host.click(button, QPointF(10, 10));
    EXPECT_EQ(clicked, std::vector<Control*> { button });

    // A handler on one control is not another's.
    auto* other = new Button(QRectF(100, 10, 80, 30));
    content->addSubview(other);
    ControlClick::setClickHandler(*other, nullptr);
    host.click(other, QPointF(10, 10));
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(ControlClickTest, ClearingTheHandlerKeepsTheActionWhichThenDoesNothing)
{
    Button button;
    int calls = 0;
    ControlClick::setClickHandler(button, [&](Control&) { ++calls; });
    button.setTarget(nullptr);
    ControlClick::setClickHandler(button, nullptr);
    EXPECT_FALSE(ControlClick::clickHandler(button));
    EXPECT_EQ(button.target(), &button);
    EXPECT_EQ(button.action(), "controlClicked");
    EXPECT_TRUE(button.sendOwnAction());
    EXPECT_EQ(calls, 0);
}

TEST_F(ControlClickTest, IgnoringMouseEventsLetsClicksThroughToTheViewBelow)
{
    auto* content = new View(QRectF(0, 0, 200, 100));
    auto* below = new PressRecorder(QRectF(0, 0, 200, 100));
    content->addSubview(below);
    auto* button = new Button(QRectF(10, 10, 80, 30));
    content->addSubview(button);
    int calls = 0;
    ControlClick::setClickHandler(*button, [&](Control&) { ++calls; });
    controlstest::WindowHost host(content, WindowStyle::titled);

    EXPECT_FALSE(ControlClick::ignoresMouseEvents(*button));
    ControlClick::setIgnoresMouseEvents(*button, true);
    EXPECT_TRUE(ControlClick::ignoresMouseEvents(*button));
    host.click(button, QPointF(10, 10));
    EXPECT_EQ(below->presses, 1);
    EXPECT_EQ(calls, 0);

    ControlClick::setIgnoresMouseEvents(*button, false);
    host.click(button, QPointF(10, 10));
    EXPECT_EQ(below->presses, 1);
    EXPECT_EQ(calls, 1);
}

} // namespace

#include "ControlClickTest.moc"
