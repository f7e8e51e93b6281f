#pragma once

// Property lists (XML and binary) to and from QVariant trees. Dictionaries are QVariantMap, arrays
// QVariantList, strings QString, integers qint64, reals double, booleans bool, data QByteArray, dates
// QDateTime (UTC), or PropertyListDate where QDateTime would round the stored seconds, UIDs PropertyListUID.
// A file that is missing, not a regular file, larger than 16 MiB, unreadable or not a
// property list gives an invalid QVariant: never a crash and never a blocked thread (no FIFO is opened).

#include "Platform/Foundation/FileStamp.h"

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
    // Also gives the stamp of the very file read, or of what is at the path when nothing could be read, so that
    // a caller can keep what it made of the file until the stamp changes.
    static QVariant read(const QString& path, quint64 nodeLimit, FileStamp& stamp);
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
    // Empty as well when a read with nodeLimit would refuse the result (its size, its nodes counted as the
    // reader counts them, its decoded bytes): nothing is written that will not read back.
    static QByteArray serialize(const QVariant& value, Format format = Format::Binary);
    static QByteArray serialize(const QVariant& value, Format format, quint64 nodeLimit);
    // Atomic write: a temporary file beside the target, then a rename. Mode 0600 when privateToUser. Fails,
    // leaving the file as it was, when serialize() with nodeLimit gives nothing.
    static bool write(
        const QString& path, const QVariant& value, Format format = Format::Binary, bool privateToUser = true);
    static bool write(const QString& path, const QVariant& value, Format format, bool privateToUser, quint64 nodeLimit);
};

} // namespace platform
