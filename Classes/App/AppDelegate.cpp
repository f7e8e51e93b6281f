#include "App/AppDelegate.h"

#include "App/AppManager.h"

#include "Platform/Desktop/LoginManagerWake.h"

void AppDelegate::applicationDidFinishLaunching(const platform::Notification&)
{
    // The system's wakes reach the workspace of the tool only, never of a process that merely uses the kit.
    platform::LoginManagerWake::startOnSystemBus();
    AppManager::shared().start();
}

void AppDelegate::applicationWillTerminate(const platform::Notification&)
{
    // Nothing is saved at exit.
}

bool AppDelegate::applicationSupportsSecureRestorableState()
{
    return true;
}
