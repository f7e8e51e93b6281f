#include "Platform/AppKit/KeyEventFlags.h"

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

ModifierFlags KeyEventFlags::flagsForKey(quint16 keyCode)
{
    switch (keyCode) {
    // Arrows: numeric pad and function.
    case 123:
    case 124:
    case 125:
    case 126:
        return Modifiers::numericPad | Modifiers::function;
    // F1 to F20, help, home, end, page up and down, forward delete.
    case 122:
    case 120:
    case 99:
    case 118:
    case 96:
    case 97:
    case 98:
    case 100:
    case 101:
    case 109:
    case 103:
    case 111:
    case 105:
    case 107:
    case 113:
    case 106:
    case 64:
    case 79:
    case 80:
    case 90:
    case 114:
    case 115:
    case 119:
    case 116:
    case 121:
    case 117:
        return Modifiers::function;
    default:
        return isKeypadKey(keyCode) ? Modifiers::numericPad : 0;
    }
}

quint16 KeyEventFlags::modifierKeyCode(ModifierFlags before, ModifierFlags after)
{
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
