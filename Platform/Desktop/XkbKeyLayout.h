#pragma once

// Key-layout data on libxkbcommon, Linux's standard keymap library: a keymap compiled once from the system's
// XKB data (rules "evdev", model "pc105", a layout and variant) or from keymap text, translated key by key with
// the platform's virtual key codes mapped onto Linux key codes. Modifier keys yield nothing; with dead keys
// disabled a dead key yields its spacing character.

#include "Platform/Desktop/KeyboardLayouts.h"

#include <memory>
#include <optional>

struct xkb_keymap;

namespace platform {

class XkbKeyLayout final : public KeyLayoutData {
public:
    ~XkbKeyLayout() override;

    // Null when the layout is unknown or the keymap does not compile.
    static std::shared_ptr<XkbKeyLayout> compile(const QString& layout, const QString& variant = {});
    static std::shared_ptr<XkbKeyLayout> fromKeymapText(const QByteArray& text);

    // The Linux (evdev) key code for a virtual key code; none when the key has no counterpart.
    static std::optional<quint32> linuxKeyCode(quint16 virtualKeyCode);
    // The other way: the virtual key code of the key at a Linux key code (an XKB key code less 8).
    static std::optional<quint16> virtualKeyCode(quint32 linuxKeyCode);
    // The character a keysym stands for; empty for none and for control characters.
    static QString keysymText(quint32 keysym);

    OSStatus translate(quint16 keyCode, quint16 action, quint32 modifierKeyState, quint32 keyboardType, quint32 options,
        quint32* deadKeyState, int maxLength, QString* out) const override;

private:
    explicit XkbKeyLayout(xkb_keymap* keymap)
        : keymap_(keymap)
    {
    }
    xkb_keymap* keymap_;
};

} // namespace platform
