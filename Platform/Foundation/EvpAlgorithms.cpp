#include "Platform/Foundation/EvpAlgorithms.h"

namespace platform {

namespace {

// Fetched objects live for the process; OpenSSL frees them at exit.
const EVP_MD* fetchDigest(const char* name)
{
    return EVP_MD_fetch(nullptr, name, nullptr);
}

const EVP_CIPHER* fetchCipher(const char* name)
{
    return EVP_CIPHER_fetch(nullptr, name, nullptr);
}

int slot(int keyLength)
{
    switch (keyLength) {
    case 16:
        return 0;
    case 24:
        return 1;
    case 32:
        return 2;
    default:
        return -1;
    }
}

const EVP_CIPHER* pick(int keyLength, const EVP_CIPHER* const (&ciphers)[3])
{
    const int index = slot(keyLength);
    return index < 0 ? nullptr : ciphers[index];
}

} // namespace

const EVP_MD* EvpAlgorithms::md5()
{
    static const EVP_MD* const md = fetchDigest("MD5");
    return md;
}

const EVP_MD* EvpAlgorithms::sha256()
{
    static const EVP_MD* const md = fetchDigest("SHA256");
    return md;
}

const EVP_CIPHER* EvpAlgorithms::aesGCM(int keyLength)
{
    static const EVP_CIPHER* const ciphers[3]
        = { fetchCipher("AES-128-GCM"), fetchCipher("AES-192-GCM"), fetchCipher("AES-256-GCM") };
    return pick(keyLength, ciphers);
}

const EVP_CIPHER* EvpAlgorithms::aesCBC(int keyLength)
{
    static const EVP_CIPHER* const ciphers[3]
        = { fetchCipher("AES-128-CBC"), fetchCipher("AES-192-CBC"), fetchCipher("AES-256-CBC") };
    return pick(keyLength, ciphers);
}

const EVP_CIPHER* EvpAlgorithms::aesECB(int keyLength)
{
    static const EVP_CIPHER* const ciphers[3]
        = { fetchCipher("AES-128-ECB"), fetchCipher("AES-192-ECB"), fetchCipher("AES-256-ECB") };
    return pick(keyLength, ciphers);
}

QByteArray EvpAlgorithms::digest(const EVP_MD* md, int length, const void* data, size_t size)
{
    QByteArray out(length, Qt::Uninitialized);
    unsigned int written = 0;
    if (md == nullptr
        || EVP_Digest(data, size, reinterpret_cast<unsigned char*>(out.data()), &written, md, nullptr) != 1
        || int(written) != length) {
        return {};
    }
    return out;
}

} // namespace platform
