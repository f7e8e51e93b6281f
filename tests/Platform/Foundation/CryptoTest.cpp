// The byte layer of the digests and ciphers against published vectors, and CommonCrypto's statuses.

#include "Platform/Foundation/AESGCM.h"
#include "Platform/Foundation/Base64.h"
#include "Platform/Foundation/CommonCryptor.h"
#include "Platform/Foundation/CommonDigest.h"
#include "Platform/Foundation/InsecureMD5.h"
#include "Platform/Foundation/SHA256.h"
#include "Platform/Foundation/StrictUTF8.h"
#include "Platform/Foundation/SymmetricKey.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

std::string hexOf(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

TEST(CryptoTest, MD5VectorsOfRFC1321)
{
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "a", "0cc175b9c0f1b6a831c399e269772661" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(Insecure::MD5::hash(QByteArray(c.message))), c.digest) << c.message;
        unsigned char md[CC_MD5_DIGEST_LENGTH] = {};
        const QByteArray message(c.message);
        EXPECT_EQ(CC_MD5(message.constData(), uint32_t(message.size()), md), md);
        EXPECT_EQ(hexOf(QByteArray(reinterpret_cast<const char*>(md), CC_MD5_DIGEST_LENGTH)), c.digest) << c.message;
    }
}

TEST(CryptoTest, SHA256VectorsOfFIPS180)
{
    EXPECT_EQ(hexOf(SHA256::hash(QByteArray())), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(
        hexOf(SHA256::hash(QByteArray("abc"))), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexOf(SHA256::hash(QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
        "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hexOf(SHA256::hash(QByteArray(1000000, 'a'))),
        "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(CryptoTest, Base64VectorsOfRFC4648)
{
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        { "", "" },
        { "f", "Zg==" },
        { "fo", "Zm8=" },
        { "foo", "Zm9v" },
        { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" },
        { "foobar", "Zm9vYmFy" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(QByteArray(c.bytes)), QByteArray(c.text));
        EXPECT_EQ(Base64::decode(QByteArray(c.text)), QByteArray(c.bytes)) << c.text;
    }
    EXPECT_EQ(Base64::encode(hex("fbff")), "+/8=");
    // No line breaks however long.
    EXPECT_FALSE(Base64::encode(QByteArray(200, 'x')).contains('\n'));
}

TEST(CryptoTest, Base64DecodingIsStrict)
{
    const char* refused[] = {
        "Zg", "Zm8", "Zm9vY", // no padding
        "Zg==\n", "Zm9v\nYmFy", " Zg==", "Zm 9v", // white space and line breaks
        "Zg=a", "Z===", "====", "Zg==Zm9v", "Zm=v", // misplaced padding
        "Zm9v*mFy", "Zm9v-_Fy", // outside the standard alphabet
    };
    for (const char* text : refused) {
        EXPECT_FALSE(Base64::decode(QByteArray(text)).has_value()) << text;
    }
    EXPECT_FALSE(Base64::decode(QStringLiteral("Zm9vYmF\u00e9")).has_value());
    EXPECT_EQ(Base64::decode(QStringLiteral("Zm9vYmFy")), QByteArray("foobar"));
}

TEST(CryptoTest, StrictUTF8BothWays)
{
    EXPECT_EQ(StrictUTF8::encode(QStringLiteral("a\u00e9\u4e2d")), QByteArray("a\xc3\xa9\xe4\xb8\xad"));
    EXPECT_EQ(StrictUTF8::encode(QString::fromUcs4(U"\U0001F600")), QByteArray("\xf0\x9f\x98\x80"));
    EXPECT_EQ(StrictUTF8::encode(QString()), QByteArray());
    // Lone surrogates have no UTF-8 form.
    const QChar high(0xd83d);
    const QChar low(0xde00);
    EXPECT_FALSE(StrictUTF8::encode(QString(high)).has_value());
    EXPECT_FALSE(StrictUTF8::encode(QString(low) + QString(high)).has_value());
    EXPECT_FALSE(StrictUTF8::encode(QStringLiteral("ab") + QString(low)).has_value());

    EXPECT_EQ(StrictUTF8::decode(QByteArray("a\xc3\xa9")), QStringLiteral("a\u00e9"));
    // A byte-order mark stays in the text.
    EXPECT_EQ(StrictUTF8::decode(QByteArray("\xef\xbb\xbf"
                                            "a")),
        QStringLiteral("\ufeffa"));
    const char* refused[] = {
        "\xff", "a\x80", "\xc3", "\xe4\xb8", // stray and cut sequences
        "\xc0\x80", "\xe0\x80\xaf", // overlong
        "\xed\xa0\x80", // an encoded surrogate
        "\xf4\x90\x80\x80", // past U+10FFFF
    };
    for (const char* bytes : refused) {
        EXPECT_FALSE(StrictUTF8::decode(QByteArray(bytes)).has_value()) << hexOf(QByteArray(bytes));
    }
    // A NUL byte is a character like any other.
    EXPECT_EQ(StrictUTF8::decode(QByteArray("a\0b", 3)), QStringView(u"a\0b", 3).toString());
}

struct BlockCase {
    const char* name;
    CCOptions options;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
};

CCCryptorStatus crypt(CCOperation op, CCOptions options, const QByteArray& key, const QByteArray* iv,
    const QByteArray& in, QByteArray& out, size_t room)
{
    out = QByteArray(qsizetype(room), '\0');
    size_t moved = 0;
    const CCCryptorStatus status
        = CCCrypt(op, kCCAlgorithmAES, options, key.constData(), size_t(key.size()), iv ? iv->constData() : nullptr,
            iv ? size_t(iv->size()) : 0, in.constData(), size_t(in.size()), out.data(), room, &moved);
    out.truncate(status == kCCSuccess ? qsizetype(moved) : 0);
    return status;
}

TEST(CryptoTest, BlockCipherVectorsOfFIPS197AndSP80038A)
{
    const char* sp800Plain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                             "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
    const BlockCase cases[] = {
        { "FIPS-197 C.1", kCCOptionECBMode, "000102030405060708090a0b0c0d0e0f", nullptr,
            "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a" },
        { "FIPS-197 C.2", kCCOptionECBMode, "000102030405060708090a0b0c0d0e0f1011121314151617", nullptr,
            "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191" },
        { "FIPS-197 C.3", kCCOptionECBMode, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", nullptr,
            "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089" },
        { "F.1.1 ECB-AES128", kCCOptionECBMode, "2b7e151628aed2a6abf7158809cf4f3c", nullptr, sp800Plain,
            "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
            "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4" },
        { "F.1.3 ECB-AES192", kCCOptionECBMode, "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b", nullptr, sp800Plain,
            "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
            "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e" },
        { "F.2.1 CBC-AES128", 0, "2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f", sp800Plain,
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
            "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7" },
        { "F.2.5 CBC-AES256", 0, "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
            "000102030405060708090a0b0c0d0e0f", sp800Plain,
            "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b" },
    };
    for (const auto& c : cases) {
        const QByteArray key = hex(c.key);
        const QByteArray iv = c.iv ? hex(c.iv) : QByteArray();
        const QByteArray plain = hex(c.plain);
        QByteArray out;
        ASSERT_EQ(crypt(kCCEncrypt, c.options, key, c.iv ? &iv : nullptr, plain, out, plain.size()), kCCSuccess)
            << c.name;
        EXPECT_EQ(hexOf(out), c.cipher) << c.name;
        QByteArray back;
        ASSERT_EQ(crypt(kCCDecrypt, c.options, key, c.iv ? &iv : nullptr, out, back, out.size()), kCCSuccess) << c.name;
        EXPECT_EQ(back, plain) << c.name;
    }
}

TEST(CryptoTest, PaddingAddsOneToSixteenBytes)
{
    const QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv(16, '\x01');
    for (const CCOptions mode : { CCOptions(0), kCCOptionECBMode }) {
        for (const int length : { 0, 1, 15, 16, 17, 31, 32 }) {
            const QByteArray plain(length, 'p');
            QByteArray out;
            ASSERT_EQ(crypt(kCCEncrypt, mode | kCCOptionPKCS7Padding, key, &iv, plain, out, length + 16), kCCSuccess);
            EXPECT_EQ(out.size(), (length / 16 + 1) * 16) << length;
            QByteArray back;
            ASSERT_EQ(
                crypt(kCCDecrypt, mode | kCCOptionPKCS7Padding, key, &iv, out, back, out.size() + 16), kCCSuccess);
            EXPECT_EQ(back, plain);
        }
    }
    // With a null vector CBC starts from a block of zeros.
    QByteArray withZeros;
    QByteArray withNull;
    const QByteArray zeros(16, '\0');
    ASSERT_EQ(crypt(kCCEncrypt, kCCOptionPKCS7Padding, key, &zeros, "text", withZeros, 32), kCCSuccess);
    ASSERT_EQ(crypt(kCCEncrypt, kCCOptionPKCS7Padding, key, nullptr, "text", withNull, 32), kCCSuccess);
    EXPECT_EQ(withZeros, withNull);
}

TEST(CryptoTest, CommonCryptoStatuses)
{
    const QByteArray key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv(16, '\0');
    QByteArray out;
    // Whole blocks are needed where no padding is added or removed.
    EXPECT_EQ(crypt(kCCEncrypt, 0, key, &iv, QByteArray(15, 'x'), out, 64), kCCAlignmentError);
    EXPECT_EQ(crypt(kCCEncrypt, kCCOptionECBMode, key, nullptr, QByteArray(17, 'x'), out, 64), kCCAlignmentError);
    EXPECT_EQ(crypt(kCCDecrypt, kCCOptionPKCS7Padding, key, &iv, QByteArray(31, 'x'), out, 64), kCCAlignmentError);
    // Padding that does not check out.
    QByteArray sealed;
    ASSERT_EQ(crypt(kCCEncrypt, 0, key, &iv, QByteArray(16, 'x'), sealed, 16), kCCSuccess);
    EXPECT_EQ(crypt(kCCDecrypt, kCCOptionPKCS7Padding, key, &iv, sealed, out, 32), kCCDecodeError);
    EXPECT_EQ(crypt(kCCDecrypt, kCCOptionPKCS7Padding, key, &iv, QByteArray(), out, 32), kCCDecodeError);
    // Parameters.
    EXPECT_EQ(crypt(kCCEncrypt, kCCOptionPKCS7Padding, QByteArray(20, 'k'), &iv, "x", out, 32), kCCParamError);
    const QByteArray shortIV(8, '\0');
    const QByteArray longIV(17, '\0');
    EXPECT_EQ(crypt(kCCEncrypt, kCCOptionPKCS7Padding, key, &shortIV, "x", out, 32), kCCParamError);
    EXPECT_EQ(crypt(kCCEncrypt, kCCOptionPKCS7Padding, key, &longIV, "x", out, 32), kCCParamError);
    // ECB has no vector, so none is checked.
    EXPECT_EQ(crypt(kCCEncrypt, kCCOptionPKCS7Padding | kCCOptionECBMode, key, &shortIV, "x", out, 32), kCCSuccess);
    EXPECT_EQ(crypt(kCCEncrypt, 0x10, key, &iv, QByteArray(16, 'x'), out, 32), kCCParamError);
    size_t moved = 99;
    EXPECT_EQ(
        CCCrypt(7, kCCAlgorithmAES, 0, key.constData(), 16, nullptr, 0, "x", 1, out.data(), 32, &moved), kCCParamError);
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(
        CCCrypt(kCCEncrypt, 1, 0, key.constData(), 16, nullptr, 0, "x", 1, out.data(), 32, &moved), kCCParamError);
    // Too little room reports the room needed.
    char small[16];
    EXPECT_EQ(CCCrypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key.constData(), 16, iv.constData(), 16,
                  "0123456789abcdef", 16, small, sizeof small, &moved),
        kCCBufferTooSmall);
    EXPECT_EQ(moved, 32u);
}

TEST(CryptoTest, GCMVectors)
{
    const struct {
        const char* name;
        const char* key;
        const char* nonce;
        const char* plain;
        const char* aad;
        const char* cipher;
        const char* tag;
    } cases[] = {
        { "2", "00000000000000000000000000000000", "000000000000000000000000", "00000000000000000000000000000000", "",
            "0388dace60b6a392f328c2b971b2fe78", "ab6e47d42cec13bdf53a67b21257bddf" },
        { "3", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
            "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
            "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
            "",
            "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
            "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985",
            "4d5c2af327cd64a62cf35abd2ba6fab4" },
        { "4", "feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
            "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
            "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
            "feedfacedeadbeeffeedfacedeadbeefabaddad2",
            "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
            "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091",
            "5bc94fbc3221a5db94fae95ae7121a47" },
        { "14", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
            "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18",
            "d0d1c8a799996bf0265b98b5d48ab919" },
    };
    for (const auto& c : cases) {
        const SymmetricKey key(hex(c.key));
        const auto box = AES::GCM::seal(hex(c.plain), key, hex(c.nonce), hex(c.aad));
        ASSERT_TRUE(box) << c.name;
        EXPECT_EQ(hexOf(box->ciphertext()), c.cipher) << c.name;
        EXPECT_EQ(hexOf(box->tag()), c.tag) << c.name;
        EXPECT_EQ(box->combined(), hex(c.nonce) + hex(c.cipher) + hex(c.tag));
        const auto reopened = AES::GCM::SealedBox::fromCombined(box->combined());
        ASSERT_TRUE(reopened);
        EXPECT_EQ(AES::GCM::open(*reopened, key, hex(c.aad)), hex(c.plain)) << c.name;
    }
}

TEST(CryptoTest, GCMRefusals)
{
    const SymmetricKey key(SymmetricKeySize::bits256);
    EXPECT_EQ(key.bitCount(), 256);
    const auto box = AES::GCM::seal("message", key);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->nonce().size(), 12);
    // Another key, altered data, other authenticated data.
    EXPECT_FALSE(AES::GCM::open(*box, SymmetricKey(SymmetricKeySize::bits256)).has_value());
    QByteArray altered = box->combined();
    altered[14] = char(altered[14] ^ 1);
    EXPECT_FALSE(AES::GCM::open(*AES::GCM::SealedBox::fromCombined(altered), key).has_value());
    EXPECT_FALSE(AES::GCM::open(*box, key, "extra").has_value());
    // Keys and nonces of other sizes.
    EXPECT_FALSE(AES::GCM::seal("m", SymmetricKey::random(64)).has_value());
    EXPECT_FALSE(AES::GCM::seal("m", key, QByteArray(8, '\0')).has_value());
    EXPECT_FALSE(AES::GCM::SealedBox::fromCombined(QByteArray(27, '\0')).has_value());
    EXPECT_TRUE(AES::GCM::SealedBox::fromCombined(QByteArray(28, '\0')).has_value());
    EXPECT_FALSE(AES::GCM::SealedBox::fromParts(QByteArray(12, 0), "c", QByteArray(15, 0)).has_value());
}

TEST(CryptoTest, SymmetricKeysAreIndependentCopies)
{
    const SymmetricKey a(QByteArray(16, 'k'));
    SymmetricKey b = a;
    EXPECT_TRUE(a == b);
    b = SymmetricKey(QByteArray(16, 'j'));
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.bitCount(), 128);
    SymmetricKey moved = std::move(b);
    EXPECT_EQ(moved.bitCount(), 128);
    EXPECT_EQ(SymmetricKey(SymmetricKeySize::bits192).bitCount(), 192);
    EXPECT_FALSE(SymmetricKey(SymmetricKeySize::bits128) == SymmetricKey(SymmetricKeySize::bits128));
    EXPECT_EQ(SymmetricKey::random(12).bitCount(), 0);
}

} // namespace
