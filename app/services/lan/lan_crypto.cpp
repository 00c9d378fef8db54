/*
 * Seals and opens the frames of the local network and makes the keys for them. A frame is a clear
 * header of magic, version, key id and nonce, followed by the ciphertext and its tag. The header
 * and the connection's challenge are authenticated along with the text, so a frame sealed for one
 * challenge does not open under another. Keys come from the account password through HKDF or from
 * stored bytes, and both ways end in keyFromPersistedMaterial, which checks length and id.
 */
#include "services/lan/lan_crypto.h"

#include "services/lan/lan_argument_error.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace corvane::services {

namespace {

// The magic fills bytes 0 to 3 and the nonce starts at 6; with its 12 bytes the header ends at 18.
// _header must write the fields in this same order.
constexpr int kVersionOffset = 4;
constexpr int kKeyIdOffset = 5;
constexpr int kNonceOffset = 6;

// Two overloads let one deleter serve both the algorithm and its context.
struct KdfFree {
    void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
    void operator()(EVP_KDF_CTX* ctx) const { EVP_KDF_CTX_free(ctx); }
};

void* octets(QByteArrayView view) {
    // OSSL_PARAM wants a non-const pointer even for input it only reads.
    static unsigned char none = 0;
    return view.isEmpty() ? static_cast<void*>(&none) : static_cast<void*>(const_cast<char*>(view.data()));
}

}  // namespace

const QByteArray& LanCrypto::magic() {
    static const QByteArray value = QByteArrayLiteral("CVLN");
    return value;
}

const QByteArray& LanCrypto::lanKeyInfo() {
    // Part of the key derivation: a changed label would give a different key for the same
    // password, and devices using the old one could no longer open the frames.
    static const QByteArray value = QByteArrayLiteral("corvane-lan-key-1");
    static_assert(sizeof("corvane-lan-key-1") - 1 == 17, "the label is 17 bytes on every device");
    return value;
}

// A 5-byte plaintext becomes a 39-byte frame: 18 of header, 5 of ciphertext and 16 of tag. The
// associated data is taken from frame while it still holds only the header.
QByteArray LanCrypto::seal(QByteArrayView challenge, const LanKey& key, QByteArrayView plaintext) {
    _requireChallenge(challenge);
    const QByteArray nonce = _mintNonce();
    QByteArray frame = _header(key.keyId(), nonce);
    const QByteArray aad = _aad(frame, challenge);
    LanAead cipher = cipherForKnownAnswerTest();
    frame += cipher.seal(key.materialBytes(), nonce, aad, plaintext);
    return frame;
}

// Bad frames come back as a refusal, but a challenge of the wrong length throws, since it is the
// caller's own value. The length check comes first because the fixed offsets below rely on it.
LanOpenResult LanCrypto::open(QByteArrayView challenge, QByteArrayView frame, const KeyLookup& keyFor) {
    _requireChallenge(challenge);
    if (frame.size() < kMinFrameLength) return LanOpenResult::refused(LanOpenFailure::tooShort);
    if (frame.first(magic().size()) != QByteArrayView(magic())) return LanOpenResult::refused(LanOpenFailure::badMagic);
    if (std::uint8_t(frame[kVersionOffset]) != kWireVersion) {
        return LanOpenResult::refused(LanOpenFailure::unknownWireVersion);
    }
    // The cast keeps ids above 127 positive where char is signed: byte 200 would otherwise be
    // looked up as -56.
    const int keyId = std::uint8_t(frame[kKeyIdOffset]);
    std::optional<LanKey> key;
    // A lookup that is missing, throws or finds nothing ends the same way, as an unknown key id.
    if (keyFor) {
        try {
            key = keyFor(keyId);
        } catch (...) {
            key.reset();
        }
    }
    if (!key) return LanOpenResult::refused(LanOpenFailure::unknownKeyId);
    try {
        const QByteArrayView header = frame.first(kHeaderLength);
        const QByteArrayView nonce = frame.sliced(kNonceOffset, kNonceLength);
        // Built from the header as received, so a change to the version, key id or nonce makes the
        // tag check fail.
        const QByteArray aad = _aad(header, challenge);
        LanAead cipher = cipherForKnownAnswerTest();
        std::optional<QByteArray> plain = cipher.open(key->materialBytes(), nonce, aad, frame.sliced(kHeaderLength));
        if (!plain) return LanOpenResult::refused(LanOpenFailure::authenticationFailed);
        return LanOpenResult::opened(std::move(*plain));
    } catch (const std::exception&) {
        return LanOpenResult::refused(LanOpenFailure::authenticationFailed);
    }
}

// seal and open both get their cipher here, a new context per call, so these functions share no
// cipher state.
LanAead LanCrypto::cipherForKnownAnswerTest() { return LanAead(); }

// The same salt and password give the same key on every device, without any exchange between them.
// Such a key has id 1.
LanKey LanCrypto::deriveLanKey(const QString& accountSalt, const QString& password) {
    if (password.isEmpty()) throw LanArgumentError(QStringLiteral("password"), QStringLiteral("must not be empty"));
    if (accountSalt.isEmpty()) {
        throw LanArgumentError(QStringLiteral("accountSalt"), QStringLiteral("must not be empty"));
    }
    QByteArray ikm = password.toUtf8();
    QByteArray material = hkdfSha256(ikm, lanKeyInfo(), accountSalt.toUtf8());
    LanKey key = keyFromPersistedMaterial(1, material);
    // The password bytes and the derived bytes are wiped once the key has been built from them.
    OPENSSL_cleanse(ikm.data(), size_t(ikm.size()));
    OPENSSL_cleanse(material.data(), size_t(material.size()));
    return key;
}

QByteArray LanCrypto::hkdfSha256(QByteArrayView inputKeyingMaterial, QByteArrayView info, QByteArrayView salt,
                                 int length) {
    if (salt.isEmpty()) throw LanArgumentError(QStringLiteral("salt"), QStringLiteral("must not be empty"));
    // SHA-256 HKDF can expand to at most 255 hash blocks.
    if (length < 1 || length > 255 * 32) {
        throw LanArgumentError(QStringLiteral("length"), QStringLiteral("must be 1 to 8160"), length);
    }
    std::unique_ptr<EVP_KDF, KdfFree> kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr));
    if (!kdf) throw std::runtime_error("HKDF unavailable");
    std::unique_ptr<EVP_KDF_CTX, KdfFree> ctx(EVP_KDF_CTX_new(kdf.get()));
    if (!ctx) throw std::runtime_error("HKDF unavailable");
    char digest[] = "SHA256";
    // These entries point at the buffers instead of copying them, so digest and the views must
    // stay valid until the derive call returns. A length of 0 for the digest name makes OpenSSL
    // measure the string.
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, octets(inputKeyingMaterial),
                                          size_t(inputKeyingMaterial.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, octets(salt), size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, octets(info), size_t(info.size())),
        OSSL_PARAM_construct_end(),
    };
    QByteArray out(length, Qt::Uninitialized);
    if (EVP_KDF_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), size_t(length), params) != 1) {
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        throw std::runtime_error("HKDF failed");
    }
    return out;
}

QByteArray LanCrypto::exportKeyMaterialForPersistence(const LanKey& key) { return key.material(); }

LanKey LanCrypto::keyFromPersistedMaterial(qint64 keyId, QByteArrayView material) {
    // The copy below reads a fixed 32 bytes, so a shorter view has to be refused first.
    if (material.size() != LanKey::kMaterialLength) {
        throw LanArgumentError(QStringLiteral("material"), QStringLiteral("must be 32 bytes"), material.size());
    }
    // The header has one byte for the id; 256 would be written as 0 and point to another key.
    if (keyId < 0 || keyId > 255)
        throw LanArgumentError(QStringLiteral("keyId"), QStringLiteral("must fit one byte"), keyId);
    LanKey::Material bytes;
    std::memcpy(bytes.data(), material.data(), bytes.size());
    LanKey key(int(keyId), bytes);
    OPENSSL_cleanse(bytes.data(), bytes.size());
    return key;
}

QByteArray LanCrypto::_mintNonce() {
    QByteArray nonce(kNonceLength, Qt::Uninitialized);
    // A repeated nonce under one key would expose plaintexts: never seal without a fresh one.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceLength) != 1) {
        throw std::runtime_error("secure random source failed");
    }
    return nonce;
}

void LanCrypto::_requireChallenge(QByteArrayView challenge) {
    if (challenge.size() != kChallengeLength) {
        throw LanArgumentError(QStringLiteral("challenge"), QStringLiteral("must be 16 bytes"), challenge.size());
    }
}

QByteArray LanCrypto::_header(int keyId, QByteArrayView nonce) {
    QByteArray header;
    header.reserve(kHeaderLength);
    header += magic();
    header += char(kWireVersion);
    header += char(std::uint8_t(keyId));
    header += nonce;
    return header;
}

// Sender and receiver must join the same bytes in the same order, header first; with a 16-byte
// challenge that makes 34 bytes.
QByteArray LanCrypto::_aad(QByteArrayView header, QByteArrayView challenge) {
    QByteArray aad;
    aad.reserve(kHeaderLength + kChallengeLength);
    aad += header;
    aad += challenge;
    return aad;
}

}  // namespace corvane::services
