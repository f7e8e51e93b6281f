#include "PZKit/Services/AESCrypt.h"

#include "PZKit/Services/ConsoleLine.h"
#include "PZKit/Services/StringCrypto.h"

#include "Platform/Foundation/AESGCM.h"
#include "Platform/Foundation/CommonCryptor.h"
#include "Platform/Foundation/StrictUTF8.h"

namespace pz {

namespace {

std::optional<QString> blockDecrypt(const char* name, const QByteArray& key, const QByteArray* iv, const char* data,
    qsizetype size, platform::CCOptions options)
{
    QByteArray out(size + qsizetype(platform::kCCBlockSizeAES128), Qt::Uninitialized);
    size_t moved = 0;
    const platform::CCCryptorStatus status = platform::CCCrypt(platform::kCCDecrypt, platform::kCCAlgorithmAES, options,
        key.constData(), size_t(key.size()), iv ? iv->constData() : nullptr, iv ? size_t(iv->size()) : 0, data,
        size_t(size), out.data(), size_t(out.size()), &moved);
    if (status != platform::kCCSuccess) {
        printConsoleLine(QStringLiteral("AESCrypt %1 failed : %2").arg(QLatin1String(name)).arg(status));
        return std::nullopt;
    }
    return platform::StrictUTF8::decode(out.constData(), qsizetype(moved));
}

} // namespace

std::optional<QString> AESCrypt::aesGCMDecrypt(const QByteArray& data, const platform::SymmetricKey& key)
{
    const auto box = platform::AES::GCM::SealedBox::fromCombined(data);
    if (!box) {
        return std::nullopt;
    }
    const auto plain = platform::AES::GCM::open(*box, key);
    if (!plain) {
        return std::nullopt;
    }
    return platform::StrictUTF8::decode(*plain);
}

std::optional<QString> AESCrypt::cbcDecrypt(const QByteArray& data, const QByteArray& key)
{
    const qsizetype block = qsizetype(platform::kCCBlockSizeAES128);
    if (data.size() < block || !isAESKeyLength(key.size())) {
        printConsoleLine(QStringLiteral("AESCrypt cbcDecrypt invalid params"));
        return std::nullopt;
    }
    const QByteArray iv = data.first(block);
    return blockDecrypt(
        "cbcDecrypt", key, &iv, data.constData() + block, data.size() - block, platform::kCCOptionPKCS7Padding);
}

std::optional<QString> AESCrypt::ecbDecrypt(const QByteArray& data, const QByteArray& key)
{
    if (!isAESKeyLength(key.size())) {
        printConsoleLine(QStringLiteral("AESCrypt ecbDecrypt invalid params"));
        return std::nullopt;
    }
    return blockDecrypt("ecbDecrypt", key, nullptr, data.constData(), data.size(),
        platform::kCCOptionPKCS7Padding | platform::kCCOptionECBMode);
}

} // namespace pz
