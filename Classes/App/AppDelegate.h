#pragma once

// The application's delegate: starts the link to the main application once launching has finished.

#include "Platform/AppKit/ApplicationDelegate.h"

class AppDelegate : public platform::ApplicationDelegate {
public:
    void applicationDidFinishLaunching(const platform::Notification& notification) override;
    void applicationWillTerminate(const platform::Notification& notification) override;
    bool applicationSupportsSecureRestorableState() override;
};
