#pragma once

// Sealing and opening of local-network frames, and the key operations.
//
// Frame: "CVLN" | version 1 | key id | 12-byte nonce | ciphertext | 16-byte tag.
// The associated data is the 18-byte header followed by the receiving
// connection's 16-byte challenge, so a frame opens only on the connection it was
// sealed for. Nothing here logs: keys, challenges and plaintexts stay out of logs.

#include "services/lan/lan_aead.h"
#include "services/lan/lan_key.h"
#include "services/lan/lan_open_result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

class LanCrypto {
public:
    static constexpr int kChallengeLength = 16;
    static constexpr int kHeaderLength = 18;
    static constexpr int kNonceLength = LanAead::kNonceLength;
    static constexpr int kTagLength = LanAead::kTagLength;
    // Header and tag around an empty plaintext.
    static constexpr int kMinFrameLength = kHeaderLength + kTagLength;
    static constexpr std::uint8_t kWireVersion = 1;
    static const QByteArray& magic();
    // The HKDF info of key 1: fixed for every device of the system, used nowhere else.
    static const QByteArray& lanKeyInfo();

    using KeyLookup = std::function<std::optional<LanKey>(int keyId)>;

    // Throws LanArgumentError("challenge") unless the challenge is 16 bytes.
    static QByteArray seal(QByteArrayView challenge, const LanKey& key, QByteArrayView plaintext);
    // Every problem but a wrong challenge length is a failure value.
    static LanOpenResult open(QByteArrayView challenge, QByteArrayView frame, const KeyLookup& keyFor);
    // The cipher that seal and open use, uninitialised.
    static LanAead cipherForKnownAnswerTest();

    // Key 1 from the password, salted with the account uid.
    static LanKey deriveLanKey(const QString& accountSalt, const QString& password);
    // HKDF (RFC 5869) with SHA-256; an empty salt is refused.
    static QByteArray hkdfSha256(QByteArrayView inputKeyingMaterial, QByteArrayView info, QByteArrayView salt,
                                 int length = 32);
    static QByteArray exportKeyMaterialForPersistence(const LanKey& key);
    static LanKey keyFromPersistedMaterial(qint64 keyId, QByteArrayView material);

private:
    static QByteArray _mintNonce();
    static void _requireChallenge(QByteArrayView challenge);
    static QByteArray _header(int keyId, QByteArrayView nonce);
    static QByteArray _aad(QByteArrayView header, QByteArrayView challenge);
};

}  // namespace corvane::services
