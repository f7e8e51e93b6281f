#pragma once

// Draws the simulated desktop: application icons, window contents (title bar, coloured body, title), the
// Dock's window with its background band and icons, and the whole screen back to front.

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace platform::sim {

class SimulatedDesktop;
struct SceneWindow;

class SceneRenderer {
public:
    static QColor colorForText(const QString& text);
    static QImage drawIcon(const QString& name, const QColor& color, int pixels = 256);
    // The window's content at `scale` pixels per point, without framing.
    static QImage drawWindow(const SceneWindow& window, double scale);
    // The Dock's window: transparent but for the band behind the items.
    static QImage drawDockWindow(const SimulatedDesktop& desktop, double scale);
    // Everything inside `rect` (top-left-origin points) at `scale`: wallpaper, application windows that
    // `includeApplications` allows, back to front, the Dock, and the tool's windows when asked.
    static QImage drawScreen(const SimulatedDesktop& desktop, const QRectF& rect, double scale,
        bool includeApplications, bool includeToolWindows);
};

} // namespace platform::sim
