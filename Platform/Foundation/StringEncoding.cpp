#include "Platform/Foundation/StringEncoding.h"

#include <QStringDecoder>

namespace platform {

std::optional<QString> StringEncoding::decodeUTF8(const QByteArray& bytes)
{
    // Stateless: a sequence cut off at the end counts as an error instead of waiting for more bytes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace platform
