#pragma once

// Frame properties of a window: plain sums on its frame (screen coordinates, origin at the bottom left of the
// primary screen). Every set is one setFrame with display, also when the frame stays the same; the parts of
// the frame a property does not name stay. A size change keeps the bottom-left corner.

#include "Platform/AppKit/Window.h"

#include <QPointF>
#include <QSizeF>

namespace pz {

class WindowGeometry {
public:
    WindowGeometry() = delete;

    static double x(const platform::Window& window);
    static void setX(platform::Window& window, double value);
    static double y(const platform::Window& window);
    static void setY(platform::Window& window, double value);
    static double width(const platform::Window& window);
    static void setWidth(platform::Window& window, double value);
    static double height(const platform::Window& window);
    static void setHeight(platform::Window& window, double value);
    static QSizeF size(const platform::Window& window);
    static void setSize(platform::Window& window, const QSizeF& value);
    static QPointF origin(const platform::Window& window);
    static void setOrigin(platform::Window& window, const QPointF& value);
    static QPointF center(const platform::Window& window);
    static void setCenter(platform::Window& window, const QPointF& value);
    static double centerX(const platform::Window& window);
    static void setCenterX(platform::Window& window, double value);
    static double centerY(const platform::Window& window);
    static void setCenterY(platform::Window& window, double value);
    static double maxX(const platform::Window& window);
    static void setMaxX(platform::Window& window, double value);
    static double maxY(const platform::Window& window);
    static void setMaxY(platform::Window& window, double value);
    // The centre in the window's own coordinates.
    static QPointF localCenter(const platform::Window& window);
};

} // namespace pz
