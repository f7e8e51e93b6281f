#pragma once

// The kit's transparent window: titled, with the content reaching under an invisible title bar, no visible
// standard buttons and a clear, movable background. The caller owns the window and gives it its frame, level,
// content and behaviour; it is not shown.

#include "Platform/AppKit/Window.h"

namespace pz {

class WindowFactory {
public:
    WindowFactory() = delete;

    // A new window with a zero frame.
    static platform::Window* transparentWindow();
};

} // namespace pz
