#pragma once

// The kit's AES decryptions, the counterparts of the encryptions in StringCrypto: each takes the data first and
// the key second and gives the plaintext as UTF-8 text, or none. Stateless; callable from any thread.

#include "Platform/Foundation/SymmetricKey.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pz {

class AESCrypt {
public:
    AESCrypt() = delete;

    // The combined form: 12-byte nonce, ciphertext, 16-byte tag.
    static std::optional<QString> aesGCMDecrypt(const QByteArray& data, const platform::SymmetricKey& key);
    // The 16-byte vector followed by the ciphertext.
    static std::optional<QString> cbcDecrypt(const QByteArray& data, const QByteArray& key);
    static std::optional<QString> ecbDecrypt(const QByteArray& data, const QByteArray& key);
};

} // namespace pz
