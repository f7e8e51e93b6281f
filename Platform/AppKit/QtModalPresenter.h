#pragma once

// The application's presenter: alerts as QMessageBox, panels as Qt's own (non-native) QFileDialog.
// Texts are shown as plain text.

#include "Platform/AppKit/ModalPresenter.h"

class QWidget;

namespace platform {

class QtModalPresenter : public ModalPresenter {
public:
    ModalResponse runAlert(Alert& alert) override;
    void beginAlert(Alert& alert, Window* window, Alert::Completion completion) override;
    ModalResponse runPanel(SavePanel& panel) override;
    void beginPanel(SavePanel& panel, Window* window) override;

    // The Qt widget a sheet attaches to; none for a missing window.
    static QWidget* sheetParent(Window* window);
};

} // namespace platform
