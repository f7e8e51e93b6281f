#pragma once

// Text input sources and key-layout translation: the current ASCII-capable keyboard layout's Unicode key
// layout data (TISCopyCurrentASCIICapableKeyboardLayoutInputSource with kTISPropertyUnicodeKeyLayoutData),
// UCKeyTranslate on it and the keyboard type (LMGetKbdType). Without an installed backend there is no layout.

#include "Platform/Desktop/CarbonTypes.h"

#include <QString>

#include <memory>

namespace platform {

namespace UCKey {
inline constexpr quint16 kUCKeyActionDown = 0;
inline constexpr quint16 kUCKeyActionUp = 1;
inline constexpr quint16 kUCKeyActionAutoKey = 2;
inline constexpr quint16 kUCKeyActionDisplay = 3;
inline constexpr quint32 kUCKeyTranslateNoDeadKeysBit = 0;
inline constexpr quint32 kUCKeyTranslateNoDeadKeysMask = 1u << kUCKeyTranslateNoDeadKeysBit;
} // namespace UCKey

// One layout's key-layout data.
class KeyLayoutData {
public:
    virtual ~KeyLayoutData() = default;
    // UCKeyTranslate: modifierKeyState holds the Carbon modifiers shifted right by 8; at most maxLength
    // UTF-16 units go to out. With dead keys enabled a dead key yields nothing and sets deadKeyState.
    virtual OSStatus translate(quint16 keyCode, quint16 action, quint32 modifierKeyState, quint32 keyboardType,
        quint32 options, quint32* deadKeyState, int maxLength, QString* out) const = 0;
};

class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;

    static KeyboardLayouts& shared();
    static void install(KeyboardLayouts* layouts);

    // Null when there is no ASCII-capable layout or it has no Unicode key-layout data.
    virtual std::shared_ptr<const KeyLayoutData> currentASCIICapableLayoutData() = 0;
    // LMGetKbdType.
    virtual quint32 keyboardType() = 0;
};

} // namespace platform
