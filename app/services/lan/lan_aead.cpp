/*
 * Seals and opens one frame at a time on an OpenSSL context that the instance owns. Both
 * directions run the same chain on it: reset, cipher choice, nonce length, key and nonce,
 * associated data, text, then the tag. Since both calls rewrite that one context, an instance must
 * not be used from two threads at once. A moved-from instance has no context left: seal then
 * throws, while open returns nothing.
 */
#include "services/lan/lan_aead.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <limits>
#include <stdexcept>

namespace corvane::services {

namespace {

const unsigned char* bytes(QByteArrayView view) {
    // EVP wants a valid pointer even for zero lengths.
    static const unsigned char none = 0;
    return view.isEmpty() ? &none : reinterpret_cast<const unsigned char*>(view.data());
}

// EVP takes its lengths as int, so a larger qsizetype would be cut short by the casts below.
bool fitsInt(qsizetype n) { return n >= 0 && n <= std::numeric_limits<int>::max(); }

}  // namespace

void LanAead::ContextFree::operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }

LanAead::LanAead() : _ctx(EVP_CIPHER_CTX_new()) {
    if (!_ctx) throw std::runtime_error("cipher context unavailable");
}

LanAead::~LanAead() = default;
LanAead::LanAead(LanAead&&) noexcept = default;
LanAead& LanAead::operator=(LanAead&&) noexcept = default;

QByteArray LanAead::seal(std::span<const std::uint8_t, kKeyLength> key, QByteArrayView nonce, QByteArrayView aad,
                         QByteArrayView plaintext) {
    if (!_ctx) throw std::runtime_error("cipher moved away");
    // The tag counts towards the limit because the output holds both: a plaintext of INT_MAX - 15
    // bytes is refused although it would fit alone.
    if (nonce.size() != kNonceLength || !fitsInt(aad.size()) || !fitsInt(plaintext.size() + kTagLength)) {
        throw std::runtime_error("cipher input out of range");
    }
    EVP_CIPHER_CTX* ctx = _ctx.get();
    QByteArray out(plaintext.size() + kTagLength, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int len = 0;
    int total = 0;
    // The chain stops at the first failing step. Associated data goes in with a null output, so it
    // is authenticated but not written. For 5 plaintext bytes, out has 21: the update sets total
    // to 5, the final step adds 0, and the tag lands at offset 5.
    const bool ok = EVP_CIPHER_CTX_reset(ctx) == 1 &&
                    EVP_EncryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, kNonceLength, nullptr) == 1 &&
                    EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), bytes(nonce)) == 1 &&
                    (aad.isEmpty() || EVP_EncryptUpdate(ctx, nullptr, &len, bytes(aad), int(aad.size())) == 1) &&
                    EVP_EncryptUpdate(ctx, dst, &len, bytes(plaintext), int(plaintext.size())) == 1 &&
                    (total = len, EVP_EncryptFinal_ex(ctx, dst + total, &len) == 1) &&
                    (total += len, total == plaintext.size()) &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_GET_TAG, kTagLength, dst + total) == 1;
    EVP_CIPHER_CTX_reset(ctx);  // drops the key schedule
    if (!ok) throw std::runtime_error("sealing failed");
    return out;
}

std::optional<QByteArray> LanAead::open(std::span<const std::uint8_t, kKeyLength> key, QByteArrayView nonce,
                                        QByteArrayView aad, QByteArrayView ciphertextAndTag) {
    // Unusable input gives the same empty result as a failed tag, so the caller cannot tell the
    // two apart.
    if (!_ctx || nonce.size() != kNonceLength || ciphertextAndTag.size() < kTagLength || !fitsInt(aad.size()) ||
        !fitsInt(ciphertextAndTag.size())) {
        return std::nullopt;
    }
    EVP_CIPHER_CTX* ctx = _ctx.get();
    // 21 input bytes give n = 5, with the tag at offsets 5 to 20; the size check above keeps n
    // from going negative.
    const qsizetype n = ciphertextAndTag.size() - kTagLength;
    const QByteArrayView ciphertext = ciphertextAndTag.first(n);
    // The library takes a writable tag buffer.
    unsigned char tag[kTagLength];
    std::memcpy(tag, ciphertextAndTag.data() + n, kTagLength);
    QByteArray plain(n, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(plain.data());
    int len = 0;
    int total = 0;
    // The expected tag must be set before the final step, which compares it. The update has by
    // then already written to plain, so only ok decides whether that buffer may be returned.
    const bool ok = EVP_CIPHER_CTX_reset(ctx) == 1 &&
                    EVP_DecryptInit_ex(ctx, EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) == 1 &&
                    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_IVLEN, kNonceLength, nullptr) == 1 &&
                    EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.data(), bytes(nonce)) == 1 &&
                    (aad.isEmpty() || EVP_DecryptUpdate(ctx, nullptr, &len, bytes(aad), int(aad.size())) == 1) &&
                    EVP_DecryptUpdate(ctx, dst, &len, bytes(ciphertext), int(ciphertext.size())) == 1 &&
                    (total = len, EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_AEAD_SET_TAG, kTagLength, tag) == 1) &&
                    EVP_DecryptFinal_ex(ctx, dst + total, &len) == 1 && (total += len, total == n);
    EVP_CIPHER_CTX_reset(ctx);
    if (!ok) {
        // Nothing of an unauthenticated plaintext leaves this function.
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

}  // namespace corvane::services
