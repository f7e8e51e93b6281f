#pragma once

// What a window tells its delegate (NSWindowDelegate). Every callback has a default that does nothing.

#include "Platform/Foundation/Notification.h"

namespace platform {

class Window;

class WindowDelegate {
public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window* window) { return true; }
    virtual void windowWillClose(const Notification& notification) { }
    virtual void windowDidBecomeKey(const Notification& notification) { }
    virtual void windowDidResignKey(const Notification& notification) { }
    virtual void windowDidResize(const Notification& notification) { }
    virtual void windowDidMove(const Notification& notification) { }
};

} // namespace platform
