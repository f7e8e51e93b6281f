#include "PZKit/Services/StringCrypto.h"
#include "PZKit/Services/AESCrypt.h"

#include "Platform/Foundation/AESGCM.h"
#include "Platform/Foundation/CommonCryptor.h"
#include "Platform/Foundation/ProcessInfo.h"

#include "CapturedOutput.h"

#include <gtest/gtest.h>

namespace {

using platform::SymmetricKey;
using platform::SymmetricKeySize;

using testsupport::stdoutOf;

class SystemVersion {
public:
    explicit SystemVersion(platform::OperatingSystemVersion version)
        : saved_(platform::ProcessInfo::shared().operatingSystemVersion())
    {
        platform::ProcessInfo::shared().setOperatingSystemVersion(version);
    }
    ~SystemVersion() { platform::ProcessInfo::shared().setOperatingSystemVersion(saved_); }

private:
    platform::OperatingSystemVersion saved_;
};

const QChar loneSurrogate(0xd800);

TEST(StringCryptoTest, Digests)
{
    EXPECT_EQ(pz::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(pz::md5Upper(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(pz::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(pz::md5Upper("abc"), pz::md5("abc").toUpper());
    // UTF-8 bytes, not UTF-16.
    EXPECT_EQ(pz::md5(QStringLiteral("\u00e9")), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
    EXPECT_EQ(pz::sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(pz::sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(pz::md5(QString(loneSurrogate)), "");
    EXPECT_EQ(pz::sha256(QString(loneSurrogate)), "");
}

TEST(StringCryptoTest, BeforeCatalinaMD5TakesTheOlderRouteAndSHA256IsEmpty)
{
    const QString modernMD5 = pz::md5("message digest");
    SystemVersion old({ 10, 14, 6 });
    EXPECT_EQ(pz::md5("message digest"), modernMD5);
    EXPECT_EQ(pz::md5Upper("message digest"), modernMD5.toUpper());
    EXPECT_EQ(pz::sha256("abc"), "");
    EXPECT_EQ(pz::sha256(""), "");
}

TEST(StringCryptoTest, Base64OfText)
{
    for (const QString& text : { QString(), QStringLiteral("f"), QStringLiteral("foobar"),
             QStringLiteral("\u4e2d\u6587 \U0001F600"), QStringLiteral("line\nbreak") }) {
        EXPECT_EQ(pz::base64Decoded(pz::base64Encoded(text)), text);
    }
    EXPECT_EQ(pz::base64Encoded("foobar"), "Zm9vYmFy");
    EXPECT_EQ(pz::base64Encoded(QString(loneSurrogate)), "");
    // A line break inside, or bytes that are not UTF-8.
    EXPECT_EQ(pz::base64Decoded("Zm9v\nYmFy"), "");
    EXPECT_EQ(pz::base64Decoded("/w=="), "");
    EXPECT_EQ(pz::base64Decoded("Zm9vYmF"), "");
}

TEST(StringCryptoTest, GCMRoundTripWithFreshNonces)
{
    const SymmetricKey key(SymmetricKeySize::bits256);
    const QString text = QStringLiteral("secret \u00e9");
    const auto first = pz::aesGCMEncrypt(text, key);
    const auto second = pz::aesGCMEncrypt(text, key);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->size(), text.toUtf8().size() + 28);
    EXPECT_EQ(pz::AESCrypt::aesGCMDecrypt(*first, key), text);
    EXPECT_EQ(pz::AESCrypt::aesGCMDecrypt(*second, key), text);
    for (const auto bits : { SymmetricKeySize::bits128, SymmetricKeySize::bits192 }) {
        const SymmetricKey other(bits);
        EXPECT_EQ(pz::AESCrypt::aesGCMDecrypt(*pz::aesGCMEncrypt("x", other), other), "x");
    }
    EXPECT_FALSE(pz::aesGCMEncrypt(QString(loneSurrogate), key).has_value());
    EXPECT_FALSE(pz::aesGCMEncrypt("x", SymmetricKey::random(160)).has_value());
}

TEST(StringCryptoTest, GCMOpeningRefusals)
{
    const SymmetricKey key(SymmetricKeySize::bits128);
    const QByteArray sealed = *pz::aesGCMEncrypt("text", key);
    QByteArray altered = sealed;
    altered[altered.size() - 1] = char(altered.back() ^ 0x80);
    EXPECT_FALSE(pz::AESCrypt::aesGCMDecrypt(sealed.first(27), key).has_value());
    EXPECT_FALSE(pz::AESCrypt::aesGCMDecrypt(altered, key).has_value());
    EXPECT_FALSE(pz::AESCrypt::aesGCMDecrypt(sealed, SymmetricKey(SymmetricKeySize::bits128)).has_value());
    // Authentic, but not UTF-8.
    const auto notText = platform::AES::GCM::seal("\xff\xfe", key);
    EXPECT_FALSE(pz::AESCrypt::aesGCMDecrypt(notText->combined(), key).has_value());
    // Nothing sealed at all still opens to the empty text.
    EXPECT_EQ(pz::AESCrypt::aesGCMDecrypt(*pz::aesGCMEncrypt("", key), key), "");
}

TEST(StringCryptoTest, CBCLengthsAndRoundTrip)
{
    const QByteArray key(32, 'k');
    const QByteArray iv("0123456789abcdef");
    EXPECT_EQ(pz::aesCBCEncrypt("0123456789abcdef", key, iv)->size(), 32);
    EXPECT_EQ(pz::aesCBCEncrypt("", key, iv)->size(), 16);
    const QString text = QStringLiteral("\u4e2d\u6587 text");
    const QByteArray sealed = *pz::aesCBCEncrypt(text, key, iv);
    EXPECT_EQ(pz::AESCrypt::cbcDecrypt(iv + sealed, key), text);
    // Another vector in front decrypts the first block wrongly.
    std::optional<QString> wrong;
    stdoutOf([&] { wrong = pz::AESCrypt::cbcDecrypt(QByteArray(16, '\0') + sealed, key); });
    EXPECT_NE(wrong, text);
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::AESCrypt::cbcDecrypt(QByteArray(15, 'x'), key)); }),
        "AESCrypt cbcDecrypt invalid params\n");
    // The vector alone: no block to unpad.
    EXPECT_EQ(
        stdoutOf([&] { EXPECT_FALSE(pz::AESCrypt::cbcDecrypt(iv, key)); }), "AESCrypt cbcDecrypt failed : -4304\n");
    // Not a whole number of blocks.
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::AESCrypt::cbcDecrypt(iv + sealed + QByteArray(4, 'x'), key)); }),
        "AESCrypt cbcDecrypt failed : -4303\n");
}

TEST(StringCryptoTest, CBCVectorOfAnotherLengthIsRefusedWithoutReadingPastIt)
{
    const QByteArray key(16, 'k');
    for (const int length : { 0, 8, 15, 17, 32 }) {
        EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::aesCBCEncrypt("text", key, QByteArray(length, 'v'))); }),
            "AES encryption failed with status : -4300\n")
            << length;
    }
}

TEST(StringCryptoTest, ECBRoundTripAndLayout)
{
    const QByteArray key(24, 'e');
    const auto sealed = pz::aesECBEncrypt("same block same!same block same!", key);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->size(), 48);
    // ECB: equal blocks give equal ciphertext.
    EXPECT_EQ(sealed->first(16), sealed->sliced(16, 16));
    EXPECT_EQ(pz::AESCrypt::ecbDecrypt(*sealed, key), "same block same!same block same!");
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::AESCrypt::ecbDecrypt(sealed->first(47), key)); }),
        "AESCrypt ecbDecrypt failed : -4303\n");
    // Decrypts, but the bytes are not UTF-8.
    QByteArray notText(16, '\0');
    size_t moved = 0;
    ASSERT_EQ(platform::CCCrypt(platform::kCCEncrypt, platform::kCCAlgorithmAES,
                  platform::kCCOptionPKCS7Padding | platform::kCCOptionECBMode, key.constData(), 24, nullptr, 0, "\xc3",
                  1, notText.data(), 16, &moved),
        platform::kCCSuccess);
    EXPECT_FALSE(pz::AESCrypt::ecbDecrypt(notText, key).has_value());
}

TEST(StringCryptoTest, KeysOfTwentyBytesAreRefusedEverywhere)
{
    const QByteArray key(20, 'k');
    const QByteArray iv(16, 'v');
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::aesCBCEncrypt("t", key, iv)); }), "aesCBCEncrypt invalid aes key size\n");
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::aesECBEncrypt("t", key)); }), "");
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::AESCrypt::cbcDecrypt(QByteArray(48, 'x'), key)); }),
        "AESCrypt cbcDecrypt invalid params\n");
    EXPECT_EQ(stdoutOf([&] { EXPECT_FALSE(pz::AESCrypt::ecbDecrypt(QByteArray(32, 'x'), key)); }),
        "AESCrypt ecbDecrypt invalid params\n");
    for (const int length : { 16, 24, 32 }) {
        EXPECT_TRUE(pz::aesECBEncrypt("t", QByteArray(length, 'k')).has_value()) << length;
    }
}

TEST(StringCryptoTest, TextWithoutUTF8GivesNoCiphertext)
{
    const QByteArray key(16, 'k');
    EXPECT_FALSE(pz::aesCBCEncrypt(QString(loneSurrogate), key, QByteArray(16, 'v')).has_value());
    EXPECT_FALSE(pz::aesECBEncrypt(QString(loneSurrogate), key).has_value());
}

} // namespace
