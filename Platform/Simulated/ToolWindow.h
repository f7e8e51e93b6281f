#pragma once

// One of the tool's own windows as the simulated desktop consumes it: the application layer's entry, with its
// frame in the window server's top-left-origin points.

#include "Platform/AppKit/OnScreenWindow.h"

#include <QList>
#include <QRectF>

namespace platform::sim {

struct ToolWindow {
    OnScreenWindow entry; // number, effective level, title, alpha, pointer rule, content version, picture
    QRectF frame; // top-left-origin points

    quint32 windowNumber() const { return quint32(entry.windowNumber); }
    // What the window is, by the class that makes it: a window subclass's own name ("DockTitleWindow"), else
    // its controller's without "Controller" ("DockWindow" for the preview panel, "PZPermissionWindow"), else
    // the widget's class; empty once the window is gone.
    QString kind() const;

    // The application layer's one ordered list, front to back, its frames turned around a primary screen of
    // that height.
    static QList<ToolWindow> current(double primaryHeight);
};

} // namespace platform::sim
