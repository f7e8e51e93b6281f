#pragma once

// Strict decoding of bytes into text, as the platform's string initialiser with an encoding does it: none for
// bytes that are not valid in that encoding (a malformed or cut-off sequence), never replacement characters.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

class StringEncoding {
public:
    // A leading byte-order mark is dropped.
    static std::optional<QString> decodeUTF8(const QByteArray& bytes);
};

} // namespace platform
