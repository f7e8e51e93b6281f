#pragma once

// What the application tells its delegate (NSApplicationDelegate). Every callback has a default.

#include "Platform/Foundation/Notification.h"

namespace platform {

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(const Notification& notification) { }
    virtual void applicationDidFinishLaunching(const Notification& notification) { }
    virtual void applicationWillTerminate(const Notification& notification) { }
    virtual bool applicationSupportsSecureRestorableState() { return true; }
    virtual void applicationDidBecomeActive(const Notification& notification) { }
    virtual void applicationDidResignActive(const Notification& notification) { }
};

} // namespace platform
