#pragma once

// Keeps the device's local-network key ring in the secure credential store, under
// "lan_keys_v2" (the whole ring) and "lan_key_v1" (the older one-key record, kept
// as a mirror of key 1). A copy left in the plain preferences by an older version
// is moved into the credential store on first read.
//
// The stored ring records which account it belongs to (a local detail): a store
// made for another account ignores it, and its first write replaces it, so keys
// left behind by a failed clear at sign-out never serve the next account.
//
// A store is a small handle: copies are cheap, and every operation keeps what it
// needs, so a handle may go away while its operation runs. The shared ring and the
// preferences are held weakly: the run's end (a quit) may take them while an operation
// waits on the credential store, and the operation then stops with that reason in the
// log, touching neither. The credential store is no object to watch: it must outlive
// the shared ring (the run's root makes it first and takes it last), and an operation
// touches it after a wait only once it found the ring still there.

#include "services/lan/lan_key_ring.h"
#include "services/lan/lan_shared_ring.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <optional>
#include <stdexcept>

namespace corvane::platform {
class CredentialStore;
class PreferenceStore;
}  // namespace corvane::platform

namespace corvane::services {

// The credential store could not be read or written.
class LanKeyStorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the stores hold: a ring, nothing, or a store that could not be read (which
// is not "no key": a locked keyring must not throw a valid session away).
enum class LanKeyPresence { absent, present, unreadable };

class LanKeyStore {
public:
    static constexpr const char* kRingItem = "lan_keys_v2";
    static constexpr const char* kLegacyItem = "lan_key_v1";

    // `preferences` may be null (nothing to migrate). `accountId` is the account the
    // caller works for; empty means unknown, and then any stored ring is taken.
    LanKeyStore(platform::CredentialStore& credentials, platform::PreferenceStore* preferences, LanSharedRing& shared,
                QString accountId = {});

    // The ring in force: the one most recently read or written; the empty ring once the
    // shared ring went.
    LanKeyRing shared() const;
    // Whether the shared ring and the preferences (when given) are still there.
    bool storesThere() const;

    // Reads (migrating and restoring the mirror), publishes and answers the ring; on
    // any failure the empty ring, leaving the shared ring as it was.
    QCoro::Task<LanKeyRing> readRing() const;
    // Whether either stored item holds text (its content is not checked); unreadable also
    // when the stores went meanwhile.
    QCoro::Task<LanKeyPresence> hasKey() const;
    // Sets one key, replacing material held under the id. Argument errors
    // (LanArgumentError) and storage failures (LanKeyStorageError) reach the caller.
    QCoro::Task<void> putIssued(int keyId, QByteArray material) const;
    QCoro::Task<void> put(QByteArray material) const { return putIssued(1, std::move(material)); }
    // Derives key 1 and stores it; false for an empty salt or password and on any failure.
    QCoro::Task<bool> deriveAndPut(QString accountSalt, QString password) const;
    // Removes both items everywhere (failures ignored) and empties the shared ring; stops
    // where it finds the stores gone.
    QCoro::Task<void> clear() const;

    // Stored text of the ring, for tests and diagnostics of the format: ids in ring order.
    struct Stored {
        QList<QPair<qint64, QByteArray>> keys;
        QString accountId;
    };
    static Stored parseRingText(const QString& text);
    static std::optional<QPair<qint64, QByteArray>> parseLegacyText(const QString& text);
    static QString ringText(const Stored& stored);
    static QString legacyText(const QByteArray& material);

private:
    QCoro::Task<QString> _readItem(QString name) const;
    QCoro::Task<Stored> _readRaw() const;
    QCoro::Task<void> _writeRaw(const Stored& stored) const;
    static LanKeyRing _toRing(const Stored& stored);
    bool _isForeign(const Stored& stored) const;
    // After a wait, before the stores are touched again: false, with the reason logged,
    // when they went meanwhile; `_orStop` throws LanKeyStorageError then.
    bool _stillThere(const char* step) const;
    void _orStop(const char* step) const;

    platform::CredentialStore* _credentials;
    QPointer<platform::PreferenceStore> _preferences;
    // Whether preferences were given: a null guard then means they went.
    bool _migrates;
    QPointer<LanSharedRing> _shared;
    QString _accountId;
};

}  // namespace corvane::services
