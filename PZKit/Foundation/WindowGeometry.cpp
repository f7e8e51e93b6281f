#include "PZKit/Foundation/WindowGeometry.h"

namespace pz {

namespace {

void apply(platform::Window& window, const QRectF& frame)
{
    window.setFrame(frame, true);
}

QRectF withOrigin(QRectF frame, const QPointF& origin)
{
    frame.moveTopLeft(origin);
    return frame;
}

} // namespace

double WindowGeometry::x(const platform::Window& window)
{
    return window.frame().x();
}
double WindowGeometry::y(const platform::Window& window)
{
    return window.frame().y();
}
double WindowGeometry::width(const platform::Window& window)
{
    return window.frame().width();
}
double WindowGeometry::height(const platform::Window& window)
{
    return window.frame().height();
}
QSizeF WindowGeometry::size(const platform::Window& window)
{
    return window.frame().size();
}
QPointF WindowGeometry::origin(const platform::Window& window)
{
    return window.frame().topLeft();
}
QPointF WindowGeometry::center(const platform::Window& window)
{
    return { centerX(window), centerY(window) };
}
double WindowGeometry::centerX(const platform::Window& window)
{
    return x(window) + width(window) * 0.5;
}
double WindowGeometry::centerY(const platform::Window& window)
{
    return y(window) + height(window) * 0.5;
}
double WindowGeometry::maxX(const platform::Window& window)
{
    return x(window) + width(window);
}
double WindowGeometry::maxY(const platform::Window& window)
{
    return y(window) + height(window);
}
QPointF WindowGeometry::localCenter(const platform::Window& window)
{
    return { width(window) * 0.5, height(window) * 0.5 };
}

void WindowGeometry::setX(platform::Window& window, double value)
{
    setOrigin(window, { value, y(window) });
}

void WindowGeometry::setY(platform::Window& window, double value)
{
    setOrigin(window, { x(window), value });
}

void WindowGeometry::setWidth(platform::Window& window, double value)
{
    setSize(window, { value, height(window) });
}

void WindowGeometry::setHeight(platform::Window& window, double value)
{
    setSize(window, { width(window), value });
}

void WindowGeometry::setSize(platform::Window& window, const QSizeF& value)
{
    apply(window, QRectF(origin(window), value));
}

void WindowGeometry::setOrigin(platform::Window& window, const QPointF& value)
{
    apply(window, withOrigin(window.frame(), value));
}

void WindowGeometry::setCenter(platform::Window& window, const QPointF& value)
{
    setOrigin(window, { value.x() - width(window) * 0.5, value.y() - height(window) * 0.5 });
}

void WindowGeometry::setCenterX(platform::Window& window, double value)
{
    setX(window, value - width(window) * 0.5);
}
void WindowGeometry::setCenterY(platform::Window& window, double value)
{
    setY(window, value - height(window) * 0.5);
}
void WindowGeometry::setMaxX(platform::Window& window, double value)
{
    setX(window, value - width(window));
}
void WindowGeometry::setMaxY(platform::Window& window, double value)
{
    setY(window, value - height(window));
}

} // namespace pz
