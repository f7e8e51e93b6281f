#include "PZKit/Views/PZScrollLabel.h"

#include "ManualClock.h"
#include "PointerOnViews.h"

#include "Platform/AppKit/StringDrawing.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <vector>

using pz::PZScrollLabel;

namespace {

const QString longText = QStringLiteral("A rather long window title that cannot fit");

class PZScrollLabelTest : public testsupport::ManualClockTest {
protected:
    // A label 100 points wide and 20 high with the long text, laid out.
    std::unique_ptr<PZScrollLabel> makeLabel(const std::optional<QString>& text = longText)
    {
        auto label = std::make_unique<PZScrollLabel>(QRectF(0, 0, 100, 20));
        label->setText(text);
        label->layoutSubtreeIfNeeded();
        return label;
    }
    static double offset(PZScrollLabel& label)
    {
        return label.textLayer().presentationValue(QStringLiteral("transform.translation.x")).toDouble();
    }
    static void enter(PZScrollLabel& label) { label.mouseEntered(platform::Event {}); }
    static void leave(PZScrollLabel& label) { label.mouseExited(platform::Event {}); }
};

TEST_F(PZScrollLabelTest, StartsWithItsTextLayerAndDefaults)
{
    PZScrollLabel label(QRectF(0, 0, 100, 20));
    EXPECT_TRUE(label.isScrollEnable());
    EXPECT_EQ(label.speed(), 40u);
    EXPECT_EQ(label.text(), std::nullopt);
    EXPECT_EQ(label.textSize(), QSizeF());
    EXPECT_EQ(label.lineBreakMode(), platform::LineBreakMode::ByTruncatingMiddle);
    EXPECT_EQ(label.font().pointSize(), 13);
    EXPECT_EQ(label.textLayer().fontSize(), 13);
    EXPECT_FALSE(label.textLayer().isWrapped());
    ASSERT_NE(label.layer(), nullptr);
    EXPECT_TRUE(label.layer()->masksToBounds());
    EXPECT_EQ(label.layer()->sublayers().size(), 1);
    EXPECT_EQ(label.layer()->sublayers().front().get(), &label.textLayer());
    ASSERT_TRUE(label.textColor().has_value());
    label.setTextColor(std::nullopt);
    EXPECT_EQ(label.textColor(), std::nullopt);
    label.setTextColor(platform::Color::redColor());
    EXPECT_EQ(label.textColor()->qColor(), platform::Color::redColor().qColor());
}

TEST_F(PZScrollLabelTest, TextIsMeasuredWithFontLeadingAndRoundedUp)
{
    auto label = makeLabel();
    const QRectF measured = platform::StringDrawing::boundingRect(longText,
        QSizeF(std::numeric_limits<double>::max(), std::numeric_limits<double>::max()),
        platform::StringDrawingOption::usesLineFragmentOrigin | platform::StringDrawingOption::usesFontLeading,
        platform::Font::systemFont(13));
    EXPECT_EQ(label->textSize(), QSizeF(std::ceil(measured.width()), std::ceil(measured.height())));
    EXPECT_GT(label->textSize().width(), 150) << "wide enough to scroll";
    // The layer at rest is as wide as the view, centred vertically; one tracking area over the bounds.
    const double h = label->textSize().height();
    EXPECT_EQ(label->textLayer().frame(), QRectF(0, (20 - h) * 0.5, 100, h));
    ASSERT_EQ(label->trackingAreas().size(), 1);
    EXPECT_EQ(label->trackingAreas().front()->options(), 0x81u);
    EXPECT_EQ(label->trackingAreas().front()->rect(), QRectF(0, 0, 100, 20));

    // A new font measures the same text again.
    const QSizeF before = label->textSize();
    label->setFont(platform::Font::systemFont(20));
    EXPECT_GT(label->textSize().width(), before.width());
    EXPECT_EQ(label->textLayer().fontSize(), 20);
    EXPECT_EQ(label->text(), longText);

    // fitToText takes the text's size, keeping the origin.
    label->setFrameOrigin(QPointF(5, 6));
    EXPECT_EQ(label->fitToText(), label->textSize());
    EXPECT_EQ(label->frame(), QRectF(QPointF(5, 6), label->textSize()));
}

// 100 points, the measured text, speed 40: to the end, a pause, back, a pause, twice.
TEST_F(PZScrollLabelTest, OffsetsOverTwoCycles)
{
    auto label = makeLabel();
    const double travel = label->textSize().width() - 100;
    const double d = travel / 40; // one scroll
    const double cycle = 2 * d + 1;
    enter(*label);
    EXPECT_EQ(label->textLayer().frame().width(), label->textSize().width()) << "as wide as the text";
    struct Sample {
        double at;
        double expected;
        double tolerance; // the phases end on animation frames
    };
    std::vector<Sample> samples;
    for (int c = 0; c < 2; ++c) {
        const double start = c * cycle;
        samples.push_back({ start + d * 0.25, -travel * 0.25, 3 });
        samples.push_back({ start + d * 0.75, -travel * 0.75, 3 });
        samples.push_back({ start + d + 0.25, -travel, 0.01 }); // first pause: at the end
        samples.push_back({ start + d + 0.5 + d * 0.5, -travel * 0.5, 3 });
        samples.push_back({ start + 2 * d + 0.75, 0, 0.01 }); // second pause: back at the start
    }
    double now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        advance(s.at - now);
        now = s.at;
        EXPECT_NEAR(offset(*label), s.expected, s.tolerance);
    }
}

TEST_F(PZScrollLabelTest, LeavingSnapsBackToTheMiddleTruncatedText)
{
    auto label = makeLabel();
    const QImage rest = label->grabImage(2);
    enter(*label);
    advance(1.0);
    const QImage moving = label->grabImage(2);
    EXPECT_NE(moving, rest);
    leave(*label);
    EXPECT_TRUE(label->textLayer().animationKeys().isEmpty());
    EXPECT_EQ(offset(*label), 0);
    EXPECT_EQ(label->textLayer().frame().width(), 100);
    EXPECT_EQ(label->grabImage(2), rest);
    // At rest the layer cuts the middle out: its drawing differs from the text's own start.
    label->setLineBreakMode(platform::LineBreakMode::ByTruncatingTail);
    EXPECT_NE(label->grabImage(2), rest);
}

TEST_F(PZScrollLabelTest, NothingMovesWhenTheTextFitsScrollingIsOffOrThereIsNoText)
{
    struct Case {
        const char* what;
        std::optional<QString> text;
        bool enabled;
    };
    const std::vector<Case> cases {
        { "fits", QStringLiteral("Short"), true },
        { "disabled", longText, false },
        { "no text", std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto label = makeLabel(c.text);
        label->setScrollEnable(c.enabled);
        int clicks = 0;
        label->setClickHandler([&](PZScrollLabel& clicked) {
            EXPECT_EQ(&clicked, label.get());
            ++clicks;
        });
        enter(*label);
        advance(3);
        EXPECT_TRUE(label->textLayer().animationKeys().isEmpty());
        EXPECT_EQ(offset(*label), 0);
        label->mouseDown(platform::Event {});
        EXPECT_EQ(clicks, 1) << "clicks still reach the handler";
        if (!c.text) {
            EXPECT_TRUE(label->trackingAreas().isEmpty());
            EXPECT_EQ(label->textLayer().frame(), QRectF());
        }
    }
}

TEST_F(PZScrollLabelTest, ClearingTheTextStopsScrollingAndDropsTheTrackingArea)
{
    auto label = makeLabel();
    enter(*label);
    advance(0.5);
    label->setText(std::nullopt);
    EXPECT_TRUE(label->textLayer().animationKeys().isEmpty());
    EXPECT_EQ(label->textSize(), QSizeF());
    label->layoutSubtreeIfNeeded();
    EXPECT_TRUE(label->trackingAreas().isEmpty());
    advance(60);
    EXPECT_TRUE(label->textLayer().animationKeys().isEmpty());
    // Text again: scrolling works again.
    label->setText(longText);
    label->layoutSubtreeIfNeeded();
    EXPECT_EQ(label->trackingAreas().size(), 1);
    enter(*label);
    EXPECT_EQ(label->textLayer().animationKeys(), QStringList { "scroll" });
    // An empty text is a text.
    label->setText(QString(""));
    EXPECT_EQ(label->text(), QString(""));
}

TEST_F(PZScrollLabelTest, SpeedZeroStoresFortyAndSpeedSetsTheDuration)
{
    auto label = makeLabel();
    label->setSpeed(0);
    EXPECT_EQ(label->speed(), 40u);
    label->setSpeed(80);
    EXPECT_TRUE(label->needsLayout());
    label->layoutSubtreeIfNeeded();
    const double travel = label->textSize().width() - 100;
    enter(*label);
    const auto animation = label->textLayer().animationForKey("scroll");
    ASSERT_NE(animation, nullptr);
    EXPECT_DOUBLE_EQ(animation->duration(), travel / 80);
    advance(travel / 80 + 0.1);
    EXPECT_NEAR(offset(*label), -travel, 0.01);
}

TEST_F(PZScrollLabelTest, LineBreakModes)
{
    using Mode = platform::LineBreakMode;
    struct Case {
        Mode written;
        Mode read;
    };
    const std::vector<Case> cases {
        { Mode::ByTruncatingHead, Mode::ByTruncatingHead },
        { Mode::ByTruncatingTail, Mode::ByTruncatingTail },
        { Mode::ByClipping, Mode::ByTruncatingTail }, // ignored: the last one stays
        { Mode::ByWordWrapping, Mode::ByTruncatingTail },
        { Mode::ByTruncatingMiddle, Mode::ByTruncatingMiddle },
        { Mode::ByCharWrapping, Mode::ByTruncatingMiddle },
    };
    PZScrollLabel label(QRectF(0, 0, 100, 20));
    EXPECT_EQ(label.lineBreakMode(), Mode::ByTruncatingMiddle);
    for (const Case& c : cases) {
        label.setLineBreakMode(c.written);
        EXPECT_EQ(label.lineBreakMode(), c.read) << int(c.written);
    }
}

// Leaving in either pause ends the cycle for good; coming back in either pause starts one fresh cycle.
TEST_F(PZScrollLabelTest, LeavingAndReEnteringInEachPause)
{
    for (int pauseIndex = 0; pauseIndex < 2; ++pauseIndex) {
        SCOPED_TRACE(pauseIndex);
        auto label = makeLabel();
        const double travel = label->textSize().width() - 100;
        const double d = travel / 40;
        const double inPause = pauseIndex == 0 ? d + 0.25 : 2 * d + 0.75;

        enter(*label);
        advance(inPause);
        leave(*label);
        EXPECT_TRUE(label->textLayer().animationKeys().isEmpty());
        advance(60);
        EXPECT_TRUE(label->textLayer().animationKeys().isEmpty()) << "no cycle after the leave";
        EXPECT_EQ(offset(*label), 0);
        EXPECT_EQ(label->textLayer().frame().width(), 100);

        enter(*label);
        advance(inPause);
        leave(*label);
        enter(*label);
        // One cycle from the re-entry: moving halfway, then resting at the end; never two at once.
        advance(d * 0.5);
        EXPECT_NEAR(offset(*label), -travel * 0.5, 3);
        EXPECT_EQ(label->textLayer().animationKeys(), QStringList { "scroll" });
        advance(d * 0.5 + 0.25);
        EXPECT_NEAR(offset(*label), -travel, 0.01);
        advance(0.25 + d * 0.5); // halfway back
        EXPECT_NEAR(offset(*label), -travel * 0.5, 3);
        EXPECT_EQ(label->textLayer().animationKeys(), (QStringList { "scroll", "reverseScroll" }));
        leave(*label);
    }
}

TEST_F(PZScrollLabelTest, ALabelDestroyedMidCycleLeavesNothingBehind)
{
    std::shared_ptr<platform::TextLayer> kept;
    {
        auto label = makeLabel();
        kept = std::static_pointer_cast<platform::TextLayer>(label->layer()->sublayers().front());
        enter(*label);
        advance((label->textSize().width() - 100) / 40 + 0.25); // into the first pause: an addition pending
    }
    EXPECT_TRUE(kept->animationKeys().isEmpty());
    advance(60);
    EXPECT_TRUE(kept->animationKeys().isEmpty());

    {
        auto label = makeLabel();
        kept = std::static_pointer_cast<platform::TextLayer>(label->layer()->sublayers().front());
        enter(*label); // an animation running with the label as delegate
        advance(0.3);
    }
    advance(60);
    EXPECT_TRUE(kept->animationKeys().isEmpty());
}

// In a window, with the user's pointer through the input router.
class PZScrollLabelInWindowTest : public testsupport::PointerOnViews {
protected:
    void SetUp() override
    {
        PointerOnViews::SetUp();
        label = new PZScrollLabel(QRectF(20, 20, 100, 20));
        label->setText(longText);
        window->contentView()->addSubview(label);
        window->contentView()->layoutSubtreeIfNeeded();
    }
    // How many of the pictures taken every quarter second over the seconds differ from the one before.
    int changesOver(double seconds)
    {
        int changes = 0;
        QImage before = label->grabImage(1);
        for (double t = 0; t < seconds; t += 0.25) {
            advance(0.25);
            QImage picture = label->grabImage(1);
            changes += picture != before;
            before = std::move(picture);
        }
        return changes;
    }
    PZScrollLabel* label = nullptr;
};

TEST_F(PZScrollLabelInWindowTest, AHoveredLabelKeepsScrollingAfterALayout)
{
    struct Case {
        const char* change;
        std::function<void(PZScrollLabel&)> apply;
    };
    const std::vector<Case> cases {
        { "new title", [](PZScrollLabel& l) { l.setText(longText + QStringLiteral(", now longer still")); } },
        { "resized", [](PZScrollLabel& l) { l.setFrameSize(QSizeF(90, 20)); } },
        { "same title again", [](PZScrollLabel& l) { l.setText(longText); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        moveTo(*window->contentView(), QPointF(300, 200));
        advance(1);
        moveTo(*label, QPointF(10, 10));
        EXPECT_GT(changesOver(1), 2) << "scrolls once hovered";
        c.apply(*label);
        window->contentView()->layoutSubtreeIfNeeded();
        moveTo(*label, QPointF(14, 10));
        // A scroll takes a few seconds each way with half-second pauses: most pictures move.
        EXPECT_GT(changesOver(10), 20);
    }
}

} // namespace
