#pragma once

// SHA-256 (CryptoKit's SHA256).

#include <QByteArray>

namespace platform {

class SHA256 {
public:
    static constexpr int byteCount = 32;
    // The 32-byte digest; empty only when the library fails.
    static QByteArray hash(const QByteArray& data);
    static QByteArray hash(const void* data, size_t size);
};

} // namespace platform
