// The permission window's images: one icon per permission row and the Finder button's template image.

#include "ImageSet.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace {

void roundedTile(QPainter& p, const QRectF& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, rect.width() * 0.22, rect.height() * 0.22);
}

// A figure with open arms in a blue disc.
void accessibility(QPainter& p, const QSizeF& size)
{
    const QRectF disc(1, 1, size.width() - 2, size.height() - 2);
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0, QColor(64, 156, 255));
    fill.setColorAt(1, QColor(10, 96, 220));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(disc);
    const double u = size.width() / 40.0;
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20 * u, 10.5 * u), 3.2 * u, 3.2 * u);
    QPen limb(Qt::white, 3.2 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(limb);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(10 * u, 16.5 * u), QPointF(30 * u, 16.5 * u)); // arms
    p.drawLine(QPointF(20 * u, 17 * u), QPointF(20 * u, 24 * u)); // body
    p.drawLine(QPointF(20 * u, 24 * u), QPointF(15 * u, 32 * u)); // legs
    p.drawLine(QPointF(20 * u, 24 * u), QPointF(25 * u, 32 * u));
}

// A screen with a recording dot.
void screenRecording(QPainter& p, const QSizeF& size)
{
    const double u = size.width() / 40.0;
    roundedTile(p, QRectF(1, 1, size.width() - 2, size.height() - 2), QColor(88, 92, 102), QColor(44, 46, 52));
    QPen frame(QColor(235, 235, 240), 2.2 * u);
    frame.setJoinStyle(Qt::RoundJoin);
    p.setPen(frame);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(8 * u, 10 * u, 24 * u, 16 * u), 2 * u, 2 * u);
    p.drawLine(QPointF(16 * u, 30 * u), QPointF(24 * u, 30 * u));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 69, 58));
    p.drawEllipse(QPointF(20 * u, 18 * u), 4 * u, 4 * u);
}

// A blue folder.
void folder(QPainter& p, const QSizeF& size)
{
    const double u = size.width() / 40.0;
    QPainterPath back;
    back.addRoundedRect(QRectF(3 * u, 7 * u, 15 * u, 8 * u), 2 * u, 2 * u);
    back.addRoundedRect(QRectF(3 * u, 10 * u, 34 * u, 24 * u), 3 * u, 3 * u);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(62, 134, 214));
    p.drawPath(back.simplified());
    QLinearGradient front(QPointF(0, 14 * u), QPointF(0, 34 * u));
    front.setColorAt(0, QColor(128, 196, 255));
    front.setColorAt(1, QColor(84, 160, 240));
    p.setBrush(front);
    p.drawRoundedRect(QRectF(3 * u, 14 * u, 34 * u, 20 * u), 3 * u, 3 * u);
}

// A magnifying glass, as a template: only its shape counts.
void searchFinder(QPainter& p, const QSizeF& size)
{
    const double u = size.width() / 18.0;
    QPen pen(Qt::black, 1.8 * u, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(7.5 * u, 7.5 * u), 5 * u, 5 * u);
    pen.setWidthF(2.4 * u);
    p.setPen(pen);
    p.drawLine(QPointF(11.3 * u, 11.3 * u), QPointF(16 * u, 16 * u));
}

const imagegen::ImageSet permissionImages(QStringLiteral("PZPermissionManager"),
    {
        { QStringLiteral("Accessbility@2x.png"), QSizeF(40, 40), accessibility },
        { QStringLiteral("ScreenRecording@2x.png"), QSizeF(40, 40), screenRecording },
        { QStringLiteral("Folder@2x.png"), QSizeF(40, 40), folder },
        { QStringLiteral("search_finder@2x.png"), QSizeF(18, 18), searchFinder },
    });

} // namespace
