/*
 * Draws a box of one of its types and keeps its content view fitted to the area left inside the
 * border, margins and title strip. Setters store a value and ask for display, and also for layout
 * where the content frame depends on it. layout then sets the content view's frame from
 * contentFrame. Drawing resolves colours for the effective appearance and paints the title in its
 * strip with tail truncation.
 */
#include "Platform/AppKit/Box.h"

#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/PlainTextLayout.h"

#include <QPainterPath>

namespace platform {

Box::Box(const QRectF& frame)
    : View(frame)
{
    // The content view starts with an empty frame; the layout call right after sizes it from the
    // default margins and title.
    auto* content = new View(QRectF());
    addSubview(content);
    contentView_ = content;
    layout();
}

void Box::setBoxType(BoxType type)
{
    boxType_ = type;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void Box::setTitlePosition(TitlePosition position)
{
    titlePosition_ = position;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void Box::setTitle(const QString& title)
{
    title_ = title;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void Box::setTitleFont(const Font& font)
{
    titleFont_ = font;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void Box::setFillColor(const Color& color)
{
    // Colours, corner radius and transparency leave the content frame as it is, so only a redraw
    // is asked for.
    fillColor_ = color;
    setNeedsDisplay(true);
}

void Box::setBorderColor(const Color& color)
{
    borderColor_ = color;
    setNeedsDisplay(true);
}

void Box::setCornerRadius(double radius)
{
    cornerRadius_ = radius;
    setNeedsDisplay(true);
}

void Box::setBorderWidth(double width)
{
    borderWidth_ = width;
    // The border width moves the content view only for the custom type, where contentFrame uses
    // it.
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void Box::setTransparent(bool transparent)
{
    transparent_ = transparent;
    setNeedsDisplay(true);
}

void Box::setContentView(View* view)
{
    if (view == contentView_)
        return;
    retired_.retireFromSuperview(contentView_.data());
    contentView_ = view;
    if (view) {
        addSubview(view);
        // Framing the new view at once sizes it before the next layout pass.
        view->setFrame(contentFrame());
    }
    setNeedsLayout(true);
}

void Box::setContentViewMargins(const QSizeF& margins)
{
    margins_ = margins;
    setNeedsLayout(true);
}

bool Box::showsTitle() const
{
    return titlePosition_ != TitlePosition::NoTitle && boxType_ != BoxType::Separator && !title_.isEmpty();
}

double Box::titleHeight() const
{
    // Rounding the line height up and adding 2 gives a whole strip: a line height of 13.2 gives
    // 16.
    return showsTitle() ? std::ceil(titleFont_.lineHeight()) + 2 : 0;
}

QRectF Box::contentFrame() const
{
    const QRectF area = bounds();
    // A separator has no content area, so its content view gets an empty frame.
    if (boxType_ == BoxType::Separator)
        return {};
    // Other types keep a fixed one-point border; a negative custom width counts as 0.
    const double border = boxType_ == BoxType::Custom ? std::max(0.0, borderWidth_) : 1.0;
    double top = border + margins_.height();
    double bottom = border + margins_.height();
    switch (titlePosition_) {
    case TitlePosition::AboveTop:
    case TitlePosition::AtTop:
    case TitlePosition::BelowTop:
        top += titleHeight();
        break;
    case TitlePosition::AboveBottom:
    case TitlePosition::AtBottom:
    case TitlePosition::BelowBottom:
        bottom += titleHeight();
        break;
    case TitlePosition::NoTitle:
        break;
    }
    const double side = border + margins_.width();
    const double width = std::max(0.0, area.width() - 2 * side);
    const double height = std::max(0.0, area.height() - top - bottom);
    // In the box's own coordinates: the top edge is at the bottom unless the box is flipped.
    const double y = isFlipped() ? area.top() + top : area.top() + bottom;
    return QRectF(area.left() + side, y, width, height);
}

void Box::layout()
{
    View::layout();
    if (contentView_)
        contentView_->setFrame(contentFrame());
}

void Box::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    // A transparent box draws nothing, though its content view is still laid out.
    if (!context || transparent_)
        return;
    const Appearance appearance = effectiveAppearance();
    context->drawUpright(bounds(), [&](QPainter& painter, const QRectF& rect) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        const double titleSpace = titleHeight();
        const bool titleOnTop = titlePosition_ == TitlePosition::AboveTop || titlePosition_ == TitlePosition::AtTop
            || titlePosition_ == TitlePosition::BelowTop;
        // The frame leaves out the title strip, so the border lies below a top title or above a
        // bottom one.
        QRectF frame = rect;
        if (showsTitle()) {
            if (titleOnTop)
                frame.setTop(frame.top() + titleSpace);
            else
                frame.setBottom(frame.bottom() - titleSpace);
        }
        switch (boxType_) {
        case BoxType::Separator: {
            // A separator is horizontal when it is at least as wide as it is tall, and it is drawn
            // through the middle.
            const bool horizontal = rect.width() >= rect.height();
            painter.setPen(QPen(Color::separatorColor().resolved(appearance), 1));
            if (horizontal)
                painter.drawLine(QPointF(rect.left(), rect.center().y()), QPointF(rect.right(), rect.center().y()));
            else
                painter.drawLine(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
            break;
        }
        case BoxType::Custom: {
            const double border = std::max(0.0, borderWidth_);
            // Insetting by half the border keeps the centred pen inside the frame: a border of 4
            // moves each edge in by 2.
            const QRectF shape = frame.adjusted(border / 2, border / 2, -border / 2, -border / 2);
            QPainterPath path;
            path.addRoundedRect(shape, cornerRadius_, cornerRadius_);
            painter.fillPath(path, fillColor_.resolved(appearance));
            if (border > 0) {
                painter.setPen(QPen(borderColor_.resolved(appearance), border));
                painter.drawPath(path);
            }
            break;
        }
        default: {
            // The grouping look: a faint fill with a hairline border.
            QPainterPath path;
            path.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            painter.fillPath(path, appearance.isDark() ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 10));
            painter.setPen(QPen(appearance.isDark() ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26), 1));
            painter.drawPath(path);
            break;
        }
        }
        // Restoring before the title drops the pen and antialiasing that were set for the frame.
        painter.restore();
        if (showsTitle()) {
            PlainTextLayout::Options options;
            options.font = titleFont_.qFont();
            options.lineBreakMode = LineBreakMode::ByTruncatingTail;
            // The title takes the full strip height and is inset 4 on each side, so it is 8
            // narrower than the box.
            const QRectF titleRect = titleOnTop
                ? QRectF(rect.left() + 4, rect.top(), rect.width() - 8, titleSpace)
                : QRectF(rect.left() + 4, rect.bottom() - titleSpace, rect.width() - 8, titleSpace);
            PlainTextLayout::draw(painter, titleRect, title_, options, TextAlignment::Left,
                Color::secondaryLabelColor().resolved(appearance));
        }
    });
}

} // namespace platform
