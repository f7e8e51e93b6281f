#pragma once

// Draws the simulated desktop from plain descriptions, on any thread: application icons, window contents
// (title bar, coloured body, title), the Dock's band and icons, the wallpaper, and whole described pictures.

#include "Platform/Simulated/CaptureDescription.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace platform::sim {

class SceneRenderer {
public:
    static QColor colorForText(const QString& text);
    static QImage drawIcon(const QString& name, const QColor& color, int pixels = 256);
    // The described picture at its scale: its layers back to front inside its rectangle.
    static QImage draw(const CaptureDescription& description);

private:
    // Each paints in top-left-origin points on a painter already scaled and placed.
    static void paintLayer(QPainter& painter, const CaptureLayer& layer, double scale, bool shadows);
    static void paintWindow(QPainter& painter, const SceneWindow& window, bool dark);
    static void paintDock(QPainter& painter, const DockPicture& dock);
    // A minimised window's tile: the window small, its application's icon at a corner.
    static void paintMinimizedWindow(QPainter& painter, const DockPicture::Item& item, const QRectF& box, bool dark);
    static void paintWallpaper(QPainter& painter, const QRectF& screen, bool dark, bool menuBar);
};

} // namespace platform::sim
