#include "Platform/Foundation/SymmetricKey.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace platform {

SymmetricKey::SymmetricKey(SymmetricKeySize size)
    : bytes_(size_t(int(size) / 8))
{
    if (RAND_bytes(bytes_.data(), int(bytes_.size())) != 1) {
        // No key at all is better than a predictable one.
        wipe();
        bytes_.clear();
    }
}

SymmetricKey SymmetricKey::random(int bitCount)
{
    SymmetricKey key;
    if (bitCount <= 0 || bitCount % 8 != 0) {
        return key;
    }
    key.bytes_.resize(size_t(bitCount / 8));
    if (RAND_bytes(key.bytes_.data(), int(key.bytes_.size())) != 1) {
        key.wipe();
        key.bytes_.clear();
    }
    return key;
}

SymmetricKey::SymmetricKey(const QByteArray& data)
    : SymmetricKey(data.constData(), size_t(data.size()))
{
}

SymmetricKey::SymmetricKey(const void* data, size_t size)
    : bytes_(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size)
{
}

SymmetricKey::SymmetricKey(const SymmetricKey& other)
    : bytes_(other.bytes_)
{
}

SymmetricKey::SymmetricKey(SymmetricKey&& other) noexcept
    : bytes_(std::move(other.bytes_))
{
    other.bytes_.clear();
}

SymmetricKey& SymmetricKey::operator=(const SymmetricKey& other)
{
    if (this != &other) {
        wipe();
        bytes_ = other.bytes_;
    }
    return *this;
}

SymmetricKey& SymmetricKey::operator=(SymmetricKey&& other) noexcept
{
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

SymmetricKey::~SymmetricKey()
{
    wipe();
}

void SymmetricKey::wipe()
{
    if (!bytes_.empty()) {
        OPENSSL_cleanse(bytes_.data(), bytes_.size());
    }
}

bool SymmetricKey::operator==(const SymmetricKey& other) const
{
    return bytes_.size() == other.bytes_.size()
        && (bytes_.empty() || CRYPTO_memcmp(bytes_.data(), other.bytes_.data(), bytes_.size()) == 0);
}

} // namespace platform
