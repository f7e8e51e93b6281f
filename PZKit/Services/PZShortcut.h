#pragma once

// One keyboard shortcut: a virtual key code and the modifier flags held with it. It names the key for display
// (fixed names for special keys, else the character of the current ASCII-capable layout), writes the modifiers
// as symbols, gives the menu key-equivalent and Carbon forms, and converts to and from a dictionary and a keyed
// archive. Every constructor but the archive's keeps only shift, control, option, command and function.
// Shared as std::shared_ptr; compared by isEqual and hashed by hash, never by address.

#include "Platform/AppKit/Event.h"

#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace platform {
class KeyedArchiver;
class KeyedUnarchiver;
} // namespace platform

namespace pz {

class PZShortcut : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint16 keyCode READ keyCode WRITE setKeyCode)
    Q_PROPERTY(quint64 modifierFlags READ modifierFlags WRITE setModifierFlags)
public:
    static constexpr platform::ModifierFlags shortcutMask = 0x9E0000;
    static constexpr const char* className = "PZShortcut";

    PZShortcut(quint16 keyCode, platform::ModifierFlags modifierFlags);
    explicit PZShortcut(const platform::Event& event);
    // None when the dictionary is absent or "keyCode" or "modifierFlags" is missing or not convertible.
    static std::shared_ptr<PZShortcut> fromDictionary(const std::optional<QVariantMap>& dictionary);
    // The archive's constructor: flags as stored, unmasked. None when "keyCode" or "modifierFlags" is missing or
    // not a number, for a key code outside 0 to 65535 and for negative flags, rather than a made-up shortcut.
    static std::shared_ptr<PZShortcut> fromCoder(const platform::KeyedUnarchiver& coder);
    // A keyed archive of the shortcut, and back (secure coding: only this class comes out).
    static QByteArray archivedData(const PZShortcut& shortcut);
    static std::shared_ptr<PZShortcut> unarchive(const QByteArray& data);
    static bool supportsSecureCoding() { return true; }

    virtual quint16 keyCode() const { return keyCode_; }
    virtual void setKeyCode(quint16 keyCode) { keyCode_ = keyCode; }
    virtual platform::ModifierFlags modifierFlags() const { return modifierFlags_; }
    virtual void setModifierFlags(platform::ModifierFlags flags) { modifierFlags_ = flags; }

    virtual QString keyCodeString() const;
    virtual QString modifierFlagsString() const;
    virtual QString keyEquivalentString() const;
    virtual quint32 carbonKeyCode() const { return keyCode(); }
    virtual quint32 carbonModifiers() const;

    virtual void encodeWithCoder(platform::KeyedArchiver& coder) const;
    virtual QVariantMap dictionaryValue() const;
    // Made by the constructor from values, so the flags are masked again.
    virtual std::shared_ptr<PZShortcut> copy() const;

    // True only for a PZShortcut (or subclass) with the same key code and the same full flags.
    virtual bool isEqual(const QObject* other) const;
    size_t hash() const;

    // The fixed name of a key, when it has one.
    static std::optional<QString> fixedKeyName(quint16 keyCode);

private:
    struct Unmasked { };
    PZShortcut(quint16 keyCode, platform::ModifierFlags modifierFlags, Unmasked);

    quint16 keyCode_;
    platform::ModifierFlags modifierFlags_;
};

// Equality for containers of shared shortcuts.
inline bool sameShortcut(const std::shared_ptr<PZShortcut>& a, const std::shared_ptr<PZShortcut>& b)
{
    return a && b && a->isEqual(b.get());
}

} // namespace pz
