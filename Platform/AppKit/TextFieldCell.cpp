#include "Platform/AppKit/TextFieldCell.h"

#include "Platform/AppKit/View.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace platform {

void TextFieldCell::setWraps(bool wraps)
{
    lineBreakMode_ = wraps ? LineBreakMode::ByWordWrapping : LineBreakMode::ByClipping;
    if (wraps)
        scrollable_ = false;
}

double TextFieldCell::horizontalPadding() const
{
    return 2 + ((bezeled_ || bordered_) ? 1 : 0);
}
double TextFieldCell::verticalPadding() const
{
    return (bezeled_ || bordered_) ? 3 : 0;
}

PlainTextLayout::Options TextFieldCell::layoutOptions(double width) const
{
    PlainTextLayout::Options options;
    options.font = font_.qFont();
    options.wraps = wraps();
    options.lineBreakMode = lineBreakMode_;
    options.maximumNumberOfLines = maximumNumberOfLines_;
    options.width = width;
    return options;
}

QRectF TextFieldCell::drawingRectForBounds(const QRectF& bounds) const
{
    const double dx = horizontalPadding();
    const double dy = verticalPadding();
    return bounds.adjusted(dx, dy, -dx, -dy);
}

QSizeF TextFieldCell::cellSizeForBounds(const QRectF& bounds) const
{
    const double dx = horizontalPadding();
    const double dy = verticalPadding();
    const double width = std::max(0.0, bounds.width() - 2 * dx);
    const QString& shown = stringValue_.isEmpty() ? placeholder_ : stringValue_;
    const QSizeF text = PlainTextLayout::size(shown, layoutOptions(width));
    return { std::ceil(text.width() + 2 * dx), std::ceil(text.height() + 2 * dy) };
}

QSizeF TextFieldCell::cellSize() const
{
    return cellSizeForBounds(
        QRectF(0, 0, std::numeric_limits<double>::max() / 4, std::numeric_limits<double>::max() / 4));
}

void TextFieldCell::drawWithFrame(QPainter& painter, const QRectF& frame, View* controlView)
{
    const Appearance appearance = controlView ? controlView->effectiveAppearance() : Appearance::aqua();
    if (drawsBackground_ || bezeled_) {
        painter.fillRect(
            frame, (drawsBackground_ ? backgroundColor_ : Color::controlBackgroundColor()).resolved(appearance));
    }
    if (bezeled_ || bordered_) {
        painter.save();
        painter.setPen(QPen(appearance.isDark() ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 60), 1));
        painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.restore();
    }
    drawInteriorWithFrame(painter, frame, controlView);
}

void TextFieldCell::drawInteriorWithFrame(QPainter& painter, const QRectF& frame, View* controlView)
{
    const Appearance appearance = controlView ? controlView->effectiveAppearance() : Appearance::aqua();
    const QRectF rect = drawingRectForBounds(frame);
    const bool placeholder = stringValue_.isEmpty();
    const QString& shown = placeholder ? placeholder_ : stringValue_;
    if (shown.isEmpty())
        return;
    QColor color = placeholder ? Color::secondaryLabelColor().resolved(appearance) : textColor_.resolved(appearance);
    if (controlView && !controlView->isEnabled())
        color.setAlphaF(color.alphaF() * 0.5f);
    PlainTextLayout::Options options = layoutOptions(rect.width());
    if (truncatesLastVisibleLine_ && options.wraps)
        options.lineBreakMode = LineBreakMode::ByTruncatingTail;
    PlainTextLayout::draw(painter, rect, shown, options, alignment_, color);
}

void TextFieldCell::placeEditor(const QRectF& frame, View* controlView, QLineEdit* editor)
{
    if (!editor)
        return;
    if (controlView && editor->parentWidget() != controlView)
        editor->setParent(controlView);
    editor->setFrame(false);
    editor->setFont(font_.qFont());
    editor->setText(stringValue_);
    editor->setAlignment(qtAlignment(alignment_) | Qt::AlignVCenter);
    editor->setReadOnly(!editable_);
    editor->setGeometry(frame.toAlignedRect());
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
}

void TextFieldCell::selectWithFrame(
    const QRectF& frame, View* controlView, QLineEdit* editor, QObject*, int start, int length)
{
    placeEditor(frame, controlView, editor);
    if (editor)
        editor->setSelection(start, length);
}

void TextFieldCell::editWithFrame(const QRectF& frame, View* controlView, QLineEdit* editor, QObject*, const Event&)
{
    placeEditor(frame, controlView, editor);
}

void TextFieldCell::endEditing(QLineEdit* editor)
{
    if (!editor)
        return;
    if (editable_)
        stringValue_ = editor->text();
    editor->hide();
}

unsigned TextFieldCell::hitTestForEvent(const Event& event, const QRectF& frame, View* controlView)
{
    const QPointF point
        = controlView ? controlView->convertFrom(event.locationInWindow, nullptr) : event.locationInWindow;
    if (!frame.contains(point))
        return CellHit::none;
    unsigned result = CellHit::contentArea;
    if (isSelectable() && drawingRectForBounds(frame).contains(point))
        result |= CellHit::editableTextArea;
    return result;
}

void TextFieldCell::takeContentFrom(const TextFieldCell& other)
{
    stringValue_ = other.stringValue_;
    placeholder_ = other.placeholder_;
    font_ = other.font_;
    textColor_ = other.textColor_;
    alignment_ = other.alignment_;
    lineBreakMode_ = other.lineBreakMode_;
    editable_ = other.editable_;
    selectable_ = other.selectable_;
    maximumNumberOfLines_ = other.maximumNumberOfLines_;
}

} // namespace platform
