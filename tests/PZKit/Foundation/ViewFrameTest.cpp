/*
 * Tests pz::ViewFrame, a chaining wrapper that reads a view's frame and sets parts of it. A
 * parameterised fixture places a write-counting receiver beside another view inside a superview,
 * once unflipped and once flipped. Every FrameCase must produce the same frame in both placements,
 * with exactly one setFrame call. The remaining tests cover reads, including negative sizes,
 * no-ops without a superview, chaining, and how yAfter lands on screen under each flip.
 */
#include "PZKit/Foundation/ViewFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Declared in the global namespace, beside QRectF, so gtest finds it by argument lookup when
// printing a failed rectangle comparison.
static void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

// A superview reporting isFlipped, used to check that frame-coordinate results do not depend on
// the superview's flip.
class FlippedView : public platform::View {
public:
    bool isFlipped() const override { return true; }
};

// Counts frame writes: every change is meant to be exactly one.
class CountingView : public platform::View {
public:
    using View::View;
    // Counts each write before passing it on, so a setter built from several parts, such as center
    // or fillSuperview, shows up if it writes more than once.
    void setFrame(const QRectF& frame) override
    {
        ++writes;
        View::setFrame(frame);
    }
    int writes = 0;
};

// name labels the case, change applies one ViewFrame call (optionally relative to the other view),
// and expected is the receiver's frame afterwards.
struct FrameCase {
    const char* name;
    std::function<void(pz::ViewFrame&, const platform::View& other)> change;
    QRectF expected;
};

void PrintTo(const FrameCase& c, std::ostream* os)
{
    *os << c.name;
}

struct Placement {
    bool flipped;
    FrameCase frame;
};

void PrintTo(const Placement& p, std::ostream* os)
{
    *os << p.frame.name << (p.flipped ? " flipped" : "");
}

// The receiver starts at (10, 20, 80 x 30) beside another view at (50, 40, 100 x 60), in a 300 x 200 superview.
class ViewFrameTest : public ::testing::TestWithParam<Placement> {
protected:
    void SetUp() override
    {
        // The cast gives both branches of the conditional the common type View*.
        superview.reset(GetParam().flipped ? static_cast<platform::View*>(new FlippedView) : new platform::View);
        superview->setFrame(QRectF(0, 0, 300, 200));
        receiver = new CountingView(QRectF(10, 20, 80, 30));
        other = new platform::View(QRectF(50, 40, 100, 60));
        superview->addSubview(receiver);
        superview->addSubview(other);
        // Construction and addSubview may already have written the frame, so the count restarts
        // and only the case's own write is measured.
        receiver->writes = 0;
    }
    std::unique_ptr<platform::View> superview;
    CountingView* receiver = nullptr;
    platform::View* other = nullptr;
};

TEST_P(ViewFrameTest, WritesTheFrameOnce)
{
    const FrameCase& c = GetParam().frame;
    // The wrapper is built on the receiver only after SetUp has placed it in the superview, since
    // the superview cases read the superview's size.
    pz::ViewFrame frame(*receiver);
    c.change(frame, *other);
    EXPECT_EQ(receiver->frame(), c.expected);
    EXPECT_EQ(receiver->writes, 1);
}

using F = pz::ViewFrame;
using V = const platform::View&;

// Worked values, with the receiver at 10,20 80x30 and the other view at 50,40 100x60. maxX(200)
// gives x = 200 - 80 = 120. xAfter(o, 8) gives 50 + 100 + 8 = 158. xBefore(o, 8) gives 50 - 8 - 80
// = -38. centerY(o) gives 70 - 15 = 55. centerInSuperview gives ((300-80)/2, (200-30)/2) = (110,
// 85). maxXToSuperview(10) gives 300 - 10 - 80 = 210. The set-prefixed forms give the same frames
// as their short forms.
const FrameCase frameCases[] = {
    { "X", [](F& f, V) { f.x(5); }, QRectF(5, 20, 80, 30) },
    { "Y", [](F& f, V) { f.y(7); }, QRectF(10, 7, 80, 30) },
    { "Width", [](F& f, V) { f.width(50); }, QRectF(10, 20, 50, 30) },
    { "Height", [](F& f, V) { f.height(12); }, QRectF(10, 20, 80, 12) },
    { "MaxX", [](F& f, V) { f.maxX(200); }, QRectF(120, 20, 80, 30) },
    { "MaxY", [](F& f, V) { f.maxY(100); }, QRectF(10, 70, 80, 30) },
    { "CenterX", [](F& f, V) { f.centerX(100); }, QRectF(60, 20, 80, 30) },
    { "CenterY", [](F& f, V) { f.centerY(100); }, QRectF(10, 85, 80, 30) },
    { "Origin", [](F& f, V) { f.origin(QPointF(1, 2)); }, QRectF(1, 2, 80, 30) },
    { "Size", [](F& f, V) { f.size(QSizeF(4, 5)); }, QRectF(10, 20, 4, 5) },
    { "Center", [](F& f, V) { f.center(QPointF(100, 100)); }, QRectF(60, 85, 80, 30) },
    { "Frame", [](F& f, V) { f.frame(QRectF(1, 2, 3, 4)); }, QRectF(1, 2, 3, 4) },
    { "MoveX", [](F& f, V) { f.moveX(5); }, QRectF(15, 20, 80, 30) },
    { "MoveY", [](F& f, V) { f.moveY(-5); }, QRectF(10, 15, 80, 30) },
    { "Move", [](F& f, V) { f.move(QPointF(3, 4)); }, QRectF(13, 24, 80, 30) },
    { "SetCenterX", [](F& f, V) { f.setCenterX(100); }, QRectF(60, 20, 80, 30) },
    { "SetMaxY", [](F& f, V) { f.setMaxY(100); }, QRectF(10, 70, 80, 30) },
    { "SetSize", [](F& f, V) { f.setSize(QSizeF(4, 5)); }, QRectF(10, 20, 4, 5) },
    { "XEqualTo", [](F& f, V o) { f.x(o); }, QRectF(50, 20, 80, 30) },
    { "YEqualTo", [](F& f, V o) { f.y(o); }, QRectF(10, 40, 80, 30) },
    { "OriginEqualTo", [](F& f, V o) { f.origin(o); }, QRectF(50, 40, 80, 30) },
    { "WidthEqualTo", [](F& f, V o) { f.width(o); }, QRectF(10, 20, 100, 30) },
    { "HeightEqualTo", [](F& f, V o) { f.height(o); }, QRectF(10, 20, 80, 60) },
    { "SizeEqualTo", [](F& f, V o) { f.size(o); }, QRectF(10, 20, 100, 60) },
    { "MaxXEqualTo", [](F& f, V o) { f.maxX(o); }, QRectF(70, 20, 80, 30) },
    { "MaxYEqualTo", [](F& f, V o) { f.maxY(o); }, QRectF(10, 70, 80, 30) },
    { "CenterXEqualTo", [](F& f, V o) { f.centerX(o); }, QRectF(60, 20, 80, 30) },
    { "CenterYEqualTo", [](F& f, V o) { f.centerY(o); }, QRectF(10, 55, 80, 30) },
    { "CenterEqualTo", [](F& f, V o) { f.center(o); }, QRectF(60, 55, 80, 30) },
    { "XOffset", [](F& f, V o) { f.x(o, 5); }, QRectF(55, 20, 80, 30) },
    { "YOffset", [](F& f, V o) { f.y(o, 5); }, QRectF(10, 45, 80, 30) },
    { "MaxXOffset", [](F& f, V o) { f.maxX(o, 5); }, QRectF(75, 20, 80, 30) },
    { "MaxYOffset", [](F& f, V o) { f.maxY(o, 5); }, QRectF(10, 75, 80, 30) },
    { "CenterXOffset", [](F& f, V o) { f.centerX(o, 5); }, QRectF(65, 20, 80, 30) },
    { "CenterYOffset", [](F& f, V o) { f.centerY(o, 5); }, QRectF(10, 60, 80, 30) },
    { "XAfter", [](F& f, V o) { f.xAfter(o, 8); }, QRectF(158, 20, 80, 30) },
    { "YAfter", [](F& f, V o) { f.yAfter(o, 8); }, QRectF(10, 108, 80, 30) },
    { "XBefore", [](F& f, V o) { f.xBefore(o, 8); }, QRectF(-38, 20, 80, 30) },
    { "YBefore", [](F& f, V o) { f.yBefore(o, 8); }, QRectF(10, 2, 80, 30) },
    { "CenterInSuperview", [](F& f, V) { f.centerInSuperview(); }, QRectF(110, 85, 80, 30) },
    { "CenterXInSuperview", [](F& f, V) { f.centerXInSuperview(); }, QRectF(110, 20, 80, 30) },
    { "CenterYInSuperview", [](F& f, V) { f.centerYInSuperview(); }, QRectF(10, 85, 80, 30) },
    { "MaxXToSuperview", [](F& f, V) { f.maxXToSuperview(); }, QRectF(220, 20, 80, 30) },
    { "MaxYToSuperview", [](F& f, V) { f.maxYToSuperview(); }, QRectF(10, 170, 80, 30) },
    { "MaxXToSuperviewInset", [](F& f, V) { f.maxXToSuperview(10); }, QRectF(210, 20, 80, 30) },
    { "MaxYToSuperviewInset", [](F& f, V) { f.maxYToSuperview(10); }, QRectF(10, 160, 80, 30) },
    { "FillSuperview",
        [](F& f, V) {
            // The insets are taken as top 1, left 2, bottom 3, right 4. That gives x 2, y 1, width
            // 300 - 2 - 4 = 294 and height 200 - 1 - 3 = 196.
            f.fillSuperview({ 1, 2, 3, 4 });
        },
        QRectF(2, 1, 294, 196) },
};

// Crosses both flips with every case, so each expected frame is checked once unflipped and once
// flipped.
std::vector<Placement> placements()
{
    std::vector<Placement> all;
    for (bool flipped : { false, true })
        for (const FrameCase& c : frameCases)
            all.push_back({ flipped, c });
    return all;
}

// Generated test names must be unique identifiers, so each case name is prefixed with its
// placement and contains no spaces.
INSTANTIATE_TEST_SUITE_P(Superviews, ViewFrameTest, ::testing::ValuesIn(placements()),
    [](const auto& info) { return std::string(info.param.flipped ? "Flipped" : "Unflipped") + info.param.frame.name; });

TEST(ViewFrameReadTest, ReadsTheFrame)
{
    platform::View view(QRectF(10, 20, 80, 30));
    const pz::ViewFrame frame(view);
    EXPECT_EQ(frame.x(), 10);
    EXPECT_EQ(frame.y(), 20);
    EXPECT_EQ(frame.size(), QSizeF(80, 30));
    EXPECT_EQ(frame.origin(), QPointF(10, 20));
    // The centre is origin plus half the size, (10 + 40, 20 + 15). localCenter is half the size
    // alone, measured from the view's own origin.
    EXPECT_EQ(frame.center(), QPointF(50, 35));
    EXPECT_EQ(frame.maxX(), 90);
    EXPECT_EQ(frame.maxY(), 50);
    EXPECT_EQ(frame.localCenter(), QPointF(40, 15));

    // A negative height: maxY is the sum, frameMaxY the standardised maximum.
    view.setFrame(QRectF(10, 20, 80, -30));
    // With height -30, maxY is 20 + (-30) = -10. The standardised rectangle spans -10 to 20, so
    // frameMaxY reports 20.
    EXPECT_EQ(frame.maxY(), -10);
    EXPECT_EQ(frame.frameMaxY(), 20);
    EXPECT_EQ(frame.frameMaxX(), 90);

    // A negative width: maxX is the standardised maximum, the centre the midpoint.
    view.setFrame(QRectF(10, 20, -80, 30));
    // With width -80, the standardised rectangle spans -70 to 10, giving maxX 10. centerX is 10 +
    // (-80)/2 = -30.
    EXPECT_EQ(frame.maxX(), 10);
    EXPECT_EQ(frame.centerX(), -30);
}

TEST(ViewFrameReadTest, SuperviewFunctionsWithoutASuperviewChangeNothing)
{
    CountingView view(QRectF(10, 20, 80, 30));
    view.writes = 0;
    pz::ViewFrame frame(view);
    // Even when nothing is written, each superview call returns the same wrapper, so a chain can
    // continue past it.
    EXPECT_EQ(&frame.centerInSuperview(), &frame);
    frame.maxXToSuperview().fillSuperview({ 1, 1, 1, 1 }).centerYInSuperview();
    EXPECT_EQ(view.frame(), QRectF(10, 20, 80, 30));
    // With no superview there is nothing to measure against, so no call in the chain writes the
    // frame.
    EXPECT_EQ(view.writes, 0);
}

TEST(ViewFrameReadTest, CallsChain)
{
    platform::View superview(QRectF(0, 0, 300, 200));
    auto* icon = new platform::View(QRectF(10, 10, 40, 40));
    auto* label = new platform::View;
    superview.addSubview(icon);
    superview.addSubview(label);
    // The size is set first so the later calls use it. xAfter gives 10 + 40 + 8 = 58, and centerY
    // gives icon centre 30 minus half of 20 = 20.
    pz::frame(*label).size(QSizeF(100, 20)).xAfter(*icon, 8).centerY(*icon);
    EXPECT_EQ(label->frame(), QRectF(58, 20, 100, 20));
}

// The same frame lands on opposite sides of the other view on screen, depending on the superview.
TEST(ViewFrameReadTest, YAfterIsBelowInAFlippedSuperviewAndAboveOtherwise)
{
    for (bool flipped : { false, true }) {
        std::unique_ptr<platform::View> superview(
            flipped ? static_cast<platform::View*>(new FlippedView) : new platform::View);
        superview->setFrame(QRectF(0, 0, 300, 200));
        auto* other = new platform::View(QRectF(0, 40, 100, 60));
        auto* view = new platform::View(QRectF(0, 0, 100, 30));
        superview->addSubview(other);
        superview->addSubview(view);
        // In frame terms y becomes 40 + 60 + 8 = 108 in both cases. An unflipped superview counts
        // y upwards, which puts the view above the other on screen; a flipped one puts it below.
        pz::frame(*view).yAfter(*other, 8);
        // Qt geometry: y grows downwards.
        if (flipped)
            EXPECT_GE(view->geometry().top(), other->geometry().bottom());
        else
            EXPECT_LE(view->geometry().bottom(), other->geometry().top());
    }
}

} // namespace
