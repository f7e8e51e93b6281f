#pragma once

// Shows alerts and open/save panels. The application uses Qt dialogs (QtModalPresenter); tests install a
// ScriptedModalPresenter that answers without any dialog. Completions of begun alerts and panels always run
// on a later turn of the main loop, once.

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/SavePanel.h"

#include <memory>

namespace platform {

class Window;

class ModalPresenter {
public:
    virtual ~ModalPresenter() = default;

    // The presenter in use: Qt dialogs unless replaced.
    static ModalPresenter& shared();
    // Replaces it (nullptr restores the Qt one).
    static void setShared(std::unique_ptr<ModalPresenter> presenter);

    virtual ModalResponse runAlert(Alert& alert) = 0;
    virtual void beginAlert(Alert& alert, Window* window, Alert::Completion completion) = 0;

    // Runs the panel modally; the presenter records the outcome with panel.finish().
    virtual ModalResponse runPanel(SavePanel& panel) = 0;
    // Begins the panel; the presenter ends it later with panel.finish(), which runs the completion.
    virtual void beginPanel(SavePanel& panel, Window* window) = 0;
};

} // namespace platform
