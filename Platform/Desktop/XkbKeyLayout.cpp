#include "Platform/Desktop/XkbKeyLayout.h"

#include <QHash>

#include <xkbcommon/xkbcommon.h>

namespace platform {

namespace {

xkb_context* sharedContext()
{
    // Names come from the caller only, never from XKB_DEFAULT_* in the environment.
    static xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    return context;
}

// Spacing forms of the dead keys, as the platform's layouts give them with dead keys disabled.
char32_t spacingCharacter(xkb_keysym_t keysym)
{
    switch (keysym) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00B4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_macron:
        return U'\u00AF';
    case XKB_KEY_dead_breve:
        return U'\u02D8';
    case XKB_KEY_dead_abovedot:
        return U'\u02D9';
    case XKB_KEY_dead_diaeresis:
        return U'\u00A8';
    case XKB_KEY_dead_abovering:
        return U'\u02DA';
    case XKB_KEY_dead_doubleacute:
        return U'\u02DD';
    case XKB_KEY_dead_caron:
        return U'\u02C7';
    case XKB_KEY_dead_cedilla:
        return U'\u00B8';
    case XKB_KEY_dead_ogonek:
        return U'\u02DB';
    default:
        return 0;
    }
}

bool isDeadKey(xkb_keysym_t keysym)
{
    return keysym >= XKB_KEY_dead_grave && keysym <= 0xfe8f;
}

} // namespace

XkbKeyLayout::~XkbKeyLayout()
{
    xkb_keymap_unref(keymap_);
}

std::shared_ptr<XkbKeyLayout> XkbKeyLayout::compile(const QString& layout, const QString& variant)
{
    if (!sharedContext() || layout.isEmpty())
        return nullptr;
    const QByteArray layoutName = layout.toUtf8();
    const QByteArray variantName = variant.toUtf8();
    xkb_rule_names names {};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layoutName.constData();
    names.variant = variantName.constData();
    names.options = "";
    xkb_keymap* keymap = xkb_keymap_new_from_names(sharedContext(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap ? std::shared_ptr<XkbKeyLayout>(new XkbKeyLayout(keymap)) : nullptr;
}

std::shared_ptr<XkbKeyLayout> XkbKeyLayout::fromKeymapText(const QByteArray& text)
{
    if (!sharedContext() || text.isEmpty())
        return nullptr;
    const QByteArray terminated = text + '\0';
    xkb_keymap* keymap = xkb_keymap_new_from_string(
        sharedContext(), terminated.constData(), XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap ? std::shared_ptr<XkbKeyLayout>(new XkbKeyLayout(keymap)) : nullptr;
}

namespace {

// Virtual key code -> Linux input key code (linux/input-event-codes.h).
const QHash<quint16, quint32>& linuxKeyCodes()
{
    static const QHash<quint16, quint32> codes {
        { 0, 30 },
        { 1, 31 },
        { 2, 32 },
        { 3, 33 },
        { 4, 35 },
        { 5, 34 },
        { 6, 44 },
        { 7, 45 },
        { 8, 46 },
        { 9, 47 },
        { 10, 86 },
        { 11, 48 },
        { 12, 16 },
        { 13, 17 },
        { 14, 18 },
        { 15, 19 },
        { 16, 21 },
        { 17, 20 },
        { 18, 2 },
        { 19, 3 },
        { 20, 4 },
        { 21, 5 },
        { 22, 7 },
        { 23, 6 },
        { 24, 13 },
        { 25, 10 },
        { 26, 8 },
        { 27, 12 },
        { 28, 9 },
        { 29, 11 },
        { 30, 27 },
        { 31, 24 },
        { 32, 22 },
        { 33, 26 },
        { 34, 23 },
        { 35, 25 },
        { 36, 28 },
        { 37, 38 },
        { 38, 36 },
        { 39, 40 },
        { 40, 37 },
        { 41, 39 },
        { 42, 43 },
        { 43, 51 },
        { 44, 53 },
        { 45, 49 },
        { 46, 50 },
        { 47, 52 },
        { 48, 15 },
        { 49, 57 },
        { 50, 41 },
        { 51, 14 },
        { 53, 1 },
        { 54, 126 },
        { 55, 125 },
        { 56, 42 },
        { 57, 58 },
        { 58, 56 },
        { 59, 29 },
        { 60, 54 },
        { 61, 100 },
        { 62, 97 },
        { 64, 187 },
        { 65, 83 },
        { 67, 55 },
        { 69, 78 },
        { 71, 69 },
        { 72, 115 },
        { 73, 114 },
        { 74, 113 },
        { 75, 98 },
        { 76, 96 },
        { 78, 74 },
        { 79, 188 },
        { 80, 189 },
        { 81, 117 },
        { 82, 82 },
        { 83, 79 },
        { 84, 80 },
        { 85, 81 },
        { 86, 75 },
        { 87, 76 },
        { 88, 77 },
        { 89, 71 },
        { 90, 190 },
        { 91, 72 },
        { 92, 73 },
        { 93, 124 },
        { 94, 89 },
        { 95, 121 },
        { 96, 63 },
        { 97, 64 },
        { 98, 65 },
        { 99, 61 },
        { 100, 66 },
        { 101, 67 },
        { 103, 87 },
        { 105, 183 },
        { 106, 186 },
        { 107, 184 },
        { 109, 68 },
        { 111, 88 },
        { 113, 185 },
        { 114, 110 },
        { 115, 102 },
        { 116, 104 },
        { 117, 111 },
        { 118, 62 },
        { 119, 107 },
        { 120, 60 },
        { 121, 109 },
        { 122, 59 },
        { 123, 105 },
        { 124, 106 },
        { 125, 108 },
        { 126, 103 },
    };
    return codes;
}

} // namespace

std::optional<quint32> XkbKeyLayout::linuxKeyCode(quint16 virtualKeyCode)
{
    const auto found = linuxKeyCodes().constFind(virtualKeyCode);
    if (found == linuxKeyCodes().constEnd())
        return std::nullopt;
    return *found;
}

std::optional<quint16> XkbKeyLayout::virtualKeyCode(quint32 linuxKeyCode)
{
    static const QHash<quint32, quint16> codes = [] {
        QHash<quint32, quint16> inverse;
        for (auto it = linuxKeyCodes().constBegin(); it != linuxKeyCodes().constEnd(); ++it)
            inverse.insert(it.value(), it.key());
        return inverse;
    }();
    const auto found = codes.constFind(linuxKeyCode);
    if (found == codes.constEnd())
        return std::nullopt;
    return *found;
}

QString XkbKeyLayout::keysymText(quint32 keysym)
{
    const char32_t character = xkb_keysym_to_utf32(keysym);
    // Control characters are no text of a key.
    if (character < 0x20 || character == 0x7F)
        return {};
    return QString::fromUcs4(&character, 1);
}

OSStatus XkbKeyLayout::translate(quint16 keyCode, quint16 action, quint32 modifierKeyState, quint32, quint32 options,
    quint32* deadKeyState, int maxLength, QString* out) const
{
    if (!out || !deadKeyState || maxLength <= 0 || action > UCKey::kUCKeyActionDisplay)
        return CarbonStatus::paramErr;
    out->clear();
    const std::optional<quint32> evdev = linuxKeyCode(keyCode);
    if (!evdev)
        return CarbonStatus::noErr;
    xkb_state* state = xkb_state_new(keymap_);
    if (!state)
        return CarbonStatus::paramErr;
    xkb_mod_mask_t depressed = 0;
    if (modifierKeyState & 0x02) // shiftKey >> 8
        depressed |= 1u << xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
    xkb_mod_mask_t locked = 0;
    if (modifierKeyState & 0x04) // alphaLock >> 8
        locked |= 1u << xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_CAPS);
    xkb_state_update_mask(state, depressed, 0, locked, 0, 0, 0);
    const xkb_keycode_t code = *evdev + 8;
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, code);
    QString text;
    if (isDeadKey(keysym)) {
        if (options & UCKey::kUCKeyTranslateNoDeadKeysMask) {
            if (const char32_t spacing = spacingCharacter(keysym))
                text = QString::fromUcs4(&spacing, 1);
        } else {
            *deadKeyState = keysym;
        }
    } else {
        char buffer[64] = {};
        const int length = xkb_state_key_get_utf8(state, code, buffer, sizeof buffer);
        if (length > 0 && size_t(length) < sizeof buffer)
            text = QString::fromUtf8(buffer, length);
        // Control characters are no display text.
        if (text.size() == 1 && text.at(0).unicode() < 0x20)
            text.clear();
        if (!text.isEmpty())
            *deadKeyState = 0;
    }
    xkb_state_unref(state);
    *out = text.left(maxLength);
    return CarbonStatus::noErr;
}

} // namespace platform
