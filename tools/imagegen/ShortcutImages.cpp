// The shortcut recorder's button images: "done" (a check in a ring) and "clear" (a cross in a disc), each in
// white for dark surroundings and black for light ones.

#include "ImageSet.h"

namespace {

// A check mark inside a thin ring.
void recover(QPainter& p, const QSizeF& size, const QColor& colour)
{
    const double u = size.width() / 12.0;
    const QRectF ring(1 * u, (size.height() - 10 * u) / 2, 10 * u, 10 * u);
    QPen pen(colour, 1.1 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    const QPointF c = ring.center();
    p.drawPolyline(QList<QPointF> {
        c + QPointF(-2.4 * u, 0.1 * u), c + QPointF(-0.6 * u, 1.9 * u), c + QPointF(2.5 * u, -1.8 * u) });
}

// A filled disc with a cross cut out of it.
void clear(QPainter& p, const QSizeF& size, const QColor& colour)
{
    const double u = size.width() / 12.0;
    const QRectF disc(1 * u, (size.height() - 10 * u) / 2, 10 * u, 10 * u);
    p.setPen(Qt::NoPen);
    QColor fill = colour;
    fill.setAlphaF(0.55);
    p.setBrush(fill);
    p.drawEllipse(disc);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen cross(Qt::black, 1.3 * u, Qt::SolidLine, Qt::RoundCap);
    p.setPen(cross);
    const QPointF c = disc.center();
    const double d = 2.2 * u;
    p.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
    p.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

const QSizeF iconSize(12, 15);

const imagegen::ImageSet shortcutImages(QStringLiteral("PZShortcutManager"),
    {
        { QStringLiteral("shortcut_recover_white_icon@2x.png"), iconSize,
            [](QPainter& p, const QSizeF& s) { recover(p, s, Qt::white); } },
        { QStringLiteral("shortcut_recover_black_icon@2x.png"), iconSize,
            [](QPainter& p, const QSizeF& s) { recover(p, s, Qt::black); } },
        { QStringLiteral("shortcut_close_white_icon@2x.png"), iconSize,
            [](QPainter& p, const QSizeF& s) { clear(p, s, Qt::white); } },
        { QStringLiteral("shortcut_close_black_icon@2x.png"), iconSize,
            [](QPainter& p, const QSizeF& s) { clear(p, s, Qt::black); } },
    });

} // namespace
