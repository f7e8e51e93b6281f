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
        QImage mask = blank();
        {
            QPainter outline(&mask);
            outline.setRenderHint(QPainter::Antialiasing, true);
            outline.setTransform(toBuffer);
            outline.fillPath(clip, Qt::black);
        }
        QPainter masking(&buffer);
        masking.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        masking.drawImage(0, 0, mask);
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(pixels.topLeft(), buffer);
    painter.restore();
}

} // namespace platform
