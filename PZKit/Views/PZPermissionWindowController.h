#pragma once

// The permission window and its controller: a floating window in the style of the kit's transparent window
// that keeps its close and miniaturise buttons and its background, centred, with the permission view
// controller as its content. The controller is the window's delegate and calls the close handler when the
// window closes.

#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/AppKit/WindowDelegate.h"

#include <functional>
#include <memory>

namespace pz {

class PZPermissionViewController;

class PZPermissionWindowController : public platform::WindowController, public platform::WindowDelegate {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    // Builds the view controller and the window.
    PZPermissionWindowController();
    ~PZPermissionWindowController() override;

    const Handler& closeHandler() const { return closeHandler_; }
    void setCloseHandler(Handler handler) { closeHandler_ = std::move(handler); }
    PZPermissionViewController* permissionVc() const { return permissionVc_.get(); }

    void windowWillClose(const platform::Notification& notification) override;

private:
    Handler closeHandler_;
    std::unique_ptr<PZPermissionViewController> permissionVc_;
};

} // namespace pz
