#pragma once

// The flags and codes the platform puts on key events by itself: the function flag on the F-keys, arrows and
// navigation keys, the numeric-pad flag on keypad keys and arrows, and the key code of the modifier key that a
// flags-changed event reports.

#include "Platform/AppKit/Event.h"

namespace platform {

class KeyEventFlags {
public:
    KeyEventFlags() = delete;

    // Function and numeric-pad bits that a key-down or key-up of this key carries.
    static ModifierFlags flagsForKey(quint16 keyCode);
    // The key whose press or release turned `before` into `after`; 0 when no modifier bit changed.
    static quint16 modifierKeyCode(ModifierFlags before, ModifierFlags after);
    static bool isKeypadKey(quint16 keyCode);
    // F1 to F20.
    static bool isFunctionKey(quint16 keyCode);
};

} // namespace platform
