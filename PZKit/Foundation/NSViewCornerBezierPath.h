#pragma once

// A path whose corners follow a continuous-curvature outline instead of circular arcs: a corner of radius R
// reaches `coeff` x R along each of its two edges. Radii are used as given, never reduced to fit.

#include "Platform/AppKit/BezierPath.h"

#include <QPainterPath>
#include <QRectF>

namespace pz {

class NSViewCornerBezierPath : public platform::BezierPath {
public:
    NSViewCornerBezierPath() = default;

    // The outline of the rectangle, corner by corner from (maxX, minY) round to (minX, minY), closed where it
    // began at (minX + coeff x topLeft, minY).
    static NSViewCornerBezierPath smoothCornerPath(
        const QRectF& rect, double topLeft, double topRight, double bottomRight, double bottomLeft);

    // The path rebuilt element by element (moves, lines, curves, closes), without a transform.
    QPainterPath cgPathValue() const;

    const double coeff = 1.28195;
};

} // namespace pz
