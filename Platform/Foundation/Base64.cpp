/*
 * Decodes standard Base64 strictly, using a 256-entry table that maps each alphabet character to
 * its six-bit value and every other byte to -1. Encoding is left to Qt. Each group of four
 * characters becomes up to three bytes, and padding cuts the last group short.
 */
#include "Platform/Foundation/Base64.h"

#include <array>

namespace platform {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time, so lookups need no setup; "=" maps to -1 and passes only in the positions
// decode counts as padding.
constexpr std::array<signed char, 256> makeValues()
{
    std::array<signed char, 256> values {};
    for (auto& v : values) {
        v = -1;
    }
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }
    return values;
}

constexpr auto values = makeValues();

} // namespace

QByteArray Base64::encode(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

std::optional<QByteArray> Base64::decode(const QByteArray& text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0) {
        return std::nullopt;
    }
    qsizetype padding = 0;
    if (size > 0 && text.at(size - 1) == '=') {
        padding = (text.at(size - 2) == '=') ? 2 : 1;
    }
    QByteArray out;
    out.reserve(size / 4 * 3);
    const auto* in = reinterpret_cast<const unsigned char*>(text.constData());
    for (qsizetype i = 0; i < size; i += 4) {
        const bool last = i + 4 == size;
        // Padded positions count as zero bits: "TWE=" gives digits 3 and group 0x4D6100, and
        // appends 0x4D and 0x61.
        const qsizetype digits = last ? 4 - padding : 4;
        quint32 group = 0;
        for (qsizetype j = 0; j < 4; ++j) {
            int value = 0;
            if (j < digits) {
                value = values[in[i + j]];
                if (value < 0) {
                    return std::nullopt;
                }
            }
            group = (group << 6) | quint32(value);
        }
        out.append(char(group >> 16));
        if (digits > 2) {
            out.append(char((group >> 8) & 0xff));
        }
        if (digits > 3) {
            out.append(char(group & 0xff));
        }
    }
    return out;
}

std::optional<QByteArray> Base64::decode(const QString& text)
{
    // Anything past ASCII is refused before toLatin1 narrows the text to single bytes.
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) {
            return std::nullopt;
        }
    }
    return decode(text.toLatin1());
}

} // namespace platform
