/*
 * Mirrors y about the primary screen's height, which is read from the desktop on each call. With
 * no screens that height is 0 and y is only negated.
 */
#include "Platform/AppKit/ScreenCoordinates.h"

#include "Platform/Desktop/DesktopEnvironment.h"

#include <cmath>

namespace platform {

double ScreenCoordinates::primaryHeight()
{
    const auto screens = DesktopEnvironment::current().screens();
    return screens.isEmpty() ? 0.0 : screens.first().frame.height();
}

QRect ScreenCoordinates::toQt(const QRectF& r)
{
    // Rects flip by their far edge: a rect at y 100 with height 50 on a 900-high primary gets a Qt
    // top of 900 - 150 = 750, and each field is rounded to whole pixels.
    const double top = primaryHeight() - (r.y() + r.height());
    return QRect(
        int(std::lround(r.x())), int(std::lround(top)), int(std::lround(r.width())), int(std::lround(r.height())));
}

QRectF ScreenCoordinates::fromQt(const QRect& r)
{
    return QRectF(r.x(), primaryHeight() - (r.y() + r.height()), r.width(), r.height());
}

QPointF ScreenCoordinates::pointToQt(const QPointF& p)
{
    return QPointF(p.x(), primaryHeight() - p.y());
}

QPointF ScreenCoordinates::pointFromQt(const QPointF& p)
{
    return QPointF(p.x(), primaryHeight() - p.y());
}

} // namespace platform
