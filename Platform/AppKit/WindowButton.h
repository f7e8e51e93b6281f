#pragma once

// One of a titled window's standard buttons (close, miniaturise, zoom): a small round button in the title bar
// that performs its window action when clicked.

#include "Platform/AppKit/View.h"
#include "Platform/AppKit/Window.h"

namespace platform {

class WindowButton : public View {
    Q_OBJECT
public:
    WindowButton(Window::ButtonType type, const QRectF& frame);
    Window::ButtonType buttonType() const { return type_; }

    void draw(const QRectF& dirtyRect) override;
    void mouseDown(const Event& event) override { }
    void mouseUp(const Event& event) override;

private:
    Window::ButtonType type_;
};

} // namespace platform
