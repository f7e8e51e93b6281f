#pragma once

// The preview panel's window controller: a borderless, transparent window at the status level whose
// content is the panel's DockViewController. Made once by the coordinator and kept for the life of the tool;
// it owns its window and its content controller.

#include "Platform/AppKit/WindowController.h"

class DockViewController;

class DockWindowController : public platform::WindowController {
    Q_OBJECT
public:
    DockWindowController();
    ~DockWindowController() override;

    DockViewController* dockVc() const { return dockVc_; }

private:
    DockViewController* dockVc_ = nullptr;
};
