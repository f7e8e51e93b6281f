/*
 * Keeps beside the QPainterPath a list of closes, each naming the Qt element a subpath ends with,
 * so the platform's close-path element can be shown although Qt stores none. Every builder that
 * closes a subpath records it through markClosed. elementCount and elementAt walk the Qt elements,
 * skip curve data points, and substitute or insert close elements from that list.
 */
#include "Platform/AppKit/BezierPath.h"

#include "Platform/AppKit/GraphicsContext.h"

#include <QtMath>

namespace platform {

BezierPath BezierPath::withRect(const QRectF& rect)
{
    BezierPath path;
    path.appendRect(rect);
    return path;
}

BezierPath BezierPath::withOvalInRect(const QRectF& rect)
{
    BezierPath path;
    path.appendOval(rect);
    return path;
}

BezierPath BezierPath::withRoundedRect(const QRectF& rect, double xRadius, double yRadius)
{
    BezierPath path;
    path.appendRoundedRect(rect, xRadius, yRadius);
    return path;
}

void BezierPath::moveTo(const QPointF& point)
{
    path_.moveTo(point);
}
void BezierPath::lineTo(const QPointF& point)
{
    path_.lineTo(point);
}
void BezierPath::curveTo(const QPointF& end, const QPointF& control1, const QPointF& control2)
{
    path_.cubicTo(control1, control2, end);
}
void BezierPath::closePath()
{
    const int before = path_.elementCount();
    // With no elements there is no subpath to close and no element to anchor a close to.
    if (before == 0) {
        return;
    }
    path_.closeSubpath();
    // When Qt added an element, it is the line back to the start and stands for the close;
    // otherwise the close follows the last element, as after a curve ending on the start point.
    markClosed(path_.elementCount() > before);
}

void BezierPath::markClosed(bool endsWithClosingLine)
{
    // Anchored on the last element itself, not on a curve's data points.
    int last = int(path_.elementCount()) - 1;
    // Step back over curve data points to the curve element itself, which is the index elementAt
    // checks for a close.
    while (last > 0 && path_.elementAt(last).type == QPainterPath::CurveToDataElement) {
        --last;
    }
    closes_.push_back({ last, endsWithClosingLine });
}

const BezierPath::Close* BezierPath::closeAt(int qtIndex) const
{
    for (const Close& close : closes_) {
        if (close.index == qtIndex) {
            return &close;
        }
    }
    return nullptr;
}

void BezierPath::removeAllPoints()
{
    // Both are cleared together, because stale close indices would otherwise land on new elements.
    path_ = QPainterPath();
    closes_.clear();
}

// Qt's closed shapes end with a line back to the start (a rectangle) or on the start point itself (curves).
void BezierPath::appendRect(const QRectF& rect)
{
    path_.addRect(rect);
    markClosed(true);
}

void BezierPath::appendOval(const QRectF& rect)
{
    path_.addEllipse(rect);
    markClosed(false);
}

void BezierPath::appendRoundedRect(const QRectF& rect, double xRadius, double yRadius)
{
    const int before = path_.elementCount();
    path_.addRoundedRect(rect, xRadius, yRadius);
    // A close is recorded only when Qt added elements; a final line means Qt drew back to the
    // start.
    if (path_.elementCount() > before) {
        markClosed(path_.elementAt(path_.elementCount() - 1).type == QPainterPath::LineToElement);
    }
}

void BezierPath::append(const BezierPath& other)
{
    path_.addPath(other.path_);
    // Qt drops a trailing move of this path before adding.
    const int offset = path_.elementCount() - other.path_.elementCount();
    for (Close close : other.closes_) {
        close.index += offset;
        closes_.push_back(close);
    }
}

void BezierPath::appendArc(const QPointF& center, double radius, double startAngle, double endAngle, bool clockwise)
{
    // QPainterPath angles run counterclockwise with y pointing up on screen; our y axis is the view's own, so
    // the sweep is taken in the mathematical sense and mapped by negating.
    double sweep = endAngle - startAngle;
    // Normalizes the sweep to 0..360 counterclockwise or -360..0 clockwise. From 350 to 10
    // counterclockwise, -340 becomes 20; from 10 to 350 clockwise, 340 becomes -20.
    if (!clockwise) {
        while (sweep < 0)
            sweep += 360;
        while (sweep > 360)
            sweep -= 360;
    } else {
        while (sweep > 0)
            sweep -= 360;
        while (sweep < -360)
            sweep += 360;
    }
    const QPointF start(center.x() + radius * qCos(qDegreesToRadians(startAngle)),
        center.y() + radius * qSin(qDegreesToRadians(startAngle)));
    // An arc starts an empty path with a move; otherwise it joins the current point with a line.
    if (path_.elementCount() == 0) {
        path_.moveTo(start);
    } else {
        path_.lineTo(start);
    }
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    // Negating both angles turns start 90 with sweep 20 into Qt's start -90 with sweep -20.
    path_.arcTo(box, -startAngle, -sweep);
}

int BezierPath::elementCount() const
{
    int count = 0;
    for (int i = 0; i < path_.elementCount(); ++i) {
        if (path_.elementAt(i).type != QPainterPath::CurveToDataElement) {
            ++count;
        }
    }
    // A close shown by its own line was already counted above; only a close that follows its
    // element adds one, so a move, a curve and such a close count 3.
    for (const Close& close : closes_) {
        if (!close.isLine) {
            ++count;
        }
    }
    return count;
}

BezierPath::Element BezierPath::elementAt(int index) const
{
    Element element;
    int count = -1;
    for (int i = 0; i < path_.elementCount(); ++i) {
        const QPainterPath::Element& e = path_.elementAt(i);
        if (e.type == QPainterPath::CurveToDataElement) {
            continue;
        }
        const Close* close = closeAt(i);
        // The closing line is reported as the close itself, with no points.
        if (close && close->isLine) {
            if (++count == index) {
                element.type = ElementType::ClosePath;
                return element;
            }
            continue;
        }
        if (++count != index) {
            // A curve's own close follows its data points.
            if (close && ++count == index) {
                element.type = ElementType::ClosePath;
                return element;
            }
            continue;
        }
        switch (e.type) {
        case QPainterPath::MoveToElement:
            element.type = ElementType::MoveTo;
            element.points[0] = QPointF(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            element.type = ElementType::LineTo;
            element.points[0] = QPointF(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            element.type = ElementType::CurveTo;
            element.points[0] = QPointF(e.x, e.y);
            // Qt keeps the first control point on the curve element and the second control point
            // and end point on the two data elements after it.
            if (i + 2 < path_.elementCount()) {
                element.points[1] = QPointF(path_.elementAt(i + 1).x, path_.elementAt(i + 1).y);
                element.points[2] = QPointF(path_.elementAt(i + 2).x, path_.elementAt(i + 2).y);
            }
            break;
        default:
            break;
        }
        return element;
    }
    // An index past the end yields a default move to the origin.
    return element;
}

void BezierPath::stroke(const Color& color) const
{
    GraphicsContext* context = GraphicsContext::current();
    // Outside drawing there is no current context, so nothing is drawn.
    if (!context) {
        return;
    }
    QPainter& painter = context->painter();
    QPen pen(color.qColor());
    pen.setWidthF(lineWidth_);
    painter.strokePath(path_, pen);
}

void BezierPath::fill(const Color& color) const
{
    GraphicsContext* context = GraphicsContext::current();
    if (!context) {
        return;
    }
    context->painter().fillPath(path_, color.qColor());
}

} // namespace platform
