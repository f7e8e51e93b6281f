#include "Platform/Foundation/StrictUTF8.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

std::optional<QByteArray> StrictUTF8::encode(const QString& text)
{
    // The encoder writes a replacement for a lone surrogate and notes the error: refuse the text instead.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> StrictUTF8::decode(const char* bytes, qsizetype size)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(QByteArrayView(bytes, size));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> StrictUTF8::decode(const QByteArray& bytes)
{
    return decode(bytes.constData(), bytes.size());
}

} // namespace platform
