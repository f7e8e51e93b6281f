#include "App/AppDelegate.h"

#include "App/AppManager.h"

void AppDelegate::applicationDidFinishLaunching(const platform::Notification&)
{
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
