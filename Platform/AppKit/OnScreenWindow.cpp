#include "Platform/AppKit/OnScreenWindow.h"

#include "Platform/AppKit/VisualEffectView.h"
#include "Platform/AppKit/Window.h"

#include <QPainterPath>

#include <QPainter>

namespace platform {

QImage OnScreenWindow::picture(double scale) const
{
    if (!widget) {
        return {};
    }
    if (auto* window = qobject_cast<Window*>(widget.data())) {
        return window->snapshot(scale);
    }
    return render(*widget, frame.size(), scale, alpha);
}

QList<QRectF> OnScreenWindow::behindWindowMaterials() const
{
    QList<QRectF> areas;
    if (!widget) {
        return areas;
    }
    for (const VisualEffectView* material : widget->findChildren<VisualEffectView*>()) {
        if (material->blendingMode() == VisualEffectBlendingMode::BehindWindow && material->isVisibleTo(widget)) {
            areas.append(QRectF(material->mapTo(widget.data(), QPoint(0, 0)), material->size()));
        }
    }
    return areas;
}

namespace {
// A titled window's corners are rounded, as the platform's window frame draws them.
constexpr double titledCornerRadius = 10;
} // namespace

QImage OnScreenWindow::render(QWidget& widget, const QSizeF& size, double scale, double alpha)
{
    const QSize pixels = (size * scale).toSize();
    if (pixels.isEmpty()) {
        return {};
    }
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The scale goes in as the picture's pixel ratio, not as the painter's transform: Qt clips a render's
        // region and a view's soft-clip buffer in device pixels, which only the pixel ratio keeps in step.
        layer.setDevicePixelRatio(scale);
        QPainter painter(&layer);
        widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    if (auto* window = qobject_cast<Window*>(&widget);
        window && (window->styleMask() & WindowStyle::titled) && !window->isFullScreen()) {
        QPainter corners(&layer);
        corners.setRenderHint(QPainter::Antialiasing, true);
        // What lies outside the rounded outline goes (a fill touches only the pixels of its own path).
        corners.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        QPainterPath outside;
        outside.addRect(QRectF(QPointF(0, 0), size));
        QPainterPath outline;
        outline.addRoundedRect(QRectF(QPointF(0, 0), size), titledCornerRadius, titledCornerRadius);
        corners.fillPath(outside.subtracted(outline), Qt::black);
    }
    layer.setDevicePixelRatio(1.0);
    if (alpha >= 1.0) {
        return layer;
    }
    QImage result(pixels, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setOpacity(qBound(0.0, alpha, 1.0));
    painter.drawImage(0, 0, layer);
    return result;
}

} // namespace platform
