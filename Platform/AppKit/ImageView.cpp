/*
 * Positions and tints a single image. The setters store a value and request redisplay; imageRect
 * works out the placed rectangle in y-down coordinates, and draw applies it inside an upright
 * painter so alignment reads the same in flipped and unflipped views.
 */
#include "Platform/AppKit/ImageView.h"

#include "Platform/AppKit/GraphicsContext.h"

#include <algorithm>

namespace platform {

ImageView::ImageView(const QRectF& frame)
    : View(frame)
{
}

ImageView* ImageView::withImage(const Image& image)
{
    // The frame starts at the origin with the image's size in points.
    auto* view = new ImageView(QRectF(QPointF(), image.size()));
    view->setImage(image);
    return view;
}

void ImageView::setImage(const Image& image)
{
    image_ = image;
    setNeedsDisplay(true);
}

void ImageView::setImageAlignment(ImageAlignment alignment)
{
    alignment_ = alignment;
    setNeedsDisplay(true);
}

void ImageView::setImageScaling(ImageScaling scaling)
{
    scaling_ = scaling;
    setNeedsDisplay(true);
}

void ImageView::setContentTintColor(const Color& color)
{
    tint_ = color;
    setNeedsDisplay(true);
}

QRectF ImageView::imageRect(
    const QSizeF& bounds, const QSizeF& imageSize, ImageAlignment alignment, ImageScaling scaling)
{
    // A zero-sized image or empty bounds places nothing.
    if (imageSize.width() <= 0 || imageSize.height() <= 0 || bounds.isEmpty())
        return {};
    QSizeF size = imageSize;
    // fit is the smaller axis ratio, so the whole image fits: bounds of 100×50 and a 200×200 image
    // give a fit of 0.25, a 50×50 image, centred at (25, 0).
    const double fit = std::min(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
    switch (scaling) {
    case ImageScaling::AxesIndependently:
        // Fills the bounds exactly, and alignment does not apply.
        return QRectF(QPointF(), bounds);
    case ImageScaling::ProportionallyDown:
        if (fit < 1)
            size = imageSize * fit;
        break;
    case ImageScaling::ProportionallyUpOrDown:
        size = imageSize * fit;
        break;
    // The image keeps its size and may exceed the bounds; right and bottom origins then go
    // negative.
    case ImageScaling::None:
        break;
    }
    const double left = 0;
    const double centreX = (bounds.width() - size.width()) * 0.5;
    const double right = bounds.width() - size.width();
    const double top = 0;
    const double centreY = (bounds.height() - size.height()) * 0.5;
    const double bottom = bounds.height() - size.height();
    QPointF origin;
    switch (alignment) {
    case ImageAlignment::Center:
        origin = { centreX, centreY };
        break;
    case ImageAlignment::Top:
        origin = { centreX, top };
        break;
    case ImageAlignment::TopLeft:
        origin = { left, top };
        break;
    case ImageAlignment::TopRight:
        origin = { right, top };
        break;
    case ImageAlignment::Left:
        origin = { left, centreY };
        break;
    case ImageAlignment::Bottom:
        origin = { centreX, bottom };
        break;
    case ImageAlignment::BottomLeft:
        origin = { left, bottom };
        break;
    case ImageAlignment::BottomRight:
        origin = { right, bottom };
        break;
    case ImageAlignment::Right:
        origin = { right, centreY };
        break;
    }
    return QRectF(origin, size);
}

QSizeF ImageView::intrinsicContentSize() const
{
    return image_.size();
}

void ImageView::draw(const QRectF& dirtyRect)
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context || image_.isNull())
        return;
    const QRectF area = bounds();
    // Only template images get a tint: the content tint colour if one is set, else the label
    // colour, each resolved for the effective appearance.
    const QColor tint = image_.isTemplate()
        ? (tint_.isNull() ? Color::labelColor().resolved(effectiveAppearance()) : tint_.resolved(effectiveAppearance()))
        : QColor();
    context->drawUpright(area, [&](QPainter& painter, const QRectF& rect) {
        // Here rect is y-down, matching imageRect's top-left origin.
        const QRectF placed = imageRect(rect.size(), image_.size(), alignment_, scaling_).translated(rect.topLeft());
        image_.draw(painter, placed, 1.0, tint);
    });
}

} // namespace platform
