#include "Platform/Foundation/CommonCryptor.h"

#include "Platform/Foundation/EvpAlgorithms.h"

#include <limits>
#include <memory>

namespace platform {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

} // namespace

CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key, size_t keyLength,
    const void* iv, size_t ivLength, const void* dataIn, size_t dataInLength, void* dataOut, size_t dataOutAvailable,
    size_t* dataOutMoved)
{
    if (dataOutMoved != nullptr) {
        *dataOutMoved = 0;
    }
    if ((op != kCCEncrypt && op != kCCDecrypt) || alg != kCCAlgorithmAES
        || (options & ~(kCCOptionPKCS7Padding | kCCOptionECBMode)) != 0 || key == nullptr
        || (dataIn == nullptr && dataInLength > 0) || dataOutMoved == nullptr
        || dataInLength > size_t(std::numeric_limits<int>::max()) - kCCBlockSizeAES128) {
        return kCCParamError;
    }
    const bool ecb = (options & kCCOptionECBMode) != 0;
    const bool padding = (options & kCCOptionPKCS7Padding) != 0;
    const EVP_CIPHER* cipher = ecb ? EvpAlgorithms::aesECB(int(keyLength)) : EvpAlgorithms::aesCBC(int(keyLength));
    if (cipher == nullptr) {
        return kCCParamError;
    }
    static const unsigned char zeros[kCCBlockSizeAES128] = {};
    if (!ecb && iv != nullptr && ivLength != kCCBlockSizeAES128) {
        return kCCParamError;
    }
    const unsigned char* vector = ecb ? nullptr : (iv != nullptr ? static_cast<const unsigned char*>(iv) : zeros);

    const bool whole = dataInLength % kCCBlockSizeAES128 == 0;
    size_t needed = dataInLength;
    if (op == kCCEncrypt) {
        if (padding) {
            needed = (dataInLength / kCCBlockSizeAES128 + 1) * kCCBlockSizeAES128;
        } else if (!whole) {
            return kCCAlignmentError;
        }
    } else if (!whole) {
        return kCCAlignmentError;
    } else if (padding && dataInLength == 0) {
        return kCCDecodeError;
    }
    if (dataOutAvailable < needed || (dataOut == nullptr && needed > 0)) {
        *dataOutMoved = needed;
        return kCCBufferTooSmall;
    }

    std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(EVP_CIPHER_CTX_new());
    if (!context) {
        return kCCMemoryFailure;
    }
    const int encrypt = op == kCCEncrypt ? 1 : 0;
    if (EVP_CipherInit_ex2(context.get(), cipher, static_cast<const unsigned char*>(key), vector, encrypt, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(context.get(), padding ? 1 : 0) != 1) {
        return kCCMemoryFailure;
    }
    auto* out = static_cast<unsigned char*>(dataOut);
    int written = 0;
    size_t total = 0;
    if (dataInLength > 0) {
        if (EVP_CipherUpdate(context.get(), out, &written, static_cast<const unsigned char*>(dataIn), int(dataInLength))
            != 1) {
            return kCCDecodeError;
        }
        total = size_t(written);
    }
    if (EVP_CipherFinal_ex(context.get(), out + total, &written) != 1) {
        // Only a decryption's padding check can fail here.
        return kCCDecodeError;
    }
    *dataOutMoved = total + size_t(written);
    return kCCSuccess;
}

} // namespace platform
