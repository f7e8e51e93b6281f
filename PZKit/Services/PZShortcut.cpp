#include "PZKit/Services/PZShortcut.h"

#include "Platform/AppKit/KeyEventFlags.h"
#include "Platform/Desktop/KeyboardLayouts.h"
#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/ExactNumber.h"
#include "Platform/Foundation/KeyedArchiver.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace pz {

using platform::ModifierFlags;
namespace Modifiers = platform::Modifiers;

namespace {

// An NSNumber's unsigned value when it has one that fits exactly.
std::optional<quint64> unsignedValue(const QVariant& value, quint64 maximum)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
    case QMetaType::Char: {
        const qint64 number = value.toLongLong();
        if (number < 0 || quint64(number) > maximum)
            return std::nullopt;
        return quint64(number);
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: {
        const quint64 number = value.toULongLong();
        if (number > maximum)
            return std::nullopt;
        return number;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        return platform::ExactNumber::whole<quint64>(value.toDouble(), 0, maximum);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

PZShortcut::PZShortcut(quint16 keyCode, ModifierFlags modifierFlags)
    : keyCode_(keyCode)
    , modifierFlags_(modifierFlags & shortcutMask)
{
}

PZShortcut::PZShortcut(quint16 keyCode, ModifierFlags modifierFlags, Unmasked)
    : keyCode_(keyCode)
    , modifierFlags_(modifierFlags)
{
}

PZShortcut::PZShortcut(const platform::Event& event)
    : PZShortcut(event.keyCode, event.modifierFlags)
{
}

std::shared_ptr<PZShortcut> PZShortcut::fromDictionary(const std::optional<QVariantMap>& dictionary)
{
    if (!dictionary)
        return nullptr;
    const auto keyCode = unsignedValue(dictionary->value(QStringLiteral("keyCode")), 0xFFFF);
    const auto flags
        = unsignedValue(dictionary->value(QStringLiteral("modifierFlags")), std::numeric_limits<quint64>::max());
    if (!keyCode || !flags)
        return nullptr;
    return std::make_shared<PZShortcut>(quint16(*keyCode), *flags);
}

std::shared_ptr<PZShortcut> PZShortcut::fromCoder(const platform::KeyedUnarchiver& coder)
{
    // A missing or non-number value would decode as 0 (key A, or a bare key taken as a global hot key).
    const auto keyCode = unsignedValue(coder.decodeObjectForKey(QStringLiteral("keyCode")), 0xFFFF);
    const auto flags = unsignedValue(
        coder.decodeObjectForKey(QStringLiteral("modifierFlags")), quint64(std::numeric_limits<qint64>::max()));
    if (!keyCode || !flags)
        return nullptr;
    return std::shared_ptr<PZShortcut>(new PZShortcut(quint16(*keyCode), ModifierFlags(*flags), Unmasked {}));
}

QByteArray PZShortcut::archivedData(const PZShortcut& shortcut)
{
    platform::KeyedArchiver coder({ QString::fromLatin1(className), QStringLiteral("NSObject") });
    shortcut.encodeWithCoder(coder);
    return coder.archivedData();
}

std::shared_ptr<PZShortcut> PZShortcut::unarchive(const QByteArray& data)
{
    const auto coder = platform::KeyedUnarchiver::forRootOfClass(data, QString::fromLatin1(className));
    return coder ? fromCoder(*coder) : nullptr;
}

std::optional<QString> PZShortcut::fixedKeyName(quint16 keyCode)
{
    static const QHash<quint16, QString> names = [] {
        QHash<quint16, QString> table {
            { 36, QStringLiteral("\u21A9\uFE0E") },
            { 48, QStringLiteral("\u21E5") },
            { 49, QStringLiteral("Space") },
            { 51, QStringLiteral("\u232B") },
            { 53, QStringLiteral("\u238B") },
            { 117, QStringLiteral("\u2326") },
            { 114, QStringLiteral("Help") },
            { 115, QStringLiteral("Home") },
            { 119, QStringLiteral("End") },
            { 116, QStringLiteral("PageUp") },
            { 121, QStringLiteral("PageDown") },
            { 123, QStringLiteral("\u2190") },
            { 124, QStringLiteral("\u2192") },
            { 125, QStringLiteral("\u2193") },
            { 126, QStringLiteral("\u2191") },
            { 65, QStringLiteral(".") },
            { 67, QStringLiteral("*") },
            { 69, QStringLiteral("+") },
            { 75, QStringLiteral("/") },
            { 78, QStringLiteral("-") },
            { 81, QStringLiteral("=") },
            { 71, QStringLiteral("\u2327") },
            { 76, QStringLiteral("\u23CE") },
            { 91, QStringLiteral("8") },
            { 92, QStringLiteral("9") },
        };
        const quint16 functionKeys[]
            = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80 };
        for (int i = 0; i < 19; ++i)
            table.insert(functionKeys[i], QStringLiteral("F%1").arg(i + 1));
        for (quint16 code = 82; code <= 89; ++code)
            table.insert(code, QString::number(code - 82));
        return table;
    }();
    const auto found = names.constFind(keyCode);
    if (found == names.constEnd())
        return std::nullopt;
    return *found;
}

QString PZShortcut::keyCodeString() const
{
    if (const auto name = fixedKeyName(keyCode()))
        return *name;
    platform::KeyboardLayouts& layouts = platform::KeyboardLayouts::shared();
    const auto layout = layouts.currentASCIICapableLayoutData();
    if (!layout)
        return {};
    quint32 deadKeyState = 0;
    QString text;
    const platform::OSStatus status = layout->translate(keyCode(), platform::UCKey::kUCKeyActionDisplay, 0,
        layouts.keyboardType(), platform::UCKey::kUCKeyTranslateNoDeadKeysMask, &deadKeyState, 256, &text);
    if (status != platform::CarbonStatus::noErr || text.isEmpty())
        return {};
    static const platform::CharacterSet shown = platform::CharacterSet::alphanumerics()
                                                    .unioned(platform::CharacterSet::punctuationCharacters())
                                                    .unioned(platform::CharacterSet::symbols());
    for (const char32_t scalar : text.toUcs4()) {
        if (!shown.contains(scalar))
            return {};
    }
    return text.toUpper();
}

QString PZShortcut::modifierFlagsString() const
{
    const ModifierFlags flags = modifierFlags();
    QString symbols;
    if (flags & Modifiers::control)
        symbols += QStringLiteral("\u2303");
    if (flags & Modifiers::option)
        symbols += QStringLiteral("\u2325");
    if (flags & Modifiers::shift)
        symbols += QStringLiteral("\u21E7");
    if (flags & Modifiers::command)
        symbols += QStringLiteral("\u2318");
    return symbols;
}

QString PZShortcut::keyEquivalentString() const
{
    if (!platform::KeyEventFlags::isKeypadKey(keyCode())) {
        if (const auto name = fixedKeyName(keyCode()))
            return *name;
    }
    return keyCodeString().toLower();
}

quint32 PZShortcut::carbonModifiers() const
{
    const ModifierFlags flags = modifierFlags();
    quint32 carbon = 0;
    if (flags & Modifiers::command)
        carbon |= 0x100;
    if (flags & Modifiers::option)
        carbon |= 0x800;
    if (flags & Modifiers::control)
        carbon |= 0x1000;
    if (flags & Modifiers::shift)
        carbon |= 0x200;
    return carbon;
}

void PZShortcut::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeObject(QVariant::fromValue(quint64(keyCode())), QStringLiteral("keyCode"));
    coder.encodeObject(QVariant::fromValue(quint64(modifierFlags())), QStringLiteral("modifierFlags"));
}

QVariantMap PZShortcut::dictionaryValue() const
{
    return {
        { QStringLiteral("keyCode"), QVariant::fromValue(keyCode()) },
        { QStringLiteral("modifierFlags"), QVariant::fromValue(quint64(modifierFlags())) },
        { QStringLiteral("keyCodeString"), keyCodeString() },
        { QStringLiteral("modifierFlagsString"), modifierFlagsString() },
    };
}

std::shared_ptr<PZShortcut> PZShortcut::copy() const
{
    return std::make_shared<PZShortcut>(keyCode(), modifierFlags());
}

bool PZShortcut::isEqual(const QObject* other) const
{
    // Of the receiver's own class or a subclass of it, not merely some shortcut.
    if (!other || !other->metaObject()->inherits(metaObject()))
        return false;
    const auto* shortcut = static_cast<const PZShortcut*>(other);
    return shortcut->keyCode() == keyCode() && shortcut->modifierFlags() == modifierFlags();
}

size_t PZShortcut::hash() const
{
    return size_t(qHash(quint64(modifierFlags()))) + size_t(keyCode());
}

} // namespace pz
