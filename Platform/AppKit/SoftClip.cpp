#include "Platform/AppKit/SoftClip.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace platform {

QRectF SoftClip::reachable(const QPainter& painter, const QRectF& area)
{
    QRectF shown = area;
    if (painter.hasClipping()) {
        shown = shown.intersected(painter.clipBoundingRect());
    }
    if (painter.worldTransform().type() > QTransform::TxTranslate) {
        return shown;
    }
    // A repaint of a window sets the dirty region as the engine's system clip, in device pixels; the device's own
    // bounds hold a drawing into a buffer of part of a view.
    const QTransform toDevice = painter.deviceTransform();
    bool invertible = false;
    const QTransform fromDevice = toDevice.inverted(&invertible);
    if (!invertible) {
        return shown;
    }
    if (QPaintEngine* engine = painter.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty()) {
            shown = shown.intersected(fromDevice.mapRect(QRectF(system.boundingRect())));
        }
    }
    if (const QPaintDevice* device = painter.device()) {
        // Images and pixmaps measure themselves in pixels, widgets in points.
        const int kind = device->devType();
        const qreal ratio = kind == QInternal::Image || kind == QInternal::Pixmap ? 1.0 : device->devicePixelRatio();
        shown = shown.intersected(fromDevice.mapRect(QRectF(0, 0, device->width() * ratio, device->height() * ratio)));
    }
    return shown;
}

void SoftClip::renderPart(QWidget& widget, QPainter& inner, const QRect& part, const QPoint& shift)
{
    const QTransform transform = inner.worldTransform();
    const bool whole = transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx())
        && transform.dy() == std::round(transform.dy());
    if (!whole) {
        widget.render(&inner, part.topLeft() + shift, QRegion(part), QWidget::DrawChildren);
        return;
    }
    // Qt places a render's system clip by its target offset and not by the painter's transform, so the buffer's
    // offset goes in as part of the target offset; otherwise the children would be clipped where they are not.
    inner.resetTransform();
    widget.render(&inner, part.topLeft() + shift + QPoint(int(transform.dx()), int(transform.dy())), QRegion(part),
        QWidget::DrawChildren);
    inner.setWorldTransform(transform);
}

void SoftClip::draw(QPainter& painter, const QRectF& area, const QPainterPath& clip, double opacity, const Paint& paint)
{
    if (opacity <= 0) {
        return;
    }
    const QRectF shown = reachable(painter, clip.isEmpty() ? area : area.intersected(clip.boundingRect()));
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
        paint(inner, shown);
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
