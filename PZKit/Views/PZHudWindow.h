#pragma once

// The window class of the kit's HUD: a window that never becomes key or main, so that showing a HUD leaves
// the user's window in front of the keyboard.

#include "Platform/AppKit/Window.h"

namespace pz {

class PZHudWindow : public platform::Window {
    Q_OBJECT
public:
    using platform::Window::Window;

    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }
};

} // namespace pz
