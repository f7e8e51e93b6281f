#pragma once

// Keyed archives (NSKeyedArchiver / NSKeyedUnarchiver) of one flat object: its values are numbers, strings and
// booleans, each written as an object of its own and referenced by UID, in the platform's layout: a binary
// property list with "$archiver" "NSKeyedArchiver", "$version" 100000, "$top" {"root": UID 1} and "$objects"
// (the null marker, the root, its values, its class with "$classname" and "$classes").

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace platform {

class KeyedArchiver {
public:
    // The root's class chain, its own class first ("PZShortcut", "NSObject").
    explicit KeyedArchiver(QStringList classChain);

    // encodeObject:forKey: with an NSNumber (bool, integer or real) or NSString.
    void encodeObject(const QVariant& value, const QString& key);

    // archivedDataWithRootObject:requiringSecureCoding: of what was encoded; empty when the unarchiver would
    // refuse it.
    QByteArray archivedData() const;

private:
    QStringList classChain_;
    QList<QPair<QString, QVariant>> values_;
};

class KeyedUnarchiver {
public:
    // unarchivedObjectOfClass:fromData:error: with secure coding: the root's decoder when the data is a keyed
    // archive whose root is of the allowed class; none (with a reason) otherwise.
    static std::optional<KeyedUnarchiver> forRootOfClass(
        const QByteArray& data, const QString& allowedClass, QString* error = nullptr);

    bool containsValueForKey(const QString& key) const { return values_.contains(key); }
    // decodeIntegerForKey: / decodeInt64ForKey:: 0 when missing or not a number. Unsigned values beyond the
    // signed range come back as their two's-complement reading, as the platform's do.
    qint64 decodeIntegerForKey(const QString& key) const { return decodeInt64ForKey(key); }
    qint64 decodeInt64ForKey(const QString& key) const;
    QVariant decodeObjectForKey(const QString& key) const { return values_.value(key); }

private:
    QVariantMap values_;
};

} // namespace platform
