#pragma once

// A window's animator proxy (NSWindow.animator()): sets the window's alpha or frame over the current animation
// group's duration (0.25 s outside a group) on the animation clock. A newer change of the same value replaces
// a running one.

#include <QPointer>
#include <QRectF>

namespace platform {

class Window;

class WindowAnimator {
public:
    explicit WindowAnimator(Window* window)
        : window_(window)
    {
    }

    void setAlphaValue(double alpha);
    void setFrame(const QRectF& frame, bool display);

private:
    QPointer<Window> window_;
};

} // namespace platform
