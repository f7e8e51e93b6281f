/*
 * Drives single controls on the ManualClockTest fixture. Buttons and checkboxes send a named
 * action to a target or up the responder chain. Text fields size, wrap and edit through their
 * cells. Image views, boxes, spinners and visual-effect views produce geometry, fills, animation
 * steps and material colours. Actions are named by string and reach Q_INVOKABLE methods, which is
 * why the classes here declare Q_OBJECT and the file includes its moc output. Window-level clicks
 * go through a WindowHost around a content view; other tests call a control directly or grab its
 * image at one pixel per point.
 */
#include "Platform/AppKit/Box.h"
#include "Platform/AppKit/Button.h"
#include "Platform/AppKit/ImageView.h"
#include "Platform/AppKit/ProgressIndicator.h"
#include "Platform/AppKit/TextField.h"
#include "Platform/AppKit/VisualEffectView.h"

#include "ManualClock.h"
#include "WindowHost.h"

#include <QLineEdit>
#include <QPainter>
#include <QTextDocument>

using namespace platform;

namespace {

// An action target whose clicked takes the sender, so each action appends the sending control: the
// list gives both the count and who sent.
class Receiver : public QObject {
    Q_OBJECT
public:
    QList<QObject*> senders;
    Q_INVOKABLE void clicked(QObject* sender) { senders.append(sender); }
};

// A view in the chain above a control that handles the action itself.
class HandlingView : public View {
    Q_OBJECT
public:
    using View::View;
    int handled = 0;
    // Takes no sender, yet the "clicked" action still reaches it when it is found up the chain.
    Q_INVOKABLE void clicked() { ++handled; }
};

using ControlsTest = testsupport::ManualClockTest;

TEST_F(ControlsTest, ButtonClickSendsItsActionToTheTarget)
{
    Receiver receiver;
    auto* content = new View(QRectF(0, 0, 200, 100));
    controlstest::WindowHost host(content);
    Button* button = Button::withTitle(QStringLiteral("Skip"), &receiver, "clicked");
    content->addSubview(button);
    // A full click inside sends one action with the button as sender, and the highlight drops on
    // release.
    host.click(button, QPointF(5, 5));
    ASSERT_EQ(receiver.senders.size(), 1);
    EXPECT_EQ(receiver.senders.front(), button);
    EXPECT_FALSE(button->isHighlighted());

    // Released outside: no click.
    host.send(EventType::LeftMouseDown, button->convertTo(QPointF(5, 5), nullptr));
    // The press alone highlights the button; the release away from it must leave the count at 1.
    EXPECT_TRUE(button->isHighlighted());
    host.send(EventType::LeftMouseUp, QPointF(190, 90));
    EXPECT_EQ(receiver.senders.size(), 1);

    // A disabled button ignores the whole click.
    button->setEnabled(false);
    host.click(button, QPointF(5, 5));
    EXPECT_EQ(receiver.senders.size(), 1);
}

TEST_F(ControlsTest, ToolTipsShowTheirTextPlainly)
{
    Button button;
    // toolTipText returns the text as set, while toolTip() gives the form Qt renders, which
    // QTextDocument must turn back into the same characters.
    button.setToolTipText(QStringLiteral("<b>Show</b> & tell"));
    EXPECT_EQ(button.toolTipText(), QStringLiteral("<b>Show</b> & tell"));
    // Qt shows what it is given as rich text; the characters come out as written.
    QTextDocument shown;
    shown.setHtml(button.toolTip());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("<b>Show</b> & tell"));
    // Empty text leaves no tool tip at all.
    button.setToolTipText(QString());
    EXPECT_TRUE(button.toolTip().isEmpty());
}

// A button that can be the first responder, so that the chain starts at it.
class FocusButton : public Button {
public:
    bool acceptsFirstResponder() override { return true; }
};

TEST_F(ControlsTest, ActionWithoutTargetGoesUpTheResponderChain)
{
    auto* container = new HandlingView(QRectF(0, 0, 200, 100));
    controlstest::WindowHost host(container, WindowStyle::titled);
    auto* button = new FocusButton();
    // No target is set, so sendOwnAction searches from the first responder upward and reaches
    // HandlingView::clicked.
    button->setAction("clicked");
    container->addSubview(button);
    ASSERT_TRUE(host.window().makeFirstResponder(button));
    EXPECT_TRUE(button->sendOwnAction());
    EXPECT_EQ(container->handled, 1);
    // No view in the chain has "missing", so the send reports failure.
    EXPECT_FALSE(button->sendAction("missing", nullptr));
}

TEST_F(ControlsTest, CheckboxFlipsItsStateBeforeTheAction)
{
    Receiver receiver;
    std::unique_ptr<Button> box(Button::checkbox(QStringLiteral("Granted"), &receiver, "clicked"));
    EXPECT_EQ(box->buttonType(), ButtonType::Switch);
    EXPECT_EQ(box->state(), ControlState::off);
    // performClickNow flips the state, then sends; two clicks give on, then off, and two actions.
    box->performClickNow();
    EXPECT_EQ(box->state(), ControlState::on);
    box->performClickNow();
    EXPECT_EQ(box->state(), ControlState::off);
    EXPECT_EQ(receiver.senders.size(), 2);
    EXPECT_GT(box->fittingSize().width(), 14);
}

// The label's pixels equal plain drawing of the same characters, and differ from the text without markup.
TEST_F(ControlsTest, LabelShowsMarkupAsPlainCharacters)
{
    // A label takes markup as plain characters: the fitting width covers the advance of the raw
    // string, rounded up.
    const QString markup = QStringLiteral("<b>Bold</b> &amp; <i>x</i>");
    std::unique_ptr<TextField> label(TextField::labelWithString(markup));
    EXPECT_EQ(label->stringValue(), markup);
    const QFontMetricsF metrics(label->font().qFont());
    EXPECT_GE(label->fittingSize().width(), std::ceil(metrics.horizontalAdvance(markup)));

    std::unique_ptr<TextField> plain(TextField::labelWithString(QStringLiteral("Bold & x")));
    // The text the markup would render to is shorter and gives a narrower label, so the tags and
    // the entity were not interpreted.
    EXPECT_LT(plain->fittingSize().width(), label->fittingSize().width());

    label->setFrame(QRectF(0, 0, 300, 20));
    const QImage shown = label->grabImage(1.0);
    // Counts pixels that are not transparent, to show that something was drawn.
    int inked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            inked += qAlpha(shown.pixel(x, y)) > 0;
    EXPECT_GT(inked, 20);
    // The expected picture draws the raw string with PlainTextLayout on transparent, in the cell's
    // drawing rectangle, with the label's font and resolved text colour.
    QImage expected(shown.size(), shown.format());
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        PlainTextLayout::Options options;
        options.font = label->font().qFont();
        PlainTextLayout::draw(painter, label->cell()->drawingRectForBounds(QRectF(0, 0, 300, 20)), markup, options,
            TextAlignment::Natural, label->textColor().resolved(label->effectiveAppearance()));
    }
    // Both are converted to one format, so the comparison is of pixels alone.
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST_F(ControlsTest, WrappingLabelFitsTheGivenWidthAndLineLimit)
{
    std::unique_ptr<TextField> label(
        TextField::wrappingLabelWithString(QStringLiteral("one two three four five six seven")));
    const QSizeF single = label->cell()->cellSize();
    // cellSize gives the one-line size; half its width forces wrapping.
    const QSizeF narrow = label->sizeThatFits(QSizeF(single.width() / 2, 0));
    EXPECT_LE(narrow.width(), single.width() / 2);
    EXPECT_GT(narrow.height(), single.height());
    label->setMaximumNumberOfLines(1);
    // A one-line limit gives one line's height even at the narrow width.
    EXPECT_EQ(label->sizeThatFits(QSizeF(single.width() / 2, 0)).height(), single.height());
    label->setMaximumNumberOfLines(0);
    // 0 lifts the limit again; the preferred width then makes fittingSize equal the narrow size.
    label->setPreferredMaxLayoutWidth(single.width() / 2);
    EXPECT_EQ(label->fittingSize(), narrow);
}

// A cell that centres its text vertically and opens the editor over the same rectangle.
class CentredCell : public TextFieldCell {
public:
    QRectF drawingRectForBounds(const QRectF& bounds) const override
    {
        // Worked: with bounds 40 high and text needing 16, the offset is (40 − 16) / 2 = 12, so
        // the text spans base y + 12 to base y + 28. A base no taller than the text is used
        // unchanged.
        const QRectF base = TextFieldCell::drawingRectForBounds(bounds);
        const double needed = cellSizeForBounds(bounds).height();
        if (base.height() <= needed)
            return base;
        return QRectF(base.x(), base.y() + (bounds.height() - needed) * 0.5, base.width(), needed);
    }
    void editWithFrame(
        const QRectF& frame, View* view, QLineEdit* editor, QObject* delegate, const Event& event) override
    {
        // The editor gets the centred rectangle, not the full frame, so it opens over the drawn
        // text.
        TextFieldCell::editWithFrame(drawingRectForBounds(frame), view, editor, delegate, event);
    }
    // Every point counts as editable text, so a click anywhere in the frame starts editing.
    unsigned hitTestForEvent(const Event&, const QRectF&, View*) override { return CellHit::editableTextArea; }
};

TEST_F(ControlsTest, ReplacedCellPlacesTheFieldEditorOverTheCentredText)
{
    auto& field = *new TextField(QRectF(0, 0, 120, 40));
    field.setStringValue(QStringLiteral("Title"));
    field.setBezeled(false);
    // The cell is replaced after the value is set, and the value still reads back.
    field.setCell(std::make_unique<CentredCell>());
    EXPECT_EQ(field.stringValue(), "Title");
    controlstest::WindowHost host(&field);
    // (2, 2) is outside the centred text, yet the click starts editing because of hitTestForEvent.
    host.click(&field, QPointF(2, 2));
    QLineEdit* editor = field.currentEditor();
    ASSERT_NE(editor, nullptr);
    const QRectF text = field.cell()->drawingRectForBounds(QRectF(0, 0, 120, 40));
    EXPECT_EQ(editor->geometry(), text.toAlignedRect());
    // The top and bottom margins lie within a point of each other, so the text is centred in the
    // 40 points.
    EXPECT_NEAR(text.top(), 40 - text.bottom(), 1.0);
    EXPECT_EQ(editor->text(), "Title");
}

TEST_F(ControlsTest, ALabelPassesClicksToTheViewHoldingIt)
{
    struct Catcher : View {
        using View::View;
        int downs = 0;
        void mouseDown(const Event&) override { ++downs; }
    };
    auto* holder = new Catcher(QRectF(0, 0, 200, 40));
    controlstest::WindowHost host(holder);
    TextField* label = TextField::labelWithString(QStringLiteral("Window title"));
    // Even when selectable, the label passes the click on: the holder's mouseDown runs and no
    // editor opens.
    label->setSelectable(true);
    holder->addSubview(label);
    host.click(label, QPointF(3, 3));
    EXPECT_EQ(holder->downs, 1);
    EXPECT_EQ(label->currentEditor(), nullptr);
}

TEST_F(ControlsTest, AFieldThatStopsScrollingWrapsAgain)
{
    TextField field(QRectF(0, 0, 60, 200));
    field.setStringValue(QStringLiteral("several words that need more than one line"));
    field.setBezeled(false);
    const double oneLine = field.cell()->cellSize().height();
    // Scrolling turns wrapping off, so the 60-point width gives one line; turning scrolling off
    // turns wrapping back on.
    field.cell()->setScrollable(true);
    EXPECT_FALSE(field.cell()->wraps());
    EXPECT_EQ(field.sizeThatFits(QSizeF(60, 0)).height(), oneLine);
    field.cell()->setScrollable(false);
    EXPECT_TRUE(field.cell()->wraps());
    EXPECT_GT(field.sizeThatFits(QSizeF(60, 0)).height(), oneLine);
}

TEST_F(ControlsTest, ImageRectFollowsAlignmentAndScaling)
{
    // Worked: proportional scaling of 400 into 50 uses 0.125, giving 50 × 50, and centring leaves
    // (100 − 50) / 2 = 25 on the left. Unscaled and bottom-aligned, the image's bottom meets y 50,
    // so its top is 50 − 400 = −350; y grows downward.
    const QSizeF bounds(100, 50);
    const QSizeF image(400, 400);
    struct Case {
        ImageAlignment alignment;
        ImageScaling scaling;
        QRectF expected;
    };
    const Case cases[] = {
        { ImageAlignment::Center, ImageScaling::ProportionallyUpOrDown, QRectF(25, 0, 50, 50) },
        { ImageAlignment::TopLeft, ImageScaling::ProportionallyUpOrDown, QRectF(0, 0, 50, 50) },
        { ImageAlignment::TopRight, ImageScaling::ProportionallyDown, QRectF(50, 0, 50, 50) },
        { ImageAlignment::Center, ImageScaling::AxesIndependently, QRectF(0, 0, 100, 50) },
        { ImageAlignment::BottomLeft, ImageScaling::None, QRectF(0, -350, 400, 400) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageView::imageRect(bounds, image, c.alignment, c.scaling), c.expected) << int(c.alignment);
    // Proportionally down never enlarges.
    EXPECT_EQ(ImageView::imageRect(bounds, QSizeF(10, 10), ImageAlignment::Center, ImageScaling::ProportionallyDown),
        QRectF(45, 20, 10, 10));
}

TEST_F(ControlsTest, CustomBoxInsetsItsContentViewByBorderAndMargins)
{
    Box box(QRectF(0, 0, 200, 100));
    box.setBoxType(BoxType::Custom);
    box.setTitlePosition(TitlePosition::NoTitle);
    box.setBorderWidth(0);
    box.setContentViewMargins(QSizeF(0, 0));
    box.setCornerRadius(15);
    box.layout();
    EXPECT_EQ(box.contentView()->frame(), QRectF(0, 0, 200, 100));
    box.setBorderWidth(2);
    box.setContentViewMargins(QSizeF(5, 3));
    box.layout();
    // Each side is inset by border plus margin: x 2 + 5 = 7, y 2 + 3 = 5, giving a size of 200 −
    // 14 = 186 by 100 − 10 = 90.
    EXPECT_EQ(box.contentView()->frame(), QRectF(7, 5, 186, 90));
    auto* replacement = new View();
    View* old = box.contentView();
    // The old view is detached and the test deletes it; the replacement becomes a subview with the
    // same inset frame.
    box.setContentView(replacement);
    EXPECT_EQ(old->superview(), nullptr);
    delete old;
    EXPECT_EQ(replacement->superview(), &box);
    EXPECT_EQ(replacement->frame(), QRectF(7, 5, 186, 90));
}

TEST_F(ControlsTest, CustomBoxPaintsItsFillInsideTheRoundedCorners)
{
    Box box(QRectF(0, 0, 40, 40));
    box.setBoxType(BoxType::Custom);
    box.setTitlePosition(TitlePosition::NoTitle);
    box.setBorderWidth(0);
    box.setCornerRadius(15);
    box.setFillColor(Color::calibratedRGB(1, 0, 0));
    // With radius 15 in 40 points, the centre is filled red, while (1, 1) and (38, 38) lie outside
    // the corner arcs and stay transparent.
    const QImage shown = box.grabImage(1.0);
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(38, 38).alpha(), 0);
}

TEST_F(ControlsTest, SpinnerTurnsOnTheRunLoopClockWhileAnimated)
{
    ProgressIndicator spinner(QRectF(0, 0, 40, 40));
    spinner.setStyle(ProgressIndicatorStyle::Spinning);
    spinner.startAnimation();
    // Steps advance only with the manual clock; 0.51 seconds gives step 6.
    advance(0.51);
    EXPECT_EQ(spinner.animationStep(), 6);
    spinner.stopAnimation();
    // After stopping, another second leaves the step where it was.
    advance(1.0);
    EXPECT_EQ(spinner.animationStep(), 6);
    EXPECT_FALSE(spinner.isAnimating());
}

TEST_F(ControlsTest, VisualEffectMaterialFollowsTheAppearance)
{
    VisualEffectView effect(QRectF(0, 0, 10, 10));
    effect.setMaterial(VisualEffectMaterial::Popover);
    effect.setState(VisualEffectState::Active);
    effect.setAppearance(Appearance::aqua());
    const QColor light = effect.materialColor();
    effect.setAppearance(Appearance::named(AppearanceNames::vibrantDark));
    const QColor dark = effect.materialColor();
    EXPECT_GT(light.lightness(), 128);
    EXPECT_LT(dark.lightness(), 128);
    // The dark material is also translucent.
    EXPECT_LT(dark.alphaF(), 1.0);
    // A dark material stays dark in a light appearance.
    effect.setAppearance(Appearance::aqua());
    effect.setMaterial(VisualEffectMaterial::Dark);
    EXPECT_LT(effect.materialColor().lightness(), 128);
}

} // namespace

namespace {

TEST_F(ControlsTest, TemplateImageIsTintedWhereTheButtonDrawsIt)
{
    QImage mask(8, 8, QImage::Format_ARGB32_Premultiplied);
    // An opaque black mask; as a template it comes out red at the centre, in the content tint.
    mask.fill(QColor(0, 0, 0, 255));
    Image image = Image::fromQImage(mask);
    image.setTemplate(true);
    std::unique_ptr<Button> button(Button::withImage(image, nullptr, "clicked"));
    button->setBordered(false);
    button->setContentTintColor(Color::calibratedRGB(1, 0, 0));
    button->setFrame(QRectF(0, 0, 8, 8));
    const QImage shown = button->grabImage(1.0);
    const QColor centre = shown.pixelColor(4, 4);
    EXPECT_EQ(centre.red(), 255);
    EXPECT_EQ(centre.green(), 0);
    EXPECT_EQ(centre.alpha(), 255);
    // A plain image keeps its own colours.
    image.setTemplate(false);
    // The non-template image is set on the button again; its black stays, with red 0.
    button->setImage(image);
    EXPECT_EQ(button->grabImage(1.0).pixelColor(4, 4).red(), 0);
}

TEST_F(ControlsTest, AControlPassingMouseEventsThroughLetsClicksReachTheViewBelow)
{
    Receiver receiver;
    auto* content = new View(QRectF(0, 0, 100, 60));
    controlstest::WindowHost host(content);
    Button* below = Button::withTitle(QStringLiteral("Below"), &receiver, "clicked");
    below->setFrame(QRectF(0, 0, 100, 60));
    content->addSubview(below);
    // A bare control on top of the button catches the click by default.
    auto* cover = new Control(QRectF(0, 0, 100, 60));
    content->addSubview(cover);
    host.click(content, QPointF(50, 30));
    EXPECT_TRUE(receiver.senders.isEmpty());
    // Now the click goes past the cover, and the button below sends its action.
    cover->setPassesMouseEventsThrough(true);
    host.click(content, QPointF(50, 30));
    EXPECT_EQ(receiver.senders, QList<QObject*>({ below }));
}

TEST_F(ControlsTest, ControlClickedRunsTheProcessHook)
{
    std::vector<Control*> clicked;
    // The hook is process-wide and captures this test's vector by reference, so it is cleared
    // before the test ends.
    Control::setControlClickedHook([&](Control& control) { clicked.push_back(&control); });
    std::unique_ptr<Button> button(Button::withTitle(QStringLiteral("Quit"), nullptr, "controlClicked"));
    // The button targets itself with "controlClicked", which routes its click to the hook.
    button->setTarget(button.get());
    button->performClickNow();
    Control::setControlClickedHook(nullptr);
    // With the hook cleared, this click records nothing, leaving one entry.
    button->performClickNow();
    EXPECT_EQ(clicked, std::vector<Control*>({ button.get() }));
}

} // namespace

#include "ControlsTest.moc"
