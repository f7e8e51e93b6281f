// Controls as a window shows them: what the pixels of the grabbed window hold.

#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/TextFieldCell.h"
#include "Platform/AppKit/VisualEffectView.h"

#include "ManualClock.h"
#include "ScaledPicture.h"
#include "WindowHost.h"

#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

using ControlDrawingTest = testsupport::ManualClockTest;

// The smallest rectangle of `area` holding every pixel that `ink` picks; empty when none.
QRect inkBounds(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& ink)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(image.pixelColor(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

bool dark(const QColor& c)
{
    return c.lightness() < 110;
}

// A window of the given appearance showing `content`; its picture at one pixel per point.
QImage shown(View* content, const Appearance& appearance = Appearance::aqua())
{
    controlstest::WindowHost host(content);
    host.window().setAppearance(appearance);
    return host.window().snapshot(1.0);
}

View* filled(const QRectF& frame, const QColor& color)
{
    auto* view = new View(frame);
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(color);
    return view;
}

// A field whose cell was replaced by a plain one shows its text on what lies behind: no bezel, border or fill.
TEST_F(ControlDrawingTest, AFieldWithAReplacedCellDrawsPlainTextOnItsBackground)
{
    const QColor item(40, 90, 160);
    for (const Appearance& appearance : { Appearance::aqua(), Appearance::darkAqua() }) {
        View* content = filled(QRectF(0, 0, 200, 40), item);
        auto* title = new TextField(QRectF(10, 10, 180, 20));
        title->setCell(std::make_unique<TextFieldCell>());
        title->setStringValue(QStringLiteral("Preview title"));
        title->setEditable(false);
        content->addSubview(title);
        const QImage image = shown(content, appearance);
        const QRect field(10, 10, 180, 20);
        const QRect inked = inkBounds(image, field, [&](const QColor& c) { return c != item; });
        ASSERT_FALSE(inked.isEmpty()) << appearance.name().toStdString() << ": the text is drawn";
        // Only the text differs from the item: nothing along the field's edges.
        EXPECT_TRUE(field.adjusted(1, 1, -1, -1).contains(inked)) << appearance.name().toStdString();
        EXPECT_LT(inked.width(), 120) << appearance.name().toStdString();
    }
}

TEST_F(ControlDrawingTest, AViewHiddenBeforeOrAfterItJoinsTheWindowIsNotDrawn)
{
    for (const bool beforeSuperview : { true, false }) {
        auto* content = new View(QRectF(0, 0, 100, 50));
        View* red = filled(QRectF(10, 10, 30, 30), QColor(255, 0, 0));
        if (beforeSuperview)
            red->setHidden(true);
        content->addSubview(red);
        if (!beforeSuperview)
            red->setHidden(true);
        controlstest::WindowHost host(content);
        EXPECT_NE(host.window().snapshot(1.0).pixelColor(25, 25), QColor(255, 0, 0)) << beforeSuperview;
        red->setHidden(false);
        EXPECT_EQ(host.window().snapshot(1.0).pixelColor(25, 25), QColor(255, 0, 0)) << beforeSuperview;
    }
}

TEST_F(ControlDrawingTest, PushButtonTitlesAreCentredInTheBezel)
{
    for (const char* title : { "OK", "Quit", "Skip", "Authorize" }) {
        auto* content = new View(QRectF(0, 0, 240, 40));
        Button* button = Button::withTitle(QString::fromLatin1(title), nullptr, {});
        button->setFrame(QRectF(20, 10, 200, button->frame().height()));
        content->addSubview(button);
        const QImage image = shown(content);
        const QRect ink = inkBounds(image, QRect(22, 10, 196, 21), dark);
        ASSERT_FALSE(ink.isEmpty()) << title;
        EXPECT_NEAR((ink.left() + ink.right() + 1) / 2.0, 120, 1.5) << title;
    }
}

// A checkbox sized to fit draws what a roomier one draws: the whole title.
TEST_F(ControlDrawingTest, AFittedCheckboxDrawsItsWholeTitle)
{
    for (const char* title : { "Accessibility", "Screen Recording", "Full Disk Access" }) {
        Button* fitted = Button::checkbox(QString::fromLatin1(title), nullptr, {});
        Button* roomy = Button::checkbox(QString::fromLatin1(title), nullptr, {});
        const QSizeF size = fitted->frame().size();
        fitted->setFrameOrigin(QPointF(0, 0));
        roomy->setFrame(QRectF(0, 40, size.width() + 40, size.height()));
        auto* content = new View(QRectF(0, 0, size.width() + 40, 40 + size.height()));
        content->addSubview(fitted);
        content->addSubview(roomy);
        const QImage image = shown(content);
        // The content is not flipped: the roomy one is drawn at the top, the fitted one at the bottom.
        const int width = int(size.width());
        const int height = int(size.height());
        const int bottom = image.height() - height;
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += image.pixelColor(x, y) != image.pixelColor(x, bottom + y);
        EXPECT_EQ(differing, 0) << title;
        EXPECT_FALSE(inkBounds(image, QRect(20, bottom, width - 20, height), dark).isEmpty()) << title;
    }
}

// The rounded bezel keeps its height whatever the title it was fitted to.
TEST_F(ControlDrawingTest, APushButtonFittedWithoutATitleHasTheBezelsHeight)
{
    const auto bezelRows = [](const QString& title) {
        auto* content = new View(QRectF(0, 0, 120, 40));
        Button* button = Button::withTitle(title, nullptr, {});
        button->setFrameOrigin(QPointF(10, 10));
        content->addSubview(button);
        button->setTitle(QStringLiteral("Type"));
        const QImage image = shown(content);
        const QColor background = image.pixelColor(5, 5);
        int rows = 0;
        for (int y = 0; y < image.height(); ++y)
            rows += image.pixelColor(10 + 6 + 3, y) != background; // inside the bezel, past the frame's inset
        return rows;
    };
    EXPECT_GE(bezelRows(QStringLiteral("Record")), 20);
    EXPECT_EQ(bezelRows(QString()), bezelRows(QStringLiteral("Record")));
}

// A material is lighter (light) or darker (dark) than the window behind it and lets a colour beneath show.
TEST_F(ControlDrawingTest, MaterialsStandOutFromTheWindowAndLetWhatIsBehindShow)
{
    for (const bool darkAppearance : { false, true }) {
        auto* content = new View(QRectF(0, 0, 120, 40));
        content->addSubview(filled(QRectF(0, 0, 40, 40), QColor(255, 0, 0)));
        auto* material = new VisualEffectView(QRectF(20, 0, 80, 40));
        material->setState(VisualEffectState::Active);
        content->addSubview(material);
        const QImage image = shown(content, Appearance::forDark(darkAppearance));
        const QColor window = image.pixelColor(110, 20);
        const QColor over = image.pixelColor(70, 20);
        if (darkAppearance)
            EXPECT_LT(over.lightness(), window.lightness() - 6);
        else
            EXPECT_GT(over.lightness(), window.lightness() + 6);
        const QColor overRed = image.pixelColor(30, 20);
        EXPECT_GT(overRed.red(), overRed.green() + 30) << darkAppearance;
    }
}

// Each line of wrapped centred or right-aligned text sits by its visible characters: the space a line was
// broken at hangs past its end, at every scale.
TEST_F(ControlDrawingTest, WrappedLinesAlignWithoutTheirTrailingSpace)
{
    struct Case {
        TextAlignment alignment;
        double scale;
    };
    for (const Case& c : { Case { TextAlignment::Center, 1 }, Case { TextAlignment::Center, 2 },
             Case { TextAlignment::Right, 1 }, Case { TextAlignment::Right, 2 } }) {
        const std::string label
            = (c.alignment == TextAlignment::Center ? "centred at " : "right at ") + std::to_string(int(c.scale)) + "x";
        auto* content = new View(QRectF(0, 0, 120, 80));
        // Letters without ascenders or descenders leave blank rows between the lines; one word fits a line.
        TextField* field = TextField::wrappingLabelWithString(QStringLiteral("mmmm mmmm mmmm"));
        field->setAlignment(c.alignment);
        field->setFrame(QRectF(10, 0, 100, 80));
        content->addSubview(field);
        controlstest::WindowHost host(content);
        const QImage image = host.window().snapshot(c.scale);
        // Each line's ink, in points.
        std::vector<QRectF> lines;
        QRect line;
        for (int y = 0; y < image.height(); ++y) {
            const QRect row = inkBounds(image, QRect(0, y, image.width(), 1), dark);
            if (!row.isEmpty()) {
                line |= row;
            } else if (!line.isEmpty()) {
                lines.push_back(QRectF(line.topLeft() / c.scale, QSizeF(line.size()) / c.scale));
                line = {};
            }
        }
        ASSERT_EQ(lines.size(), 3u) << label;
        for (const QRectF& each : lines) {
            if (c.alignment == TextAlignment::Center) {
                EXPECT_NEAR(each.center().x(), lines.back().center().x(), 0.5) << label;
            } else {
                EXPECT_NEAR(each.right(), lines.back().right(), 0.5) << label;
            }
        }
    }
}

// Text in any script draws its own glyphs through the fonts' fallbacks: Chinese, Japanese and Korean titles and
// emoji are not the missing-glyph boxes that as many codepoints no font has draw, and emoji keep their colours.
TEST_F(ControlDrawingTest, TitlesInEveryScriptDrawGlyphsNotBoxes)
{
    const auto drawn = [](const QString& text, double scale) {
        auto* content = new View(QRectF(0, 0, 200, 30));
        TextField* label = TextField::labelWithString(text);
        label->setFrame(QRectF(10, 5, 180, 20));
        content->addSubview(label);
        controlstest::WindowHost host(content);
        return host.window().snapshot(scale);
    };
    for (const char* title : testsupport::scriptTitles) {
        const QString text = QString::fromUtf8(title);
        for (const double scale : { 1.0, 2.0 }) {
            const std::string label = std::string(title) + " at " + std::to_string(int(scale)) + "x";
            const QImage glyphs = drawn(text, scale);
            int inked = 0;
            int coloured = 0;
            for (int y = 0; y < glyphs.height(); ++y) {
                for (int x = 0; x < glyphs.width(); ++x) {
                    const QColor c = glyphs.pixelColor(x, y);
                    inked += dark(c);
                    coloured += c.hsvSaturation() > 120 && c.value() > 80;
                }
            }
            const int differing = testsupport::differingPixels(glyphs, drawn(testsupport::missingGlyphs(text), scale));
            EXPECT_GT(inked, 20 * scale * scale) << label;
            EXPECT_GT(differing, 60 * scale * scale) << label << ": drawn as the missing-glyph boxes";
            if (text.startsWith(QString::fromUtf8("📚"))) {
                EXPECT_GT(coloured, 20 * scale * scale) << label << ": emoji in colour";
            }
        }
    }
}

} // namespace
