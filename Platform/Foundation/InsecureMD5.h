#pragma once

// MD5 (CryptoKit's Insecure.MD5): kept for checksums that other systems expect, never for security.

#include <QByteArray>

namespace platform::Insecure {

class MD5 {
public:
    static constexpr int byteCount = 16;
    // The 16-byte digest; empty only when the library fails.
    static QByteArray hash(const QByteArray& data);
    static QByteArray hash(const void* data, size_t size);
};

} // namespace platform::Insecure
