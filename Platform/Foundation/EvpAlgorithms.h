#pragma once

// The OpenSSL algorithms the digests and ciphers use, fetched once per process and kept: fetching on every
// call costs more than hashing a short input.

#include <QByteArray>

#include <openssl/evp.h>

namespace platform {

class EvpAlgorithms {
public:
    static const EVP_MD* md5();
    static const EVP_MD* sha256();
    // AES by key length in bytes (16, 24 or 32); nullptr for any other length.
    static const EVP_CIPHER* aesGCM(int keyLength);
    static const EVP_CIPHER* aesCBC(int keyLength);
    static const EVP_CIPHER* aesECB(int keyLength);

    // A one-shot digest of the given length; empty when the library fails.
    static QByteArray digest(const EVP_MD* md, int length, const void* data, size_t size);
};

} // namespace platform
