#pragma once

// AES in Galois/Counter mode (CryptoKit's AES.GCM): authenticated sealing with a 12-byte nonce and a 16-byte
// tag, under a key of 128, 192 or 256 bits. Failures give no value.

#include "Platform/Foundation/SymmetricKey.h"

#include <QByteArray>

#include <optional>

namespace platform::AES {

class GCM {
public:
    static constexpr int nonceByteCount = 12;
    static constexpr int tagByteCount = 16;

    class SealedBox {
    public:
        // The combined form: nonce, ciphertext, tag. Data shorter than nonce and tag gives none.
        static std::optional<SealedBox> fromCombined(const QByteArray& combined);
        // A box from its parts; none unless the nonce is 12 bytes and the tag 16.
        static std::optional<SealedBox> fromParts(
            const QByteArray& nonce, const QByteArray& ciphertext, const QByteArray& tag);

        const QByteArray& nonce() const { return nonce_; }
        const QByteArray& ciphertext() const { return ciphertext_; }
        const QByteArray& tag() const { return tag_; }
        QByteArray combined() const;

    private:
        friend class GCM;
        SealedBox() = default;
        QByteArray nonce_;
        QByteArray ciphertext_;
        QByteArray tag_;
    };

    // Seals the message; without a nonce a fresh random one is drawn. None for a key of another size, a nonce
    // that is not 12 bytes, or a library failure.
    static std::optional<SealedBox> seal(const QByteArray& message, const SymmetricKey& key,
        const std::optional<QByteArray>& nonce = std::nullopt, const QByteArray& authenticatedData = {});
    // Opens the box, checking its tag; none when the key, the data or the tag do not match.
    static std::optional<QByteArray> open(
        const SealedBox& box, const SymmetricKey& key, const QByteArray& authenticatedData = {});
};

} // namespace platform::AES
