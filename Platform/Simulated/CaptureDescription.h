#pragma once

// What one picture of the simulated screen shows, as plain values taken on the main thread: the windows back to
// front, each as a description of its content (an application's window, the Dock, the wallpaper) or as a
// picture already made (the tool's own windows, which only the main thread can draw). Drawing it needs nothing
// else, so a capture worker draws, crops and scales it without the main thread.

#include "Platform/Simulated/Scene.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>

namespace platform::sim {

// The Dock's band and icons.
struct DockPicture {
    struct Item {
        QRectF frame; // top-left-origin points
        DockItemKind kind = DockItemKind::Application;
        QString title;
        QImage icon; // null: drawn from the title; a minimised window's tile: its application's icon
        bool running = false;
        SceneWindow window {}; // a minimised window's tile: the window, drawn small
    };
    QRectF band; // top-left-origin points
    double iconSize = 56;
    QList<Item> items;
    bool vertical = false; // a left or right Dock
    bool onLeft = false; // with `vertical`: the Dock stands at the screen's left edge
    bool dark = false; // the dark appearance's material
};

struct CaptureLayer {
    enum class Kind { ApplicationWindow, Dock, Wallpaper, Picture };
    Kind kind = Kind::ApplicationWindow;
    QRectF bounds; // top-left-origin points
    double alpha = 1.0; // applied when drawn; a picture carries its own
    SceneWindow window; // ApplicationWindow
    DockPicture dock; // Dock
    bool dark = false; // Wallpaper, ApplicationWindow: the dark appearance
    bool menuBar = true; // Wallpaper: the menu bar's strip shows
    QImage picture; // Picture, at the capture's scale
    bool shadow = false; // Picture: the window has a shadow (drawn where the description shows shadows)
    QList<QRectF> behindWindowBlur; // Picture: areas within `bounds` (points from its top left) where what
                                    // lies behind is blurred before the picture goes over it
};

struct CaptureDescription {
    QRectF rect; // top-left-origin points
    double scale = 1.0;
    bool opaque = false; // black behind everything; transparent otherwise
    // The windows' shadows: a composed screen shows them; a capture of windows leaves them out.
    bool shadows = false;
    QList<CaptureLayer> backToFront;
};

} // namespace platform::sim
