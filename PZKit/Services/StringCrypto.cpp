#include "PZKit/Services/StringCrypto.h"

#include "PZKit/Services/ConsoleLine.h"

#include "Platform/Foundation/AESGCM.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/CommonCryptor.h"
#include "Platform/Foundation/CommonDigest.h"
#include "Platform/Foundation/InsecureMD5.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/SHA256.h"
#include "Platform/Foundation/StrictUTF8.h"

namespace pz {

namespace {

bool hasCryptoKit()
{
    return platform::ProcessInfo::shared().isOperatingSystemAtLeast({ 10, 15, 0 });
}

QByteArray md5Digest(const QByteArray& bytes)
{
    if (hasCryptoKit()) {
        return platform::Insecure::MD5::hash(bytes);
    }
    QByteArray digest(platform::CC_MD5_DIGEST_LENGTH, '\0');
    platform::CC_MD5(bytes.constData(), uint32_t(bytes.size()), reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

std::optional<QByteArray> blockEncrypt(
    const QString& text, const QByteArray& key, const QByteArray* iv, platform::CCOptions options)
{
    const auto bytes = platform::StrictUTF8::encode(text);
    if (!bytes) {
        return std::nullopt;
    }
    QByteArray out(bytes->size() + qsizetype(platform::kCCBlockSizeAES128), Qt::Uninitialized);
    size_t moved = 0;
    const platform::CCCryptorStatus status = platform::CCCrypt(platform::kCCEncrypt, platform::kCCAlgorithmAES, options,
        key.constData(), size_t(key.size()), iv ? iv->constData() : nullptr, iv ? size_t(iv->size()) : 0,
        bytes->constData(), size_t(bytes->size()), out.data(), size_t(out.size()), &moved);
    if (status != platform::kCCSuccess) {
        printConsoleLine(QStringLiteral("AES encryption failed with status : %1").arg(status));
        return std::nullopt;
    }
    out.truncate(qsizetype(moved));
    return out;
}

} // namespace

bool isAESKeyLength(qsizetype length)
{
    return length == qsizetype(platform::kCCKeySizeAES128) || length == qsizetype(platform::kCCKeySizeAES192)
        || length == qsizetype(platform::kCCKeySizeAES256);
}

QString md5(const QString& text)
{
    const auto bytes = platform::StrictUTF8::encode(text);
    return bytes ? QString::fromLatin1(md5Digest(*bytes).toHex()) : QString();
}

QString md5Upper(const QString& text)
{
    return md5(text).toUpper();
}

QString sha256(const QString& text)
{
    if (!hasCryptoKit()) {
        return {};
    }
    const auto bytes = platform::StrictUTF8::encode(text);
    return bytes ? QString::fromLatin1(platform::SHA256::hash(*bytes).toHex()) : QString();
}

QString base64Encoded(const QString& text)
{
    const auto bytes = platform::StrictUTF8::encode(text);
    return bytes ? QString::fromLatin1(platform::Base64::encode(*bytes)) : QString();
}

QString base64Decoded(const QString& text)
{
    const auto bytes = platform::Base64::decode(text);
    if (!bytes) {
        return {};
    }
    return platform::StrictUTF8::decode(*bytes).value_or(QString());
}

std::optional<QByteArray> aesGCMEncrypt(const QString& text, const platform::SymmetricKey& key)
{
    const auto bytes = platform::StrictUTF8::encode(text);
    if (!bytes) {
        return std::nullopt;
    }
    const auto box = platform::AES::GCM::seal(*bytes, key);
    if (!box) {
        return std::nullopt;
    }
    return box->combined();
}

std::optional<QByteArray> aesCBCEncrypt(const QString& text, const QByteArray& key, const QByteArray& iv)
{
    if (!isAESKeyLength(key.size())) {
        printConsoleLine(QStringLiteral("aesCBCEncrypt invalid aes key size"));
        return std::nullopt;
    }
    return blockEncrypt(text, key, &iv, platform::kCCOptionPKCS7Padding);
}

std::optional<QByteArray> aesECBEncrypt(const QString& text, const QByteArray& key)
{
    if (!isAESKeyLength(key.size())) {
        return std::nullopt;
    }
    return blockEncrypt(text, key, nullptr, platform::kCCOptionPKCS7Padding | platform::kCCOptionECBMode);
}

} // namespace pz
