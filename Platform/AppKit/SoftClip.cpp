#include "Platform/AppKit/SoftClip.h"

#include <QImage>
#include <QPainter>

namespace platform {

void SoftClip::draw(QPainter& painter, const QRectF& area, const QPainterPath& clip, double opacity,
    const std::function<void(QPainter&)>& paint)
{
    if (opacity <= 0) {
        return;
    }
    QRectF shown = clip.isEmpty() ? area : area.intersected(clip.boundingRect());
    if (painter.hasClipping()) {
        shown = shown.intersected(painter.clipBoundingRect());
    }
    const QTransform world = painter.worldTransform();
    const QRect pixels = world.mapRect(shown).toAlignedRect();
    if (pixels.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const auto blank = [&] {
        QImage image(pixels.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        return image;
    };
    QImage buffer = blank();
    if (buffer.isNull()) {
        return;
    }
    const QTransform toBuffer = world * QTransform::fromTranslate(-pixels.x(), -pixels.y());
    {
        QPainter inner(&buffer);
        inner.setRenderHints(painter.renderHints());
        inner.setFont(painter.font());
        inner.setTransform(toBuffer);
        paint(inner);
    }
    if (!clip.isEmpty()) {
        // What lies outside the outline goes, its edge antialiased: the buffer's area less the outline, cleared
        // (a fill touches only the pixels of its own path, so no second buffer is needed as a mask).
        QPainter masking(&buffer);
        masking.setRenderHint(QPainter::Antialiasing, true);
        masking.setTransform(toBuffer);
        masking.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QPainterPath outside;
        outside.addRect(toBuffer.inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(buffer.size()) / ratio)));
        masking.fillPath(outside.subtracted(clip), Qt::black);
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(pixels.topLeft(), buffer);
    painter.restore();
}

} // namespace platform
