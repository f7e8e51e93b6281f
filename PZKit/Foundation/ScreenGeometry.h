#pragma once

// Frame shorthands for a screen, its display number and the built-in display.

#include "Platform/AppKit/Screen.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace pz {

class ScreenGeometry {
public:
    ScreenGeometry() = delete;

    static double x(const platform::Screen& screen) { return screen.frame().x(); }
    static double y(const platform::Screen& screen) { return screen.frame().y(); }
    static double width(const platform::Screen& screen) { return screen.frame().width(); }
    static double height(const platform::Screen& screen) { return screen.frame().height(); }
    static QSizeF size(const platform::Screen& screen) { return screen.frame().size(); }
    static QPointF origin(const platform::Screen& screen) { return screen.frame().topLeft(); }
    static QPointF center(const platform::Screen& screen) { return { centerX(screen), centerY(screen) }; }
    static double centerX(const platform::Screen& screen) { return x(screen) + width(screen) * 0.5; }
    static double centerY(const platform::Screen& screen) { return y(screen) + height(screen) * 0.5; }
    static double maxX(const platform::Screen& screen) { return x(screen) + width(screen); }
    static double maxY(const platform::Screen& screen) { return y(screen) + height(screen); }

    // Whether the screen is the main screen; false when there is none.
    static bool isMain(const platform::Screen& screen);
    // "NSScreenNumber" of the device description; nothing when missing or not a 32-bit unsigned number.
    static std::optional<quint32> displayID(const platform::Screen& screen);
    static bool isBuiltin(const platform::Screen& screen);
    // The first screen, in order, on the built-in display; nothing when none is.
    static std::optional<platform::Screen> builtinScreen();
};

} // namespace pz
