/*
 * Classifies platform key codes into the numeric-pad and function modifier bits that a key event
 * carries, and tells which modifier key changed between two modifier states.
 */
#include "Platform/AppKit/KeyEventFlags.h"

#include <algorithm>
#include <iterator>

namespace platform {

bool KeyEventFlags::isKeypadKey(quint16 keyCode)
{
    switch (keyCode) {
    case 65:
    case 67:
    case 69:
    case 71:
    case 75:
    case 76:
    case 78:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 91:
    case 92:
        return true;
    default:
        return false;
    }
}

bool KeyEventFlags::isFunctionKey(quint16 keyCode)
{
    // F1 to F20.
    static const quint16 keys[]
        = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90 };
    // Linear search of the twenty codes.
    return std::find(std::begin(keys), std::end(keys), keyCode) != std::end(keys);
}

ModifierFlags KeyEventFlags::flagsForKey(quint16 keyCode)
{
    switch (keyCode) {
    // Arrows: numeric pad and function.
    case 123:
    case 124:
    case 125:
    case 126:
        return Modifiers::numericPad | Modifiers::function;
    // Help, home, end, page up and down, forward delete.
    case 114:
    case 115:
    case 119:
    case 116:
    case 121:
    case 117:
        return Modifiers::function;
    default:
        // Function keys are tested before keypad keys; codes in neither list carry no flags.
        if (isFunctionKey(keyCode))
            return Modifiers::function;
        return isKeypadKey(keyCode) ? Modifiers::numericPad : 0;
    }
}

quint16 KeyEventFlags::modifierKeyCode(ModifierFlags before, ModifierFlags after)
{
    // Checks the changed bits in a fixed order, so when several change at once command wins, then
    // shift, caps lock, option, control and function. Going from shift to shift plus command gives
    // 55; no change gives 0.
    const ModifierFlags changed = before ^ after;
    if (changed & Modifiers::command)
        return 55;
    if (changed & Modifiers::shift)
        return 56;
    if (changed & Modifiers::capsLock)
        return 57;
    if (changed & Modifiers::option)
        return 58;
    if (changed & Modifiers::control)
        return 59;
    if (changed & Modifiers::function)
        return 63;
    return 0;
}

} // namespace platform
