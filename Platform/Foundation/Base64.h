#pragma once

// Base64 of RFC 4648 as the platform's data value reads and writes it without options: the standard alphabet,
// "=" padding to a multiple of four characters, no line breaks. Decoding refuses any character outside the
// alphabet (white space and line breaks included), a length that is not a multiple of four and misplaced padding.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

class Base64 {
public:
    static QByteArray encode(const QByteArray& bytes);
    static std::optional<QByteArray> decode(const QByteArray& text);
    static std::optional<QByteArray> decode(const QString& text);
};

} // namespace platform
