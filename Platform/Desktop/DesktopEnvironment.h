#pragma once

// What the application framework layer needs from the desktop it runs on: the screens, the system
// appearance, the pointer, and input that happens outside the application's own windows. The simulated
// desktop provides one; without it a plain environment of one 1440 x 900 screen serves.

#include "Platform/Desktop/Event.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>

namespace platform {

struct ScreenDescription {
    QRectF frame; // screen coordinates: origin at the bottom left of the primary screen, y up
    QRectF visibleFrame; // the frame less the menu bar and the Dock
    double backingScaleFactor = 1.0;
    std::optional<quint32> displayID; // "NSScreenNumber"; may be missing
    bool builtIn = false;
};

class DesktopEnvironment : public QObject {
    Q_OBJECT
public:
    // The environment in use; never null. Installing one does not take ownership.
    static DesktopEnvironment& current();
    static void install(DesktopEnvironment* environment);

    // Screens in order; the first is the primary one, whose frame has its origin at (0, 0).
    virtual QList<ScreenDescription> screens() const { return defaultScreens(); }
    // The plain environment's: one built-in 1440 x 900 screen at scale 2.
    static QList<ScreenDescription> defaultScreens();
    // True while the system appearance is dark.
    virtual bool isDarkAppearance() const { return false; }
    // The pointer in screen coordinates.
    virtual QPointF mouseLocation() const { return mouse_; }
    virtual void setMouseLocation(const QPointF& point) { mouse_ = point; }

signals:
    void screensChanged();
    void appearanceChanged();
    // Input outside the application's own windows, for global monitors.
    void globalEvent(const platform::Event& event);

protected:
    QPointF mouse_;
};

} // namespace platform
