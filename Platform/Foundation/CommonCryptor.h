#pragma once

// The one-shot block cipher call of CommonCrypto (CCCrypt) with its constants and status codes: AES in CBC or
// ECB mode, with or without PKCS#7 padding. One difference from the platform's call: the initialisation
// vector comes with its length, and a vector that is not one block long is refused (kCCParamError) rather
// than read past its end. A null vector in CBC mode means a block of zeros.

#include <cstddef>
#include <cstdint>

namespace platform {

using CCCryptorStatus = int32_t;
using CCOperation = uint32_t;
using CCAlgorithm = uint32_t;
using CCOptions = uint32_t;

inline constexpr CCCryptorStatus kCCSuccess = 0;
inline constexpr CCCryptorStatus kCCParamError = -4300;
inline constexpr CCCryptorStatus kCCBufferTooSmall = -4301;
inline constexpr CCCryptorStatus kCCMemoryFailure = -4302;
inline constexpr CCCryptorStatus kCCAlignmentError = -4303;
inline constexpr CCCryptorStatus kCCDecodeError = -4304;

inline constexpr CCOperation kCCEncrypt = 0;
inline constexpr CCOperation kCCDecrypt = 1;

inline constexpr CCAlgorithm kCCAlgorithmAES = 0;
inline constexpr CCAlgorithm kCCAlgorithmAES128 = 0;

inline constexpr CCOptions kCCOptionPKCS7Padding = 0x0001;
inline constexpr CCOptions kCCOptionECBMode = 0x0002;

inline constexpr size_t kCCBlockSizeAES128 = 16;
inline constexpr size_t kCCKeySizeAES128 = 16;
inline constexpr size_t kCCKeySizeAES192 = 24;
inline constexpr size_t kCCKeySizeAES256 = 32;

// Statuses: kCCParamError for an unknown operation, algorithm or option, a key that is not 16, 24 or 32 bytes,
// a vector of the wrong length, or a null buffer with a length; kCCAlignmentError for input that is not whole
// blocks where no padding is removed or added (encrypting without padding, any decryption); kCCBufferTooSmall,
// with *dataOutMoved set to the room needed, when the output buffer is too small for the worst case;
// kCCDecodeError for padding that does not check out (and an empty input to unpad); kCCMemoryFailure when
// the library cannot make its context. *dataOutMoved is the number of bytes written on success.
CCCryptorStatus CCCrypt(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key, size_t keyLength,
    const void* iv, size_t ivLength, const void* dataIn, size_t dataInLength, void* dataOut, size_t dataOutAvailable,
    size_t* dataOutMoved);

} // namespace platform
