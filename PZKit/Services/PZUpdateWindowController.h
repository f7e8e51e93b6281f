#pragma once

// The update window: titled and closable, its content under a transparent title bar, no zoom button. It
// shows the new version in its title and the release notes. A controller keeps itself until its window
// closes and is destroyed on a later turn of the main loop, so the buttons' work after closing still runs.

#include "PZKit/Services/PZUpdateViewController.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/AppKit/WindowDelegate.h"

#include <QString>

namespace pz {

class PZUpdateWindowController : public platform::WindowController, public platform::WindowDelegate {
    Q_OBJECT
public:
    // A window given here is not used: the controller makes its own.
    explicit PZUpdateWindowController(platform::Window* window = nullptr);
    ~PZUpdateWindowController() override;

    PZUpdateViewController* vc() const { return vc_; }

    // Title "New version found: <version>", the notes, and the skip button shown or hidden.
    void showUpdate(const QString& version, const QString& notes, bool showSkip);

    void windowWillClose(const platform::Notification& notification) override;

private:
    PZUpdateViewController* vc_;
};

} // namespace pz
