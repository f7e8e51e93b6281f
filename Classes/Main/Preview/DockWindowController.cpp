/*
 * Makes the panel window once, at construction, and gives it the DockViewController as its
 * content; the content controller is created with this controller as its parent.
 */
#include "Main/Preview/DockWindowController.h"

#include "Main/Preview/DockViewController.h"

#include "PZKit/Foundation/WindowFactory.h"
#include "Platform/AppKit/Window.h"

namespace {

platform::Window* makePanelWindow(DockViewController* content)
{
    platform::Window* window = pz::WindowFactory::transparentWindow();
    window->setStyleMask(platform::WindowStyle::borderless);
    window->setLevel(platform::WindowLevel::status);
    window->setMovable(false);
    window->setContentViewController(content);
    return window;
}

} // namespace

DockWindowController::DockWindowController()
    : WindowController(nullptr)
    , dockVc_(new DockViewController(this))
{
    // The window must exist before the content controller can be set on it, which makeWindow does
    // before handing the window over here.
    setWindow(makePanelWindow(dockVc_));
}

DockWindowController::~DockWindowController() = default;
