#include "Platform/AppKit/OnScreenWindow.h"

#include "Platform/AppKit/Window.h"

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

QImage OnScreenWindow::render(QWidget& widget, const QSizeF& size, double scale, double alpha)
{
    const QSize pixels = (size * scale).toSize();
    if (pixels.isEmpty()) {
        return {};
    }
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.scale(scale, scale);
        widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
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
