#pragma once

// A colour gradient (NSGradient): linear at an angle within a rectangle or path, or radial within a path,
// drawn into the current graphics context.

#include "Platform/AppKit/BezierPath.h"
#include "Platform/AppKit/Color.h"

#include <QBrush>
#include <QList>

namespace platform {

class Gradient {
public:
    Gradient(const Color& starting, const Color& ending);
    // Colours at locations from 0 to 1, in order.
    Gradient(const QList<Color>& colors, const QList<double>& locations);

    // Linear, at `angle` degrees (0 runs from minX to maxX).
    void draw(const QRectF& rect, double angle) const;
    void draw(const BezierPath& path, double angle) const;
    // Radial within the path: from the starting colour at the centre to the ending colour at the rim; the
    // centre is placed relative to the path's bounds, (0, 0) being its middle and (1, 1) its max corner.
    void draw(const BezierPath& path, const QPointF& relativeCenterPosition) const;

private:
    QGradientStops stops() const;
    QList<Color> colors_;
    QList<double> locations_;
};

} // namespace platform
