// Stored keyboard shortcuts as they come back from the preferences: a keyed archive (the platform's binary
// property list with UIDs), a dictionary in a property list, or a bare key code and flags shown under one of a
// few keyboard layouts. The first byte picks the form, the second the layout. Reading never crashes, a shortcut
// read from either form comes back equal through the same form, and its names are drawn whatever its key.

#include "FuzzEnvironment.h"

#include "PZKit/Services/PZShortcut.h"
#include "Platform/Desktop/KeyboardLayouts.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Simulated/SimulatedKeyboardLayouts.h"

#include <cstring>

using platform::PropertyList;
using pz::PZShortcut;

namespace {

platform::sim::SimulatedKeyboardLayouts* layouts = nullptr;

void checkNames(const PZShortcut& shortcut)
{
    const QString key = shortcut.keyCodeString();
    const QString equivalent = shortcut.keyEquivalentString();
    const QString modifiers = shortcut.modifierFlagsString();
    FUZZ_CHECK(modifiers.size() <= 4);
    if (const auto fixed = PZShortcut::fixedKeyName(shortcut.keyCode())) {
        FUZZ_CHECK(key == *fixed);
    }
    // A key the layout cannot show has no name; one it can show is never shown in lower case.
    FUZZ_CHECK(key == key.toUpper() || PZShortcut::fixedKeyName(shortcut.keyCode()));
    (void)equivalent;
    (void)shortcut.carbonModifiers();
    (void)shortcut.hash();
}

} // namespace

namespace fuzz {

void setUp()
{
    layouts = new platform::sim::SimulatedKeyboardLayouts;
    platform::KeyboardLayouts::install(layouts);
}

} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    static const char* const names[] = { "us", "de", "fr", "us(dvorak)", "ru", "jp" };
    layouts->setLayout(QString::fromLatin1(names[data[1] % std::size(names)]));
    const QByteArray rest = fuzz::FuzzEnvironment::bytes(data + 2, size - 2);

    switch (data[0] % 3) {
    case 0: {
        const auto shortcut = PZShortcut::unarchive(rest);
        if (!shortcut) {
            return 0;
        }
        checkNames(*shortcut);
        const auto again = PZShortcut::unarchive(PZShortcut::archivedData(*shortcut));
        FUZZ_CHECK(again && again->isEqual(shortcut.get()));
        break;
    }
    case 1: {
        const QVariant value = PropertyList::parse(rest);
        if (value.typeId() != QMetaType::QVariantMap) {
            return 0;
        }
        const auto shortcut = PZShortcut::fromDictionary(value.toMap());
        if (!shortcut) {
            return 0;
        }
        FUZZ_CHECK((shortcut->modifierFlags() & ~PZShortcut::shortcutMask) == 0);
        checkNames(*shortcut);
        const auto again = PZShortcut::fromDictionary(shortcut->dictionaryValue());
        FUZZ_CHECK(again && again->isEqual(shortcut.get()));
        break;
    }
    default: {
        if (rest.size() < 10) {
            return 0;
        }
        quint16 keyCode;
        quint64 flags;
        std::memcpy(&keyCode, rest.constData(), sizeof keyCode);
        std::memcpy(&flags, rest.constData() + 2, sizeof flags);
        const PZShortcut shortcut(keyCode, platform::ModifierFlags(flags));
        FUZZ_CHECK((shortcut.modifierFlags() & ~PZShortcut::shortcutMask) == 0);
        checkNames(shortcut);
        FUZZ_CHECK(shortcut.copy()->isEqual(&shortcut));
        break;
    }
    }
    return 0;
}
