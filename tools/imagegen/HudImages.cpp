// The HUD's status icons: a tick or a cross in a ring, in white for the dark panel and in black for the
// light one.

#include "ImageSet.h"

#include <QPainterPath>

namespace {

void ring(QPainter& p, const QSizeF& size, const QColor& colour)
{
    const double u = size.width() / 40.0;
    QPen pen(colour, 2.6 * u);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.5 * u, 2.5 * u, 35 * u, 35 * u));
}

QPen mark(const QSizeF& size, const QColor& colour)
{
    return QPen(colour, 3.2 * size.width() / 40.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void success(QPainter& p, const QSizeF& size, const QColor& colour)
{
    const double u = size.width() / 40.0;
    ring(p, size, colour);
    QPainterPath tick;
    tick.moveTo(12 * u, 20.5 * u);
    tick.lineTo(17.5 * u, 26 * u);
    tick.lineTo(28.5 * u, 14.5 * u);
    p.setPen(mark(size, colour));
    p.drawPath(tick);
}

void error(QPainter& p, const QSizeF& size, const QColor& colour)
{
    const double u = size.width() / 40.0;
    ring(p, size, colour);
    p.setPen(mark(size, colour));
    p.drawLine(QPointF(14 * u, 14 * u), QPointF(26 * u, 26 * u));
    p.drawLine(QPointF(26 * u, 14 * u), QPointF(14 * u, 26 * u));
}

const imagegen::ImageSet hudImages(QStringLiteral("PZHud"),
    {
        { QStringLiteral("success_white@2x.png"), QSizeF(40, 40),
            [](QPainter& p, const QSizeF& s) { success(p, s, Qt::white); } },
        { QStringLiteral("success_black@2x.png"), QSizeF(40, 40),
            [](QPainter& p, const QSizeF& s) { success(p, s, Qt::black); } },
        { QStringLiteral("error_white@2x.png"), QSizeF(40, 40),
            [](QPainter& p, const QSizeF& s) { error(p, s, Qt::white); } },
        { QStringLiteral("error_black@2x.png"), QSizeF(40, 40),
            [](QPainter& p, const QSizeF& s) { error(p, s, Qt::black); } },
    });

} // namespace
