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
    // A binary list may share objects, so a small file can stand for a huge tree: the tree's nodes are
    // counted as a walk of it would meet them (a shared object each time it is reached) and its decoded bytes
    // likewise, against a budget of a small multiple of the file. Each shared object is decoded once.
    static constexpr quint64 maximumNodes = 4'000'000;

    static QVariant read(const QString& path);
    // Refused when the tree holds more than nodeLimit nodes (at most maximumNodes).
    static QVariant read(const QString& path, quint64 nodeLimit);
    // The value in the types that reading it back gives (integers as qint64, string lists as QVariantList,
    // hashes as QVariantMap); an invalid QVariant when it cannot be stored in a property list.
    static QVariant normalize(const QVariant& value);
    // XML lists are read by the platform's XML parser, in UTF-8, UTF-16 (with a byte-order mark or without)
    // or the encoding they declare; one that declares anything in its document type, or whose elements carry
    // more than a few attributes, is refused.
    static QVariant parse(const QByteArray& bytes);
    static QVariant parse(const QByteArray& bytes, quint64 nodeLimit);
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
