#pragma once

// ChaCha20-Poly1305 (RFC 8439) over OpenSSL's EVP interface: 256-bit key, 96-bit
// nonce, 128-bit tag. One instance holds one cipher context; each call
// initialises it afresh, so nothing of one frame carries into the next.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <openssl/types.h>

namespace corvane::services {

class LanAead {
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kNonceLength = 12;
    static constexpr int kTagLength = 16;

    LanAead();
    ~LanAead();
    LanAead(LanAead&&) noexcept;
    LanAead& operator=(LanAead&&) noexcept;
    LanAead(const LanAead&) = delete;
    LanAead& operator=(const LanAead&) = delete;

    // Ciphertext followed by the tag. Throws std::runtime_error only when the
    // library itself fails (a wrong nonce length is such a failure).
    QByteArray seal(std::span<const std::uint8_t, kKeyLength> key, QByteArrayView nonce, QByteArrayView aad,
                    QByteArrayView plaintext);
    // The plaintext, or nothing when the input is shorter than a tag or does not
    // authenticate. Never throws.
    std::optional<QByteArray> open(std::span<const std::uint8_t, kKeyLength> key, QByteArrayView nonce,
                                   QByteArrayView aad, QByteArrayView ciphertextAndTag);

private:
    struct ContextFree {
        void operator()(EVP_CIPHER_CTX* ctx) const;
    };
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> _ctx;
};

}  // namespace corvane::services
