#pragma once

// Tests on keyboard modifier flags and modifier key codes. Flag tests look only at shift, control, option
// and command (modifierMask); caps lock, the function key and device bits never count.

#include "Platform/AppKit/Event.h"

#include <QtGlobal>

namespace pz {

class ModifierTests {
public:
    ModifierTests() = delete;

    static constexpr platform::ModifierFlags modifierMask = platform::Modifiers::shift | platform::Modifiers::control
        | platform::Modifiers::option | platform::Modifiers::command; // 0x1e0000

    // The masked flags.
    static constexpr platform::ModifierFlags shortcutModifiers(platform::ModifierFlags flags)
    {
        return flags & modifierMask;
    }
    // Any of the four keys is held.
    static constexpr bool hasModifier(platform::ModifierFlags flags) { return shortcutModifiers(flags) != 0; }
    // The same keys are held in both, and at least one.
    static constexpr bool hasSameModifiers(platform::ModifierFlags flags, platform::ModifierFlags other)
    {
        return hasModifier(flags) && shortcutModifiers(flags) == shortcutModifiers(other);
    }
    static constexpr bool isOnlyShift(platform::ModifierFlags flags)
    {
        return shortcutModifiers(flags) == platform::Modifiers::shift;
    }
    static constexpr bool isOnlyControl(platform::ModifierFlags flags)
    {
        return shortcutModifiers(flags) == platform::Modifiers::control;
    }
    static constexpr bool isOnlyOption(platform::ModifierFlags flags)
    {
        return shortcutModifiers(flags) == platform::Modifiers::option;
    }
    static constexpr bool isOnlyCommand(platform::ModifierFlags flags)
    {
        return shortcutModifiers(flags) == platform::Modifiers::command;
    }
    // Every bit of `required` is in `flags` (all bits, not only the four keys).
    static constexpr bool containsAll(platform::ModifierFlags flags, platform::ModifierFlags required)
    {
        return (flags & required) == required;
    }
    // The masked flags equal `modifiers` exactly (an empty set matches an empty argument).
    static constexpr bool matchesModifiers(platform::ModifierFlags flags, platform::ModifierFlags modifiers)
    {
        return shortcutModifiers(flags) == modifiers;
    }
    // The same for an event tap's event flags (CGEventGetFlags), whose modifier bits have the same values.
    static constexpr bool cgEventMatchesModifiers(quint64 eventFlags, platform::ModifierFlags modifiers)
    {
        return (eventFlags & modifierMask) == modifiers;
    }

    // Virtual key codes of the left and right modifier keys.
    static constexpr bool isShiftKey(quint16 keyCode) { return keyCode == 56 || keyCode == 60; }
    static constexpr bool isControlKey(quint16 keyCode) { return keyCode == 59 || keyCode == 62; }
    static constexpr bool isOptionKey(quint16 keyCode) { return keyCode == 58 || keyCode == 61; }
    static constexpr bool isCommandKey(quint16 keyCode) { return keyCode == 54 || keyCode == 55; }
};

} // namespace pz
