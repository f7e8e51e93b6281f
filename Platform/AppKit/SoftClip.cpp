#include "Platform/AppKit/SoftClip.h"

#include "Platform/AppKit/Window.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScopeGuard>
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

SoftClip::Buffers* SoftClip::buffersOf(QWidget& widget)
{
    auto* window = qobject_cast<Window*>(widget.window());
    return window ? &window->softClipBuffers() : nullptr;
}

qsizetype SoftClip::Buffers::bytes() const
{
    qsizetype total = 0;
    for (const QImage& image : byDepth_) {
        total += image.sizeInBytes();
    }
    return total;
}

void SoftClip::draw(QPainter& painter, const QRectF& area, const QPainterPath& clip, double opacity, const Paint& paint,
    Buffers* buffers, Outline* outline)
{
    if (opacity <= 0) {
        return;
    }
    const QRectF drawn = clip.isEmpty() ? area : area.intersected(clip.boundingRect());
    const QRectF shown = reachable(painter, drawn);
    const QTransform world = painter.worldTransform();
    const QRect pixels = world.mapRect(shown).toAlignedRect();
    if (pixels.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // Drawings nest (a clipped view inside a clipped one); each depth has its buffer, in use until it is drawn back.
    static int depth = 0;
    QImage once;
    QImage* image = &once;
    if (buffers) {
        if (buffers->byDepth_.size() <= size_t(depth)) {
            buffers->byDepth_.resize(depth + 1);
        }
        image = &buffers->byDepth_[depth];
    }
    const QSize needed = pixels.size() * ratio;
    if (image->width() < needed.width() || image->height() < needed.height() || image->devicePixelRatio() != ratio) {
        const QSize grown = image->devicePixelRatio() == ratio ? needed.expandedTo(image->size()) : needed;
        *image = QImage(grown, QImage::Format_ARGB32_Premultiplied);
        if (image->isNull()) {
            return;
        }
        image->setDevicePixelRatio(ratio);
    }
    ++depth;
    const auto leave = qScopeGuard([] { --depth; });
    // The buffer's top left is the drawing's.
    const QTransform toBuffer = world * QTransform::fromTranslate(-pixels.x(), -pixels.y());
    const QRect part(QPoint(0, 0), pixels.size());
    {
        QPainter inner(image);
        inner.setCompositionMode(QPainter::CompositionMode_Source);
        inner.fillRect(part, Qt::transparent);
        inner.setCompositionMode(QPainter::CompositionMode_SourceOver);
        inner.setClipRect(part);
        inner.setRenderHints(painter.renderHints());
        inner.setFont(painter.font());
        inner.setTransform(toBuffer);
        paint(inner, shown);
    }
    if (!clip.isEmpty()) {
        // What lies outside the outline goes, its edge antialiased: the drawing's area less the outline, cleared
        // (a fill touches only the pixels of its own path, so no second buffer is needed as a mask). What is kept
        // serves every drawing that lies within the area it was made for.
        const QRectF covered = toBuffer.inverted().mapRect(QRectF(part));
        Outline once;
        Outline& kept = outline ? *outline : once;
        if (kept.clip_ != clip || !kept.covered_.contains(covered) || kept.outside_.isEmpty()) {
            kept.covered_ = covered.united(clip.boundingRect());
            QPainterPath bounds;
            bounds.addRect(kept.covered_);
            kept.outside_ = bounds.subtracted(clip);
            kept.clip_ = clip;
        }
        QPainter masking(image);
        masking.setClipRect(part);
        masking.setRenderHint(QPainter::Antialiasing, true);
        masking.setTransform(toBuffer);
        masking.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        masking.fillPath(kept.outside_, Qt::black);
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QRectF(pixels), *image, QRectF(QPointF(0, 0), QSizeF(part.size()) * ratio));
    painter.restore();
}

} // namespace platform
