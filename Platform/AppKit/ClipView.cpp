#include "Platform/AppKit/ClipView.h"

#include "Platform/AppKit/ScrollView.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace platform {

ClipView::ClipView(const QRectF& frame)
    : View(frame)
{
    setClipsToBounds(true);
}

void ClipView::setDocumentView(View* view)
{
    if (view == document_)
        return;
    retired_.retireFromSuperview(document_.data());
    document_ = view;
    if (view) {
        addSubview(view);
        view->setFrameOrigin(QPointF(0, 0));
    }
    setBoundsOrigin(constrainBoundsRect(bounds()).topLeft());
    setNeedsLayout(true);
}

void ClipView::setBoundsOrigin(const QPointF& proposed)
{
    // As on the platform, the clip view never shows past the document's edges, whoever moves it.
    const QPointF origin = constrainBoundsRect(QRectF(proposed, bounds().size())).topLeft();
    if (origin == bounds().topLeft())
        return;
    View::setBoundsOrigin(origin);
    if (postsBoundsChanged_)
        NotificationCenter::defaultCenter().post(viewBoundsDidChangeNotification, this);
}

void ClipView::setBounds(const QRectF& rect)
{
    setBoundsOrigin(rect.topLeft());
}

void ClipView::scrollToPoint(const QPointF& point)
{
    setBoundsOrigin(constrainBoundsRect(QRectF(point, bounds().size())).topLeft());
}

QRectF ClipView::constrainBoundsRect(const QRectF& proposed) const
{
    if (!document_)
        return QRectF(QPointF(0, 0), proposed.size());
    const QRectF doc = document_->frame();
    auto clampAxis = [](double origin, double length, double start, double extent) {
        if (extent <= length)
            return start;
        return std::clamp(origin, start, start + extent - length);
    };
    return QRectF(clampAxis(proposed.x(), proposed.width(), doc.x(), doc.width()),
        clampAxis(proposed.y(), proposed.height(), doc.y(), doc.height()), proposed.width(), proposed.height());
}

QRectF ClipView::documentRect() const
{
    const QRectF own(QPointF(0, 0), frame().size());
    if (!document_)
        return own;
    const QRectF doc = document_->frame();
    return QRectF(doc.topLeft(), doc.size().expandedTo(own.size()));
}

QRectF ClipView::documentVisibleRect() const
{
    if (!document_)
        return bounds();
    return document_->convertFrom(bounds(), this).intersected(document_->bounds());
}

bool ClipView::isFlipped() const
{
    return document_ ? document_->isFlipped() : false;
}

void ClipView::scrollWheel(const Event& event)
{
    const double step = event.hasPreciseScrollingDeltas ? 1.0 : lineScroll;
    const double dx = event.scrollingDeltaX * step;
    const double dy = event.scrollingDeltaY * step;
    if (dx == 0 && dy == 0)
        return;
    QPointF origin = bounds().topLeft();
    origin.rx() -= dx;
    // A positive vertical delta shows what lies above.
    origin.ry() += isFlipped() ? -dy : dy;
    const QPointF before = bounds().topLeft();
    scrollToPoint(origin);
    if (bounds().topLeft() != before)
        if (auto* scrollView = qobject_cast<ScrollView*>(superview()))
            NotificationCenter::defaultCenter().post(scrollViewDidLiveScrollNotification, scrollView);
}

void ClipView::setFrameSize(const QSizeF& size)
{
    View::setFrameSize(size);
    if (document_)
        document_->setNeedsLayout(true);
}

void ClipView::layout()
{
    View::layout();
    setBoundsOrigin(constrainBoundsRect(bounds()).topLeft());
}

} // namespace platform
