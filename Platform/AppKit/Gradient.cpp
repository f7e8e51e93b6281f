/*
 * Turns colour and location lists into Qt gradient stops and fills a path with a linear or radial
 * Qt gradient fitted to the path's bounds, through the current graphics context's painter; with no
 * current context nothing is drawn.
 */
#include "Platform/AppKit/Gradient.h"

#include "Platform/AppKit/GraphicsContext.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

namespace platform {

Gradient::Gradient(const Color& starting, const Color& ending)
    : colors_ { starting, ending }
    , locations_ { 0.0, 1.0 }
{
}

Gradient::Gradient(const QList<Color>& colors, const QList<double>& locations)
    : colors_(colors)
    , locations_(locations)
{
    // Missing locations are spread evenly by index: three colours with no locations get 0, 0.5 and
    // 1. Locations beyond the number of colours are never read.
    while (locations_.size() < colors_.size()) {
        locations_.append(colors_.size() > 1 ? double(locations_.size()) / (colors_.size() - 1) : 0.0);
    }
}

QGradientStops Gradient::stops() const
{
    QGradientStops result;
    for (int i = 0; i < colors_.size(); ++i) {
        result.append({ qBound(0.0, locations_[i], 1.0), colors_[i].qColor() });
    }
    return result;
}

void Gradient::draw(const QRectF& rect, double angle) const
{
    draw(BezierPath::withRect(rect), angle);
}

void Gradient::draw(const BezierPath& path, double angle) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context) {
        return;
    }
    const QRectF box = path.bounds();
    const QPointF c = box.center();
    const double radians = qDegreesToRadians(angle);
    const QPointF direction(qCos(radians), qSin(radians));
    // Half the box's extent along the direction, so the gradient's ends touch the box's edges:
    // angle 0 on a 100×50 box gives 50, running from minX to maxX; angle 90 gives 25.
    const double half = (qAbs(direction.x()) * box.width() + qAbs(direction.y()) * box.height()) / 2;
    QLinearGradient gradient(c - direction * half, c + direction * half);
    gradient.setStops(stops());
    context->painter().fillPath(path.painterPath(), gradient);
}

void Gradient::draw(const BezierPath& path, const QPointF& relativeCenterPosition) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context) {
        return;
    }
    const QRectF box = path.bounds();
    const QPointF center(box.center().x() + relativeCenterPosition.x() * box.width() / 2,
        box.center().y() + relativeCenterPosition.y() * box.height() / 2);
    // The diagonal only decides whether to fall back to 1; the radius used is half the shorter
    // side. A 100×40 box with relative centre (0.5, 0) gets its centre moved 25 to the right and
    // radius 20.
    const double radius = std::hypot(box.width(), box.height()) / 2;
    const double rim = std::min(box.width(), box.height()) / 2;
    QRadialGradient gradient(center, radius > 0 ? rim : 1);
    gradient.setStops(stops());
    context->painter().fillPath(path.painterPath(), gradient);
}

} // namespace platform
