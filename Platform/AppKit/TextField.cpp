#include "Platform/AppKit/TextField.h"

#include "Platform/AppKit/GraphicsContext.h"

#include <QLineEdit>

#include <limits>

namespace platform {

TextField::TextField(const QRectF& frame)
    : Control(frame)
    , cell_(std::make_unique<TextFieldCell>())
{
    cell_->setEditable(true);
    cell_->setSelectable(true);
    cell_->setBezeled(true);
    cell_->setDrawsBackground(true);
}

TextField::~TextField() = default;

TextField* TextField::labelWithString(const QString& text)
{
    auto* field = new TextField();
    TextFieldCell& cell = *field->cell_;
    cell.setEditable(false);
    cell.setSelectable(false);
    cell.setBezeled(false);
    cell.setBordered(false);
    cell.setDrawsBackground(false);
    cell.setLineBreakMode(LineBreakMode::ByClipping);
    cell.setTextColor(Color::labelColor());
    cell.setStringValue(text);
    field->sizeToFit();
    return field;
}

TextField* TextField::wrappingLabelWithString(const QString& text)
{
    auto* field = labelWithString(QString());
    TextFieldCell& cell = *field->cell_;
    cell.setSelectable(true);
    cell.setWraps(true);
    cell.setLineBreakMode(LineBreakMode::ByWordWrapping);
    cell.setStringValue(text);
    field->sizeToFit();
    return field;
}

TextField* TextField::textFieldWithString(const QString& text)
{
    auto* field = new TextField();
    field->cell_->setScrollable(true);
    field->cell_->setStringValue(text);
    field->sizeToFit();
    return field;
}

void TextField::setCell(std::unique_ptr<TextFieldCell> cell)
{
    if (!cell)
        return;
    cell->takeContentFrom(*cell_);
    cell_ = std::move(cell);
    changed();
}

void TextField::changed()
{
    updateGeometry();
    setNeedsDisplay(true);
}

QString TextField::stringValue() const
{
    if (editing_ && editor_ && isEditable())
        return editor_->text();
    return cell_->stringValue();
}

void TextField::setStringValue(const QString& text)
{
    cell_->setStringValue(text);
    if (editing_ && editor_)
        editor_->setText(text);
    changed();
}

void TextField::setPlaceholderString(const QString& text)
{
    cell_->setPlaceholderString(text);
    changed();
}

void TextField::setFont(const Font& font)
{
    cell_->setFont(font);
    changed();
}

void TextField::setTextColor(const Color& color)
{
    cell_->setTextColor(color);
    changed();
}

void TextField::setBackgroundColor(const Color& color)
{
    cell_->setBackgroundColor(color);
    changed();
}

void TextField::setDrawsBackground(bool draws)
{
    cell_->setDrawsBackground(draws);
    changed();
}

void TextField::setAlignment(TextAlignment alignment)
{
    cell_->setAlignment(alignment);
    changed();
}

void TextField::setLineBreakMode(LineBreakMode mode)
{
    cell_->setLineBreakMode(mode);
    changed();
}

void TextField::setEditable(bool editable)
{
    cell_->setEditable(editable);
    if (!editable && !cell_->isSelectable())
        endEditing();
    changed();
}

void TextField::setSelectable(bool selectable)
{
    cell_->setSelectable(selectable);
    changed();
}

void TextField::setBezeled(bool bezeled)
{
    cell_->setBezeled(bezeled);
    changed();
}

void TextField::setBordered(bool bordered)
{
    cell_->setBordered(bordered);
    changed();
}

void TextField::setMaximumNumberOfLines(int lines)
{
    cell_->setMaximumNumberOfLines(lines);
    changed();
}

void TextField::setPreferredMaxLayoutWidth(double width)
{
    preferredMaxLayoutWidth_ = std::max(0.0, width);
    changed();
}

QSizeF TextField::sizeThatFits(const QSizeF& size) const
{
    const double huge = std::numeric_limits<double>::max() / 4;
    const double width = size.width() > 0 ? size.width() : huge;
    const double height = size.height() > 0 ? size.height() : huge;
    return cell_->cellSizeForBounds(QRectF(0, 0, width, height));
}

QSizeF TextField::intrinsicContentSize() const
{
    if (cell_->wraps() && preferredMaxLayoutWidth_ > 0)
        return sizeThatFits(QSizeF(preferredMaxLayoutWidth_, 0));
    return cell_->cellSize();
}

void TextField::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
        return;
    context->drawUpright(bounds(), [&](QPainter& painter, const QRectF& rect) {
        if (editing_) {
            // The field editor shows the text; only the frame is drawn beneath it.
            const QString text = cell_->stringValue();
            cell_->setStringValue(QString());
            const QString placeholder = cell_->placeholderString();
            cell_->setPlaceholderString(QString());
            cell_->drawWithFrame(painter, rect, this);
            cell_->setStringValue(text);
            cell_->setPlaceholderString(placeholder);
            return;
        }
        cell_->drawWithFrame(painter, rect, this);
    });
}

QLineEdit* TextField::fieldEditor()
{
    if (!editor_) {
        editor_ = new QLineEdit(this);
        editor_->hide();
        connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (isEditable())
                cell_->setStringValue(text);
        });
        connect(editor_, &QLineEdit::returnPressed, this, [this] {
            endEditing();
            sendOwnAction();
        });
        connect(editor_, &QLineEdit::editingFinished, this, [this] { endEditing(); });
    }
    return editor_;
}

QLineEdit* TextField::currentEditor() const
{
    return editing_ ? editor_ : nullptr;
}

bool TextField::selectText()
{
    if (!isEnabled() || !isSelectable())
        return false;
    editing_ = true;
    cell_->selectWithFrame(bounds(), this, fieldEditor(), this, 0, int(cell_->stringValue().size()));
    setNeedsDisplay(true);
    return true;
}

void TextField::endEditing()
{
    if (!editing_)
        return;
    editing_ = false;
    cell_->endEditing(editor_);
    changed();
}

void TextField::mouseDown(const Event& event)
{
    // Only editable text opens the field editor on a click; other text lets the click go on up the
    // chain, so the view holding a label can take it.
    if (!isEnabled() || !isEditable() || !(cell_->hitTestForEvent(event, bounds(), this) & CellHit::editableTextArea)) {
        View::mouseDown(event);
        return;
    }
    editing_ = true;
    cell_->editWithFrame(bounds(), this, fieldEditor(), this, event);
    setNeedsDisplay(true);
}

} // namespace platform
