#include "Platform/Foundation/AESGCM.h"

#include "Platform/Foundation/EvpAlgorithms.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

namespace platform::AES {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

auto bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

bool fitsInt(qsizetype size)
{
    return size <= std::numeric_limits<int>::max();
}

} // namespace

std::optional<GCM::SealedBox> GCM::SealedBox::fromCombined(const QByteArray& combined)
{
    if (combined.size() < nonceByteCount + tagByteCount) {
        return std::nullopt;
    }
    SealedBox box;
    box.nonce_ = combined.first(nonceByteCount);
    box.ciphertext_ = combined.sliced(nonceByteCount, combined.size() - nonceByteCount - tagByteCount);
    box.tag_ = combined.last(tagByteCount);
    return box;
}

QByteArray GCM::SealedBox::combined() const
{
    QByteArray out;
    out.reserve(nonce_.size() + ciphertext_.size() + tag_.size());
    out.append(nonce_).append(ciphertext_).append(tag_);
    return out;
}

std::optional<GCM::SealedBox> GCM::SealedBox::fromParts(
    const QByteArray& nonce, const QByteArray& ciphertext, const QByteArray& tag)
{
    if (nonce.size() != nonceByteCount || tag.size() != tagByteCount) {
        return std::nullopt;
    }
    SealedBox box;
    box.nonce_ = nonce;
    box.ciphertext_ = ciphertext;
    box.tag_ = tag;
    return box;
}

std::optional<GCM::SealedBox> GCM::seal(const QByteArray& message, const SymmetricKey& key,
    const std::optional<QByteArray>& nonce, const QByteArray& authenticatedData)
{
    const EVP_CIPHER* cipher = EvpAlgorithms::aesGCM(int(key.byteCount()));
    if (cipher == nullptr || !fitsInt(message.size()) || !fitsInt(authenticatedData.size())) {
        return std::nullopt;
    }
    SealedBox box;
    if (nonce) {
        if (nonce->size() != nonceByteCount) {
            return std::nullopt;
        }
        box.nonce_ = *nonce;
    } else {
        box.nonce_ = QByteArray(nonceByteCount, Qt::Uninitialized);
        if (RAND_bytes(reinterpret_cast<unsigned char*>(box.nonce_.data()), nonceByteCount) != 1) {
            return std::nullopt;
        }
    }
    Context context(EVP_CIPHER_CTX_new());
    if (!context || EVP_EncryptInit_ex2(context.get(), cipher, key.bytes(), bytes(box.nonce_), nullptr) != 1) {
        return std::nullopt;
    }
    int written = 0;
    if (!authenticatedData.isEmpty()
        && EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(authenticatedData), int(authenticatedData.size()))
            != 1) {
        return std::nullopt;
    }
    box.ciphertext_ = QByteArray(message.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(box.ciphertext_.data());
    int total = 0;
    if (!message.isEmpty()) {
        if (EVP_EncryptUpdate(context.get(), out, &written, bytes(message), int(message.size())) != 1) {
            return std::nullopt;
        }
        total = written;
    }
    if (EVP_EncryptFinal_ex(context.get(), out + total, &written) != 1 || total + written != message.size()) {
        return std::nullopt;
    }
    box.tag_ = QByteArray(tagByteCount, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagByteCount, box.tag_.data()) != 1) {
        return std::nullopt;
    }
    return box;
}

std::optional<QByteArray> GCM::open(const SealedBox& box, const SymmetricKey& key, const QByteArray& authenticatedData)
{
    const EVP_CIPHER* cipher = EvpAlgorithms::aesGCM(int(key.byteCount()));
    if (cipher == nullptr || !fitsInt(box.ciphertext().size()) || !fitsInt(authenticatedData.size())) {
        return std::nullopt;
    }
    Context context(EVP_CIPHER_CTX_new());
    if (!context || EVP_DecryptInit_ex2(context.get(), cipher, key.bytes(), bytes(box.nonce()), nullptr) != 1) {
        return std::nullopt;
    }
    int written = 0;
    if (!authenticatedData.isEmpty()
        && EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(authenticatedData), int(authenticatedData.size()))
            != 1) {
        return std::nullopt;
    }
    QByteArray plain(box.ciphertext().size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    int total = 0;
    if (!box.ciphertext().isEmpty()) {
        if (EVP_DecryptUpdate(context.get(), out, &written, bytes(box.ciphertext()), int(box.ciphertext().size()))
            != 1) {
            return std::nullopt;
        }
        total = written;
    }
    QByteArray tag = box.tag();
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagByteCount, tag.data()) != 1
        || EVP_DecryptFinal_ex(context.get(), out + total, &written) != 1) {
        // Nothing of an unauthenticated plaintext leaves.
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

} // namespace platform::AES
