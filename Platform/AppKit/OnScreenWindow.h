#pragma once

// One of the process's own windows as the desktop shows it: where it is, its effective level, whether it takes
// the pointer, and its picture. Application::onScreenWindows() lists them front to back; the desktop behind the
// application layer only consumes that list (hit tests, window lists, composed pictures).

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace platform {

struct OnScreenWindow {
    int windowNumber = 0;
    QRectF frame; // screen coordinates: origin at the bottom left of the primary screen, y up
    int level = 0; // effective: a child window's is at least its parent's
    QString title;
    double alpha = 1.0;
    bool ignoresMouseEvents = false;
    // Grows whenever what the window shows may have changed: a picture of an equal version still holds.
    quint64 contentVersion = 0;
    QPointer<QWidget> widget;
    bool hasShadow = true; // the window server draws a soft shadow under the window

    // Where the window's behind-window materials show, in top-left-origin points of the window: the window
    // server blurs what lies behind the window there.
    QList<QRectF> behindWindowMaterials() const;

    // The pointer stops here: the window neither ignores mouse events nor is fully transparent.
    bool takesPointer() const { return !ignoresMouseEvents && alpha > 0; }
    bool contains(const QPointF& screenPoint) const
    {
        return screenPoint.x() >= frame.left() && screenPoint.x() < frame.right() && screenPoint.y() >= frame.top()
            && screenPoint.y() < frame.bottom();
    }
    // The window as the desktop shows it, at `scale` pixels per point, with its alpha applied (once).
    QImage picture(double scale) const;

    // The one drawing of a top-level widget: `size` points at `scale` pixels per point, then `alpha` applied.
    static QImage render(QWidget& widget, const QSizeF& size, double scale, double alpha);
};

} // namespace platform
