#pragma once

// A display (NSScreen) of the desktop in use, in screen coordinates: origin at the bottom left of the primary
// screen, y up. Values, read afresh from the desktop on each call.

#include "Platform/Desktop/DesktopEnvironment.h"

#include <QList>
#include <QRectF>
#include <QVariantMap>

#include <optional>

namespace platform {

class Screen {
public:
    Screen() = default;
    explicit Screen(const ScreenDescription& description)
        : description_(description)
    {
    }

    // All screens in the desktop's order; the first is the primary one.
    static QList<Screen> screens();
    // The screen of the key window, else the primary screen; none without screens.
    static std::optional<Screen> main();
    // The screen that holds most of `rect`; none when no screen meets it.
    static std::optional<Screen> forRect(const QRectF& rect);

    QRectF frame() const { return description_.frame; }
    QRectF visibleFrame() const { return description_.visibleFrame; }
    double backingScaleFactor() const { return description_.backingScaleFactor; }
    // Holds "NSScreenNumber" (an unsigned 32-bit display id) when the display has one, and "NSDeviceSize".
    QVariantMap deviceDescription() const;
    std::optional<quint32> displayID() const { return description_.displayID; }
    // CGDisplayIsBuiltin for this screen's display.
    bool isBuiltIn() const { return description_.displayID.has_value() && description_.builtIn; }
    const ScreenDescription& description() const { return description_; }

    bool operator==(const Screen& other) const;
    bool operator!=(const Screen& other) const { return !(*this == other); }

private:
    ScreenDescription description_;
};

} // namespace platform
