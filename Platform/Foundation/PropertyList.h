#pragma once

// Property lists (XML and binary) to and from QVariant trees. Dictionaries are QVariantMap, arrays
// QVariantList, strings QString, integers qint64, reals double, booleans bool, data QByteArray, dates
// QDateTime (UTC), or PropertyListDate where QDateTime would round the stored seconds, UIDs PropertyListUID.
// A file that is missing, not a regular file, larger than 16 MiB, unreadable or not a
// property list gives an invalid QVariant: never a crash and never a blocked thread (no FIFO is opened).

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

class PropertyList {
public:
    enum class Format { Xml, Binary };
    static constexpr qint64 maximumFileSize = 16 * 1024 * 1024;

    static QVariant read(const QString& path);
    // The value in the types that reading it back gives (integers as qint64, string lists as QVariantList,
    // hashes as QVariantMap); an invalid QVariant when it cannot be stored in a property list.
    static QVariant normalize(const QVariant& value);
    static QVariant parse(const QByteArray& bytes);
    // A binary list only, refused when its tree holds more than nodeLimit nodes (a shared object counts each
    // time it is reached).
    static QVariant parseBinary(const QByteArray& bytes, quint64 nodeLimit);
    // Empty when the value cannot be stored; in XML also when a text holds a character XML 1.0 cannot carry
    // (a control character other than tab, line feed and carriage return, U+FFFE, U+FFFF, a lone surrogate).
    static QByteArray serialize(const QVariant& value, Format format = Format::Binary);
    // Atomic write: a temporary file beside the target, then a rename. Mode 0600 when privateToUser.
    static bool write(
        const QString& path, const QVariant& value, Format format = Format::Binary, bool privateToUser = true);
};

} // namespace platform
