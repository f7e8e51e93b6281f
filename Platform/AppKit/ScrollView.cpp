/*
 * Keeps a single clip view as a subview and places it with tile() whenever the frame, layout,
 * border or insets change. The document view lives on the clip view. Drawing paints only the
 * background and a one-point border in the separator colour, and scroll wheel events go to the
 * clip view.
 */
#include "Platform/AppKit/ScrollView.h"

#include "Platform/AppKit/GraphicsContext.h"

namespace platform {

ScrollView::ScrollView(const QRectF& frame)
    : View(frame)
{
    setContentView(new ClipView());
}

void ScrollView::setContentView(ClipView* clipView)
{
    // Setting the current clip view again is a no-op, so the current clip view is not retired.
    if (clipView == clip_)
        return;
    // Read before the old clip view is detached, so the document view can move to the new one.
    View* document = documentView();
    if (clip_) {
        if (document)
            clip_->setDocumentView(nullptr);
        // The old clip view is retired rather than deleted here.
        retired_.retireFromSuperview(clip_);
    }
    clip_ = clipView;
    // A null clip view leaves the document view detached and documentView() returning null.
    if (clip_) {
        addSubview(clip_);
        if (document)
            clip_->setDocumentView(document);
    }
    tile();
}

void ScrollView::setDocumentView(View* view)
{
    if (clip_)
        clip_->setDocumentView(view);
}

QSizeF ScrollView::contentSize() const
{
    return clip_ ? clip_->frame().size() : QSizeF();
}

void ScrollView::setBorderType(BorderType type)
{
    borderType_ = type;
    tile();
    setNeedsDisplay(true);
}

void ScrollView::setDrawsBackground(bool draws)
{
    drawsBackground_ = draws;
    setNeedsDisplay(true);
}

void ScrollView::setBackgroundColor(const Color& color)
{
    backgroundColor_ = color;
    setNeedsDisplay(true);
}

void ScrollView::setContentInsets(const EdgeInsets& insets)
{
    contentInsets_ = insets;
    tile();
}

void ScrollView::tile()
{
    if (!clip_)
        return;
    // Every border type other than NoBorder takes one point on each side.
    const double border = borderType_ == BorderType::NoBorder ? 0 : 1;
    const QRectF area = QRectF(QPointF(0, 0), frame().size());
    // Insets are given top-down; an unflipped scroll view has its top at maxY.
    const double top = contentInsets_.top + border;
    const double bottom = contentInsets_.bottom + border;
    // Example: frame 100x200, insets top 10, bottom 4, left and right 0, a border, unflipped; then
    // y = 4 + 1 = 5 and the clip frame is (1, 5, 98, 184).
    const double y = isFlipped() ? top : bottom;
    const QRectF inner(area.left() + contentInsets_.left + border, area.top() + y,
        std::max(0.0, area.width() - contentInsets_.left - contentInsets_.right - 2 * border),
        std::max(0.0, area.height() - top - bottom));
    clip_->setFrame(inner);
}

void ScrollView::layout()
{
    View::layout();
    tile();
}

void ScrollView::setFrameSize(const QSizeF& size)
{
    View::setFrameSize(size);
    tile();
}

void ScrollView::scrollWheel(const Event& event)
{
    if (clip_)
        clip_->scrollWheel(event);
}

void ScrollView::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    // Without a current context nothing is drawn.
    if (!context)
        return;
    const QRectF area = bounds();
    const Appearance appearance = effectiveAppearance();
    if (drawsBackground_)
        context->painter().fillRect(area, backgroundColor_.resolved(appearance));
    if (borderType_ != BorderType::NoBorder) {
        context->painter().save();
        context->painter().setPen(QPen(Color::separatorColor().resolved(appearance), 1));
        // The half-point inset keeps the one-point line inside the bounds.
        context->painter().drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
        context->painter().restore();
    }
}

} // namespace platform
