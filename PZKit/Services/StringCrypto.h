#pragma once

// Digests, Base64 and encryption of a text's UTF-8 bytes. A text without a UTF-8 form (a lone surrogate) gives
// the failure result: the empty text for digests and Base64, none for the ciphers. No key or vector is built
// in: every one comes from the caller. Stateless; callable from any thread. Decryption lives in AESCrypt.

#include "Platform/Foundation/SymmetricKey.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pz {

// MD5 as 32 hexadecimal digits, lower or upper case.
QString md5(const QString& text);
QString md5Upper(const QString& text);
// SHA-256 as 64 lower-case hexadecimal digits; the empty text before macOS 10.15.
QString sha256(const QString& text);
// Standard Base64 with padding and no line breaks.
QString base64Encoded(const QString& text);
// The text read as strict Base64 and the bytes as UTF-8; the empty text when either fails.
QString base64Decoded(const QString& text);

// AES-GCM under a fresh random nonce: nonce (12 bytes), ciphertext, tag (16 bytes).
std::optional<QByteArray> aesGCMEncrypt(const QString& text, const platform::SymmetricKey& key);
// AES-CBC with PKCS#7 padding: the ciphertext alone (the vector is not included). The key must be 16, 24 or 32
// bytes and the vector 16.
std::optional<QByteArray> aesCBCEncrypt(const QString& text, const QByteArray& key, const QByteArray& iv);
// AES-ECB with PKCS#7 padding.
std::optional<QByteArray> aesECBEncrypt(const QString& text, const QByteArray& key);

// Whether a key length names AES-128, -192 or -256.
bool isAESKeyLength(qsizetype length);

} // namespace pz
