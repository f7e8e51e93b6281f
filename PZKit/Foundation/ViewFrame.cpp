/*
 * Reads and writes a view's frame through one held view pointer: every getter reads the frame
 * fresh, and every changing call builds an altered copy and writes it back through apply, once per
 * call. Property setters forward to the chainable forms. The edge, centre, offset and before/after
 * forms reduce to x, y or origin after subtracting the view's own size. The superview forms first
 * ask superviewSize and leave the frame alone when there is none.
 */
#include "PZKit/Foundation/ViewFrame.h"

#include <algorithm>

namespace pz {

namespace {

// The platform's rectangle functions work on the standardised rectangle.
double rectMaxX(const QRectF& r)
{
    // For a negative width the origin is the right edge: x 10 with width -4 gives 10, not 6.
    return std::max(r.x(), r.x() + r.width());
}
double rectMaxY(const QRectF& r)
{
    return std::max(r.y(), r.y() + r.height());
}
double rectMidX(const QRectF& r)
{
    // The midpoint needs no standardising: x 10 with width -4 gives 8, the same as the
    // standardised x 6, width 4.
    return r.x() + r.width() * 0.5;
}
double rectMidY(const QRectF& r)
{
    return r.y() + r.height() * 0.5;
}

// The copy-and-change helpers return the altered copy for apply; moveLeft keeps the width, so only
// the position changes.
QRectF withX(QRectF r, double x)
{
    r.moveLeft(x);
    return r;
}
QRectF withY(QRectF r, double y)
{
    r.moveTop(y);
    return r;
}
QRectF withOrigin(QRectF r, const QPointF& origin)
{
    r.moveTopLeft(origin);
    return r;
}
// setWidth keeps x, so the left edge stays and the right edge moves.
QRectF withWidth(QRectF r, double width)
{
    r.setWidth(width);
    return r;
}
QRectF withHeight(QRectF r, double height)
{
    r.setHeight(height);
    return r;
}
QRectF withSize(QRectF r, const QSizeF& size)
{
    r.setSize(size);
    return r;
}

} // namespace

// The single place the frame is written; every chainable call ends here.
ViewFrame& ViewFrame::apply(const QRectF& frame)
{
    view_->setFrame(frame);
    return *this;
}

// Writes *size only on success, so callers' default sizes stay untouched otherwise; the size is
// the superview's frame size, not its bounds.
bool ViewFrame::superviewSize(QSizeF* size) const
{
    const platform::View* superview = view_->superview();
    if (!superview)
        return false;
    *size = superview->frame().size();
    return true;
}

double ViewFrame::x() const
{
    return current().x();
}
// Setters drop the handle that the chainable form returns.
void ViewFrame::setX(double value)
{
    x(value);
}
double ViewFrame::y() const
{
    return current().y();
}
void ViewFrame::setY(double value)
{
    y(value);
}
double ViewFrame::width() const
{
    return current().width();
}
void ViewFrame::setWidth(double value)
{
    width(value);
}
double ViewFrame::height() const
{
    return current().height();
}
void ViewFrame::setHeight(double value)
{
    height(value);
}
QSizeF ViewFrame::size() const
{
    return current().size();
}
void ViewFrame::setSize(const QSizeF& value)
{
    size(value);
}
QPointF ViewFrame::origin() const
{
    return current().topLeft();
}
void ViewFrame::setOrigin(const QPointF& value)
{
    origin(value);
}
QPointF ViewFrame::center() const
{
    return { rectMidX(current()), rectMidY(current()) };
}
void ViewFrame::setCenter(const QPointF& value)
{
    center(value);
}
double ViewFrame::centerX() const
{
    return rectMidX(current());
}
void ViewFrame::setCenterX(double value)
{
    centerX(value);
}
double ViewFrame::centerY() const
{
    return rectMidY(current());
}
void ViewFrame::setCenterY(double value)
{
    centerY(value);
}
double ViewFrame::maxX() const
{
    return rectMaxX(current());
}
void ViewFrame::setMaxX(double value)
{
    maxX(value);
}
double ViewFrame::maxY() const
{
    return current().y() + current().height();
}
void ViewFrame::setMaxY(double value)
{
    maxY(value);
}
double ViewFrame::frameMaxX() const
{
    return rectMaxX(current());
}
double ViewFrame::frameMaxY() const
{
    return rectMaxY(current());
}
// In the view's own terms, from an origin at zero: width 120 and height 40 give (60, 20).
QPointF ViewFrame::localCenter() const
{
    return { width() * 0.5, height() * 0.5 };
}

ViewFrame& ViewFrame::x(double value)
{
    return apply(withX(current(), value));
}
ViewFrame& ViewFrame::y(double value)
{
    return apply(withY(current(), value));
}
ViewFrame& ViewFrame::width(double value)
{
    return apply(withWidth(current(), value));
}
ViewFrame& ViewFrame::height(double value)
{
    return apply(withHeight(current(), value));
}
// Moves without resizing: width 50 and a maxX of 200 put x at 150.
ViewFrame& ViewFrame::maxX(double value)
{
    return x(value - width());
}
ViewFrame& ViewFrame::maxY(double value)
{
    return y(value - height());
}
// Width 50 centred on 100 puts x at 75.
ViewFrame& ViewFrame::centerX(double value)
{
    return x(value - width() * 0.5);
}
ViewFrame& ViewFrame::centerY(double value)
{
    return y(value - height() * 0.5);
}
ViewFrame& ViewFrame::origin(const QPointF& value)
{
    return apply(withOrigin(current(), value));
}
ViewFrame& ViewFrame::size(const QSizeF& value)
{
    return apply(withSize(current(), value));
}
ViewFrame& ViewFrame::center(const QPointF& value)
{
    // Own size 100 by 40 centred on (200, 100) puts the origin at (150, 80).
    return origin(QPointF(value.x() - width() * 0.5, value.y() - height() * 0.5));
}
ViewFrame& ViewFrame::frame(const QRectF& value)
{
    return apply(value);
}
// Reads the frame, then writes it once with the shifted x.
ViewFrame& ViewFrame::moveX(double by)
{
    return x(x() + by);
}
ViewFrame& ViewFrame::moveY(double by)
{
    return y(y() + by);
}
// Origin (10, 20) moved by (5, -5) ends at (15, 15).
ViewFrame& ViewFrame::move(const QPointF& by)
{
    return origin(origin() + by);
}

// Values come from the other view's frame unconverted, so they line up when both views share a
// superview.
ViewFrame& ViewFrame::x(const platform::View& other)
{
    return x(other.frame().x());
}
ViewFrame& ViewFrame::y(const platform::View& other)
{
    return y(other.frame().y());
}
ViewFrame& ViewFrame::origin(const platform::View& other)
{
    return origin(other.frame().topLeft());
}
ViewFrame& ViewFrame::width(const platform::View& other)
{
    return width(other.frame().width());
}
ViewFrame& ViewFrame::height(const platform::View& other)
{
    return height(other.frame().height());
}
ViewFrame& ViewFrame::size(const platform::View& other)
{
    return size(other.frame().size());
}
ViewFrame& ViewFrame::maxX(const platform::View& other)
{
    return maxX(other, 0);
}
ViewFrame& ViewFrame::maxY(const platform::View& other)
{
    return maxY(other, 0);
}
ViewFrame& ViewFrame::centerX(const platform::View& other)
{
    return centerX(rectMidX(other.frame()));
}
ViewFrame& ViewFrame::centerY(const platform::View& other)
{
    return centerY(rectMidY(other.frame()));
}
ViewFrame& ViewFrame::center(const platform::View& other)
{
    return center(QPointF(rectMidX(other.frame()), rectMidY(other.frame())));
}
ViewFrame& ViewFrame::x(const platform::View& other, double offset)
{
    return x(other.frame().x() + offset);
}
ViewFrame& ViewFrame::y(const platform::View& other, double offset)
{
    return y(other.frame().y() + offset);
}
// Right edges aligned: other at x 0 with width 100, offset -8 and own width 30 give x 62.
ViewFrame& ViewFrame::maxX(const platform::View& other, double offset)
{
    return x(rectMaxX(other.frame()) + offset - width());
}
// Uses y plus height unstandardised, as maxY() does.
ViewFrame& ViewFrame::maxY(const platform::View& other, double offset)
{
    const QRectF o = other.frame();
    return y(o.y() + o.height() + offset - height());
}
ViewFrame& ViewFrame::centerX(const platform::View& other, double offset)
{
    return centerX(rectMidX(other.frame()) + offset);
}
ViewFrame& ViewFrame::centerY(const platform::View& other, double offset)
{
    return centerY(rectMidY(other.frame()) + offset);
}
// The other's right edge at 100 with gap 8 puts x at 108.
ViewFrame& ViewFrame::xAfter(const platform::View& other, double gap)
{
    return x(rectMaxX(other.frame()) + gap);
}
ViewFrame& ViewFrame::yAfter(const platform::View& other, double gap)
{
    const QRectF o = other.frame();
    return y(o.y() + o.height() + gap);
}
ViewFrame& ViewFrame::xBefore(const platform::View& other, double gap)
{
    // Other at x 200, gap 8 and own width 50 give x 142.
    return x(other.frame().x() - gap - width());
}
ViewFrame& ViewFrame::yBefore(const platform::View& other, double gap)
{
    return y(other.frame().y() - gap - height());
}

// Superview 400 by 300 and own size 100 by 50 give origin (150, 125).
ViewFrame& ViewFrame::centerInSuperview()
{
    QSizeF s;
    if (!superviewSize(&s))
        return *this;
    return origin(QPointF(s.width() * 0.5 - width() * 0.5, s.height() * 0.5 - height() * 0.5));
}
ViewFrame& ViewFrame::centerXInSuperview()
{
    QSizeF s;
    return superviewSize(&s) ? centerX(s.width() * 0.5) : *this;
}
ViewFrame& ViewFrame::centerYInSuperview()
{
    QSizeF s;
    return superviewSize(&s) ? centerY(s.height() * 0.5) : *this;
}
ViewFrame& ViewFrame::maxXToSuperview()
{
    return maxXToSuperview(0);
}
ViewFrame& ViewFrame::maxYToSuperview()
{
    return maxYToSuperview(0);
}
// Superview width 400, inset 10 and own width 50 give x 340.
ViewFrame& ViewFrame::maxXToSuperview(double inset)
{
    QSizeF s;
    return superviewSize(&s) ? x(s.width() - inset - width()) : *this;
}
ViewFrame& ViewFrame::maxYToSuperview(double inset)
{
    QSizeF s;
    return superviewSize(&s) ? y(s.height() - inset - height()) : *this;
}
// Superview 400 by 300 with insets of 10 on every side gives frame (10, 10, 380, 280).
ViewFrame& ViewFrame::fillSuperview(const platform::EdgeInsets& insets)
{
    QSizeF s;
    if (!superviewSize(&s))
        return *this;
    return frame(QRectF(
        insets.left, insets.top, s.width() - insets.left - insets.right, s.height() - insets.top - insets.bottom));
}

} // namespace pz
