#pragma once

// Text to UTF-8 bytes and back without lossy conversion (String.data(using: .utf8) and String(data:encoding:)):
// a lone surrogate has no UTF-8 form, and bytes that are not well-formed UTF-8 (overlong forms, encoded
// surrogates, values past U+10FFFF, cut sequences) give no text. A leading byte-order mark is kept as U+FEFF.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

class StrictUTF8 {
public:
    static std::optional<QByteArray> encode(const QString& text);
    static std::optional<QString> decode(const QByteArray& bytes);
    static std::optional<QString> decode(const char* bytes, qsizetype size);
};

} // namespace platform
