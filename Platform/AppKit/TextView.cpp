/*
 * Keeps a plain-text view's height matched to its word-wrapped text and draws that text inside the
 * insets. Setters that change how much room the text takes (string, font, inset) re-run
 * sizeToFitText before asking for a redraw; the colour, alignment and background setters only
 * redraw. sizeToFitText takes its width from an enclosing ClipView when there is one, and the
 * overridden setFrameSize calls it back, so the sizing_ flag stops that loop. Measuring and
 * drawing build their options with the same wrapping helper, so the measured height is the height
 * drawn.
 */
#include "Platform/AppKit/TextView.h"

#include "Platform/AppKit/ClipView.h"
#include "Platform/AppKit/GraphicsContext.h"
#include "Platform/AppKit/PlainTextLayout.h"

namespace platform {

namespace {
PlainTextLayout::Options wrapping(const Font& font, double width)
{
    PlainTextLayout::Options options;
    options.font = font.qFont();
    options.wraps = true;
    options.lineBreakMode = LineBreakMode::ByWordWrapping;
    // Clamped to at least 1, so a zero width, or insets wider than the view (a negative text
    // width), still give the layout a positive width.
    options.width = std::max(1.0, width);
    return options;
}
} // namespace

TextView::TextView(const QRectF& frame)
    : View(frame)
{
}

void TextView::setString(const QString& text)
{
    text_ = text;
    sizeToFitText();
    setNeedsDisplay(true);
}

void TextView::setFont(const Font& font)
{
    // A null font falls back to the system font at the system size, so font_ is never left null.
    font_ = font.isNull() ? Font::systemFont(Font::systemFontSize()) : font;
    sizeToFitText();
    setNeedsDisplay(true);
}

void TextView::setTextColor(const Color& color)
{
    textColor_ = color;
    setNeedsDisplay(true);
}

void TextView::setAlignment(TextAlignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay(true);
}

void TextView::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    setNeedsDisplay(true);
}

void TextView::setBackgroundColor(const Color& color)
{
    backgroundColor_ = color;
    setNeedsDisplay(true);
}

void TextView::setTextContainerInset(const QSizeF& inset)
{
    inset_ = inset;
    sizeToFitText();
    setNeedsDisplay(true);
}

double TextView::heightForWidth(double width) const
{
    // For example, width 200 and inset (10, 5) lay the text out 180 wide and add 10 to the text's
    // height.
    const double textWidth = width - 2 * inset_.width();
    return PlainTextLayout::size(text_, wrapping(font_, textWidth)).height() + 2 * inset_.height();
}

void TextView::sizeToFitText()
{
    // setFrameSize below calls back into this method; while sizing_ is set, that inner call
    // returns at once.
    if (sizing_)
        return;
    sizing_ = true;
    double width = frame().width();
    double minimum = 0;
    // Inside a clip view, the width follows the clip view and the height is at least the clip
    // view's, so short text still fills the visible area.
    if (auto* clip = qobject_cast<ClipView*>(superview())) {
        width = clip->frame().width();
        minimum = clip->frame().height();
    }
    setFrameSize(QSizeF(width, std::max(minimum, heightForWidth(width))));
    sizing_ = false;
}

void TextView::setFrameSize(const QSizeF& size)
{
    View::setFrameSize(size);
    // Runs after every size change; during sizeToFitText's own call the sizing_ guard makes this a
    // no-op.
    sizeToFitText();
}

void TextView::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context)
        return;
    const Appearance appearance = effectiveAppearance();
    QPainter& painter = context->painter();
    if (drawsBackground_)
        painter.fillRect(bounds(), backgroundColor_.resolved(appearance));
    // The text area is the bounds shrunk by the inset on all four sides.
    const QRectF area = bounds().adjusted(inset_.width(), inset_.height(), -inset_.width(), -inset_.height());
    PlainTextLayout::draw(
        painter, area, text_, wrapping(font_, area.width()), alignment_, textColor_.resolved(appearance));
}

} // namespace platform
