#pragma once

// The small translucent window that names the preview under the pointer, above that preview. The panel's
// controller owns the one instance; it is shown and closed many times and never released on close.

#include "Platform/AppKit/Window.h"

#include <QPointer>
#include <QString>

namespace platform {
class TextField;
class VisualEffectView;
} // namespace platform

class DockTitleWindow : public platform::Window {
    Q_OBJECT
public:
    DockTitleWindow();
    // Only made plain.
    DockTitleWindow(const QRectF&, platform::StyleMask, BackingStoreType, bool) = delete;

    const QString& windowTitle() const { return windowTitle_; }
    void setWindowTitle(const QString& title) { windowTitle_ = title; }
    platform::VisualEffectView* effectView();
    platform::TextField* titleLabel();

    // Shows the title and sizes the window to it (at most as wide as its screen allows); the origin stays.
    void applyTitle();

private:
    QString windowTitle_;
    QPointer<platform::VisualEffectView> effectView_;
    QPointer<platform::TextField> titleLabel_;
};
