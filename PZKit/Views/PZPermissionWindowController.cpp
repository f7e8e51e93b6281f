#include "PZKit/Views/PZPermissionWindowController.h"

#include "PZKit/Foundation/StoredClosure.h"
#include "PZKit/Views/PZPermissionManager.h"
#include "PZKit/Views/PZPermissionViewController.h"

#include "Platform/AppKit/Window.h"

namespace pz {

PZPermissionWindowController::PZPermissionWindowController()
    : permissionVc_(std::make_unique<PZPermissionViewController>())
{
    using namespace platform::WindowStyle;
    auto* window = new platform::Window(QRectF(0, 0, 0, 0), titled | closable | miniaturizable | fullSizeContentView,
        platform::Window::BackingStoreType::Buffered, true);
    window->setTitlebarAppearsTransparent(true);
    window->setTitle(PZPermissionManager::shared().localizedFormatWithAppName(QStringLiteral("Permission Title")));
    if (platform::View* zoom = window->standardWindowButton(platform::Window::ButtonType::Zoom))
        zoom->setHidden(true);
    window->setOpaque(false);
    window->setLevel(platform::WindowLevel::floating);
    window->setMovableByWindowBackground(true);
    // The window takes the size of the controller's view.
    window->setContentViewController(permissionVc_.get());
    setWindow(window);
    window->setDelegate(this);
    window->center();
}

PZPermissionWindowController::~PZPermissionWindowController()
{
    if (platform::Window* window = this->window())
        window->setDelegate(nullptr);
}

void PZPermissionWindowController::windowWillClose(const platform::Notification&)
{
    if (closeHandler_)
        callStored(closeHandler_);
}

} // namespace pz
