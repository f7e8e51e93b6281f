#pragma once

// What the process's windows show together over a plain desktop: their pictures composed back to front at their
// frames, one pixel per point.

#include "Platform/AppKit/Application.h"

#include <QImage>
#include <QPainter>

namespace testsupport {

// `area` in screen coordinates (origin at the bottom left, y up); pixel rows run down from its top.
inline QImage screenPicture(const QRectF& area, const QColor& desktop = QColor(0, 0, 0))
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(desktop);
    QPainter painter(&image);
    const QList<platform::OnScreenWindow> frontToBack = platform::Application::shared().onScreenWindows();
    for (auto it = frontToBack.crbegin(); it != frontToBack.crend(); ++it) {
        const QPointF topLeft(it->frame.left() - area.left(), area.bottom() - it->frame.bottom());
        painter.drawImage(QRectF(topLeft, it->frame.size()), it->picture(1.0));
    }
    return image;
}

} // namespace testsupport
