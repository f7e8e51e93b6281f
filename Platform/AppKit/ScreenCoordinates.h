#pragma once

// The one place where screen coordinates (origin at the bottom left of the primary screen, y up) meet Qt's
// global geometry (origin at the top left of the primary screen, y down).

#include <QPointF>
#include <QRect>
#include <QRectF>

namespace platform {

class ScreenCoordinates {
public:
    // Height of the primary screen, about which the two systems mirror.
    static double primaryHeight();

    static QRect toQt(const QRectF& screenRect);
    static QRectF fromQt(const QRect& qtRect);
    static QPointF pointToQt(const QPointF& screenPoint);
    static QPointF pointFromQt(const QPointF& qtPoint);
};

} // namespace platform
