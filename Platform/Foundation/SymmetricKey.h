#pragma once

// A secret key for symmetric ciphers (CryptoKit's SymmetricKey). The bytes live in memory of its own, wiped
// when the key is destroyed or overwritten; copies are independent. A value type.

#include <QByteArray>

#include <cstddef>
#include <vector>

namespace platform {

enum class SymmetricKeySize : int { bits128 = 128, bits192 = 192, bits256 = 256 };

class SymmetricKey {
public:
    // Fresh random bytes of the size.
    explicit SymmetricKey(SymmetricKeySize size);
    // Fresh random bytes, bitCount / 8 of them (bitCount a positive multiple of 8, else an empty key).
    static SymmetricKey random(int bitCount);
    // A copy of the given bytes.
    explicit SymmetricKey(const QByteArray& data);
    SymmetricKey(const void* data, size_t size);

    SymmetricKey(const SymmetricKey& other);
    SymmetricKey(SymmetricKey&& other) noexcept;
    SymmetricKey& operator=(const SymmetricKey& other);
    SymmetricKey& operator=(SymmetricKey&& other) noexcept;
    ~SymmetricKey();

    int bitCount() const { return int(bytes_.size() * 8); }
    size_t byteCount() const { return bytes_.size(); }
    const unsigned char* bytes() const { return bytes_.data(); }

    // Compares in constant time.
    bool operator==(const SymmetricKey& other) const;

private:
    SymmetricKey() = default;
    void wipe();

    std::vector<unsigned char> bytes_;
};

} // namespace platform
