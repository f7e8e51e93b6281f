#include "PZKit/Services/PZUpdateWindowController.h"

#include "PZKit/Services/PZUpdateManager.h"
#include "Platform/AppKit/RetiredObjects.h"
#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/RunLoop.h"

#include <QPointer>

namespace pz {

PZUpdateWindowController::PZUpdateWindowController(platform::Window*)
    : vc_(new PZUpdateViewController(this))
{
    using namespace platform::WindowStyle;
    auto* window = new platform::Window(QRectF(0, 0, 500, 300),
        titled | closable | miniaturizable | fullSizeContentView, platform::Window::BackingStoreType::Buffered, true);
    window->setTitlebarAppearsTransparent(true);
    if (platform::View* zoom = window->standardWindowButton(platform::Window::ButtonType::Zoom)) {
        zoom->setHidden(true);
    }
    window->setOpaque(false);
    window->setMovableByWindowBackground(true);
    window->setContentViewController(vc_);
    setWindow(window);
    window->setDelegate(this);
    window->center();
}

PZUpdateWindowController::~PZUpdateWindowController()
{
    if (platform::Window* window = this->window()) {
        window->setDelegate(nullptr);
    }
}

void PZUpdateWindowController::showUpdate(const QString& version, const QString& notes, bool showSkip)
{
    if (platform::Window* window = this->window()) {
        window->setTitle(PZUpdateManager::updateLocalizedString(QStringLiteral("New version found"))
            + QStringLiteral(": ") + version);
    }
    vc_->setInfo(notes);
    vc_->reloadInfo();
    vc_->setNewVersion(version);
    vc_->setShowSkipButton(showSkip);
}

void PZUpdateWindowController::windowWillClose(const platform::Notification&)
{
    // Destroyed once the close, and whatever the button does after it, has returned: on a later turn, or with
    // the application object.
    platform::RetiredObjects::withApplication().retire(this);
}

} // namespace pz
