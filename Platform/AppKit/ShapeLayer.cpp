/*
 * Each setter stores its value and marks the layer for redraw. drawContents() fills and then
 * strokes the same path, so the stroke lies over the fill.
 */
#include "Platform/AppKit/ShapeLayer.h"

#include <QPainter>

namespace platform {

void ShapeLayer::setPath(const QPainterPath& path)
{
    path_ = path;
    setNeedsDisplay();
}

void ShapeLayer::setFillColor(const QColor& color)
{
    fillColor_ = color;
    setNeedsDisplay();
}

void ShapeLayer::setStrokeColor(const QColor& color)
{
    strokeColor_ = color;
    setNeedsDisplay();
}

void ShapeLayer::setLineWidth(double width)
{
    lineWidth_ = width;
    setNeedsDisplay();
}

void ShapeLayer::drawContents(QPainter& painter) const
{
    // An invalid or fully transparent fill is skipped.
    if (fillColor_.isValid() && fillColor_.alpha() > 0) {
        painter.fillPath(path_, fillColor_);
    }
    // A stroke needs a visible colour and a positive width; a width of zero or less draws none.
    if (strokeColor_.isValid() && strokeColor_.alpha() > 0 && lineWidth_ > 0) {
        QPen pen(strokeColor_);
        pen.setWidthF(lineWidth_);
        painter.strokePath(path_, pen);
    }
}

} // namespace platform
