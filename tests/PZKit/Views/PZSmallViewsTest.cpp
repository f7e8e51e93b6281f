#include "PZKit/Views/PZControl.h"
#include "PZKit/Views/PZFlipView.h"
#include "PZKit/Views/PZTextField.h"

#include "Platform/AppKit/TextFieldCell.h"

#include "ManualClock.h"
#include "Platform/AppKit/Controls/WindowHost.h"

#include <QLineEdit>

#include <vector>

using namespace platform;
using pz::PZControl;
using pz::PZFlipView;
using pz::PZTextField;

namespace {

// Records the clicks that reach it.
class ClickRecorder : public View {
    Q_OBJECT
public:
    using View::View;
    std::vector<EventType> received;
    void mouseDown(const Event& event) override { received.push_back(event.type); }
    void mouseUp(const Event& event) override { received.push_back(event.type); }
};

// The target of a control's action.
class ActionTarget : public QObject {
    Q_OBJECT
public:
    int fired = 0;
    QObject* lastSender = nullptr;
    Q_INVOKABLE void fire(QObject* sender)
    {
        ++fired;
        lastSender = sender;
    }
};

class PZSmallViewsTest : public testsupport::ManualClockTest { };

TEST_F(PZSmallViewsTest, FlipViewTagStartsAtZeroAndCanBeSet)
{
    PZFlipView view;
    EXPECT_EQ(view.tag(), 0);
    view.setTag(7);
    EXPECT_EQ(view.tag(), 7);
    EXPECT_EQ(view.viewWithTag(7), &view);
}

TEST_F(PZSmallViewsTest, FlipViewLaysSubviewsOutFromTheTopLeft)
{
    PZFlipView view(QRectF(0, 0, 100, 80));
    auto* child = new View(QRectF(0, 0, 10, 10));
    view.addSubview(child);
    // On screen (Qt's top-down geometry) the child sits in the top left corner; in a plain view at the bottom.
    EXPECT_EQ(child->geometry().topLeft(), QPoint(0, 0));
    View plain(QRectF(0, 0, 100, 80));
    auto* other = new View(QRectF(0, 0, 10, 10));
    plain.addSubview(other);
    EXPECT_EQ(other->geometry().topLeft(), QPoint(0, 70));
}

TEST_F(PZSmallViewsTest, TextFieldStartsEditableWithItsCentringCell)
{
    PZTextField field;
    EXPECT_TRUE(field.isEditable());
    EXPECT_FALSE(field.lineFeed());
    ASSERT_NE(field.cell(), nullptr);
    EXPECT_TRUE(field.cell()->isScrollable());
    // The kit's cell counts a click outside its frame as one on the text; the platform's would not.
    Event far;
    far.locationInWindow = QPointF(-500, -500);
    EXPECT_EQ(field.cell()->hitTestForEvent(far, QRectF(0, 0, 10, 10), &field), CellHit::editableTextArea);
}

TEST_F(PZSmallViewsTest, LineFeedTogglesScrolling)
{
    PZTextField field;
    field.setLineFeed(true);
    EXPECT_TRUE(field.lineFeed());
    EXPECT_FALSE(field.cell()->isScrollable());
    EXPECT_TRUE(field.cell()->wraps());
    field.setLineFeed(false);
    EXPECT_FALSE(field.lineFeed());
    EXPECT_TRUE(field.cell()->isScrollable());
}

// The drawing rectangle of the kit's cell against the platform's rectangle for the same frame.
TEST_F(PZSmallViewsTest, CellCentresTheTextVertically)
{
    struct Case {
        const char* what;
        bool bezeled;
        double height;
        bool lineFeed;
        QString text;
        bool centred; // else the platform's rectangle unchanged
    };
    const std::vector<Case> cases {
        { "one line, 40 high", false, 40, false, QStringLiteral("Safari"), true },
        { "one line, bezeled", true, 40, false, QStringLiteral("Safari"), true },
        { "empty text", false, 40, false, QString(), true },
        { "wrapped lines shorter than the frame", false, 120, true, QStringLiteral("one two three four five six"),
            true },
        { "frame no taller than the text", false, 10, false, QStringLiteral("Safari"), false },
        { "bezeled frame no taller than the text", true, 20, false, QStringLiteral("Safari"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PZTextField field(QRectF(0, 0, 90, c.height));
        field.setFont(Font::systemFont(13));
        field.setBezeled(c.bezeled);
        field.setLineFeed(c.lineFeed);
        field.setStringValue(c.text);
        TextFieldCell platformCell;
        platformCell.takeContentFrom(*field.cell());
        platformCell.setBezeled(field.cell()->isBezeled()); // a cell's own bezel is not content
        platformCell.setScrollable(field.cell()->isScrollable());

        const QRectF bounds(0, 0, 90, c.height);
        const QRectF base = platformCell.drawingRectForBounds(bounds);
        const QRectF rect = field.cell()->drawingRectForBounds(bounds);
        const double needed = platformCell.cellSizeForBounds(bounds).height();
        if (!c.centred) {
            EXPECT_EQ(rect, base);
            continue;
        }
        EXPECT_EQ(rect.x(), base.x());
        EXPECT_EQ(rect.width(), base.width());
        EXPECT_EQ(rect.height(), needed);
        // The text is drawn from the rectangle's top; its own height is the needed height less the bezel's
        // padding above and below. It has equal space above and below it in the frame.
        const double padding = base.y() - bounds.y();
        const double textTop = rect.y();
        const double textBottom = rect.y() + needed - 2 * padding;
        EXPECT_DOUBLE_EQ(textTop - bounds.top(), bounds.bottom() - textBottom);
    }
}

TEST_F(PZSmallViewsTest, FieldEditorOpensOverTheCentredText)
{
    auto* content = new View(QRectF(0, 0, 200, 100));
    auto* field = new PZTextField(QRectF(10, 30, 150, 40));
    field->setFont(Font::systemFont(13));
    field->setStringValue(QStringLiteral("Finder"));
    content->addSubview(field);
    controlstest::WindowHost host(content, WindowStyle::titled);
    // A click on the empty space above the text still edits.
    host.click(field, QPointF(140, 2));
    QLineEdit* editor = field->currentEditor();
    ASSERT_NE(editor, nullptr);
    const QRectF centred = field->cell()->drawingRectForBounds(field->bounds());
    EXPECT_LT(centred.height(), 40);
    EXPECT_EQ(editor->geometry(), centred.toAlignedRect());
    field->endEditing();

    // Selecting all text places the editor the same way.
    ASSERT_TRUE(field->selectText());
    EXPECT_EQ(field->currentEditor()->geometry(), centred.toAlignedRect());
    field->endEditing();

    // Wrapped text is not scrollable: the editor then takes the whole frame.
    field->setLineFeed(true);
    ASSERT_TRUE(field->selectText());
    EXPECT_EQ(field->currentEditor()->geometry(), field->bounds().toAlignedRect());
}

TEST_F(PZSmallViewsTest, NonEditableFieldLetsClicksThroughToItsSuperview)
{
    auto* content = new ClickRecorder(QRectF(0, 0, 200, 100));
    auto* field = new PZTextField(QRectF(10, 30, 150, 40));
    field->setStringValue(QStringLiteral("Window title"));
    field->setEditable(false);
    content->addSubview(field);
    controlstest::WindowHost host(content, WindowStyle::titled);
    host.click(field, QPointF(20, 20));
    EXPECT_EQ(content->received, (std::vector<EventType> { EventType::LeftMouseDown, EventType::LeftMouseUp }));
    EXPECT_EQ(field->currentEditor(), nullptr);

    // An editable one keeps the click and edits.
    content->received.clear();
    field->setEditable(true);
    host.click(field, QPointF(20, 20));
    EXPECT_NE(field->currentEditor(), nullptr);
    EXPECT_TRUE(content->received.empty());
}

TEST_F(PZSmallViewsTest, ControlTakesFirstResponderAndFiresOnEveryReleaseWhileEnabled)
{
    struct Case {
        const char* what;
        bool enabled;
        bool withAction;
        bool releaseOutside;
        bool firstResponder;
        int fired;
    };
    const std::vector<Case> cases {
        { "enabled with an action", true, true, false, true, 1 },
        { "released outside still fires", true, true, true, true, 1 },
        { "enabled without an action", true, false, false, true, 0 },
        { "disabled", false, true, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* content = new View(QRectF(0, 0, 200, 100));
        auto* control = new PZControl(QRectF(10, 10, 40, 20));
        content->addSubview(control);
        ActionTarget target;
        control->setTarget(&target);
        if (c.withAction)
            control->setAction(QByteArrayLiteral("fire"));
        control->setEnabled(c.enabled);
        controlstest::WindowHost host(content, WindowStyle::titled);
        host.send(EventType::LeftMouseDown, control->convertTo(QPointF(5, 5), nullptr));
        const QPointF release = c.releaseOutside ? QPointF(180, 90) : control->convertTo(QPointF(5, 5), nullptr);
        host.send(EventType::LeftMouseUp, release);
        EXPECT_EQ(host.window().firstResponder() == control, c.firstResponder);
        EXPECT_EQ(target.fired, c.fired);
        if (c.fired) {
            EXPECT_EQ(target.lastSender, control);
        }
    }
    PZControl control;
    EXPECT_TRUE(control.isFlipped());
    EXPECT_TRUE(control.becomeFirstResponder());
}

} // namespace

#include "PZSmallViewsTest.moc"
