#include "PZKit/Foundation/NSViewCornerBezierPath.h"

namespace pz {

namespace {

struct Corner {
    QPointF point;
    double radius;
    QPointF incoming; // u: along the edge that reaches the corner
    QPointF outgoing; // v: along the edge that leaves it
    double s;
};

} // namespace

NSViewCornerBezierPath NSViewCornerBezierPath::smoothCornerPath(
    const QRectF& rect, double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    NSViewCornerBezierPath path;
    const double c = path.coeff;
    const double minX = rect.x();
    const double minY = rect.y();
    const double maxX = rect.x() + rect.width();
    const double maxY = rect.y() + rect.height();
    const Corner corners[] = {
        { { maxX, minY }, topRight, { 1, 0 }, { 0, 1 }, 0.215 },
        { { maxX, maxY }, bottomRight, { 0, 1 }, { -1, 0 }, 0.21505 },
        { { minX, maxY }, bottomLeft, { -1, 0 }, { 0, -1 }, 0.215 },
        { { minX, minY }, topLeft, { 0, -1 }, { 1, 0 }, 0.21505 },
    };
    path.moveTo(QPointF(minX + c * topLeft, minY));
    for (const Corner& corner : corners) {
        const double r = corner.radius;
        // A point offset from `from` by a x u + b x v, scaled by the radius.
        auto at = [&](const QPointF& from, double a, double b) {
            return from + r * (a * corner.incoming + b * corner.outgoing);
        };
        const QPointF p0 = corner.point - c * r * corner.incoming;
        path.lineTo(p0);
        const QPointF p1 = at(p0, 0.77037, 0.13357);
        path.curveTo(p1, at(p0, 0.44576, 0), at(p0, 0.6074, 0.04641));
        const QPointF p2 = at(p1, 0.37801, 0.37801);
        path.curveTo(p2, at(p1, 0.16296, 0.08715), at(p1, 0.290086, corner.s));
        const QPointF p3 = at(p2, 0.13357, 0.77037);
        path.curveTo(p3, at(p2, 0.08715, 0.16296), at(p2, 0.13357, 0.32461));
    }
    path.closePath();
    return path;
}

QPainterPath NSViewCornerBezierPath::cgPathValue() const
{
    QPainterPath result;
    for (int i = 0; i < elementCount(); ++i) {
        const Element element = elementAt(i);
        switch (element.type) {
        case ElementType::MoveTo:
            result.moveTo(element.points[0]);
            break;
        case ElementType::LineTo:
            result.lineTo(element.points[0]);
            break;
        case ElementType::CurveTo:
            result.cubicTo(element.points[0], element.points[1], element.points[2]);
            break;
        case ElementType::ClosePath:
            result.closeSubpath();
            break;
        }
    }
    return result;
}

} // namespace pz
