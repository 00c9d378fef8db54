/*
 * Reads, moves, merges and writes the key ring, and publishes the result to the shared ring.
 * _readItem fetches one item and moves an old preferences copy over; _readRaw joins the ring with
 * the one-key record and writes back when a key was added or the mirror is missing; _writeRaw
 * stores the ring and then its mirror. readRing and putIssued run these under one turn from
 * storeTurns() and publish last, while hasKey only looks. After a wait, _stillThere or _orStop
 * must pass before the stores are touched again.
 */
#include "services/lan/lan_key_store.h"

#include "models/core/json_read.h"
#include "platform/credential_store.h"
#include "platform/preferences/preference_store.h"
#include "services/lan/lan_crypto.h"
#include "services/lan/lan_log.h"

#include <QLoggingCategory>

#include <algorithm>

namespace corvane::services {

namespace {

using models::Json;

const QString kRingItemName = QString::fromLatin1(LanKeyStore::kRingItem);
const QString kLegacyItemName = QString::fromLatin1(LanKeyStore::kLegacyItem);

// A member name is a decimal integer with an optional sign, nothing else.
std::optional<qint64> parseId(const std::string& name) {
    bool ok = false;
    const QString text = models::toQString(name);
    // toLongLong ignores white space around a number, so a name with a space before the 1 is
    // turned away here. Signs and leading zeros do pass: +1 and 01 both give 1.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return std::nullopt;
    const qint64 id = text.toLongLong(&ok, 10);
    return ok ? std::optional(id) : std::nullopt;
}

std::optional<QByteArray> decodeStandardBase64(const std::string& text) {
    // Without the abort flag Qt skips characters outside the alphabet, and damaged text would
    // yield wrong bytes instead of a failure.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::move(decoded.decoded);
}

bool holds(const LanKeyStore::Stored& stored, qint64 id) {
    return std::any_of(stored.keys.begin(), stored.keys.end(), [&](const auto& p) { return p.first == id; });
}

// Replaces in place, so a renewed key keeps its position; a new id goes to the end.
void setKey(LanKeyStore::Stored& stored, qint64 id, const QByteArray& material) {
    for (auto& pair : stored.keys) {
        if (pair.first == id) {
            pair.second = material;
            return;
        }
    }
    stored.keys.append({id, material});
}

QString standardBase64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

}  // namespace

LanKeyStore::LanKeyStore(platform::CredentialStore& credentials, platform::PreferenceStore* preferences,
                         LanSharedRing& shared, QString accountId)
    : _credentials(&credentials),
      _preferences(preferences),
      _migrates(preferences != nullptr),
      _shared(&shared),
      _accountId(std::move(accountId)) {}

LanKeyRing LanKeyStore::shared() const { return _shared ? _shared->ring() : LanKeyRing::empty(); }

bool LanKeyStore::storesThere() const { return _shared && (!_migrates || _preferences); }

bool LanKeyStore::_stillThere(const char* step) const {
    if (storesThere()) return true;
    qCInfo(lcLan).noquote() << QStringLiteral("[LanKey] %1 stopped: the %2 went while it waited")
                                   .arg(QString::fromLatin1(step),
                                        _shared ? QStringLiteral("preferences") : QStringLiteral("key ring"));
    return false;
}

void LanKeyStore::_orStop(const char* step) const {
    if (!_stillThere(step)) throw LanKeyStorageError(std::string(step) + " stopped: the stores went");
}

// ---- stored format ----

LanKeyStore::Stored LanKeyStore::parseRingText(const QString& text) {
    // Text that is not a JSON object gives an empty ring, not an error, and _readRaw then goes on
    // to the one-key record.
    Stored stored;
    const auto json = models::parseJson(text);
    if (!json || !json->is_object()) return stored;
    if (const Json* account = models::exact(*json, "accountId"); account && account->is_string()) {
        stored.accountId = models::toQString(account->get<std::string>());
    }
    const Json* keys = models::exact(*json, "keys");
    if (!keys || !keys->is_object()) return stored;
    for (const auto& [name, value] : keys->items()) {
        const auto id = parseId(name);
        if (!id || !value.is_string()) continue;
        const auto material = decodeStandardBase64(value.get<std::string>());
        // Text that is not Base64 ends the reading; what was read before it stays.
        if (!material) break;
        // A wrong length drops this entry alone. Ids outside 0..255 are kept here and left out
        // only in _toRing, so a rewrite does not lose them.
        if (material->size() != LanKey::kMaterialLength) continue;
        setKey(stored, *id, *material);
    }
    return stored;
}

std::optional<QPair<qint64, QByteArray>> LanKeyStore::parseLegacyText(const QString& text) {
    const auto json = models::parseJson(text);
    if (!json || !json->is_object()) return std::nullopt;
    const Json* keyId = models::exact(*json, "keyId");
    const Json* k = models::exact(*json, "k");
    if (!keyId || !keyId->is_number_integer() || !k || !k->is_string()) return std::nullopt;
    // Without this, 9223372036854775808 would turn into a negative id when read as qint64. Ids
    // outside 0..255 that fit a qint64 do pass here.
    if (keyId->is_number_unsigned() && keyId->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return std::nullopt;
    const auto material = decodeStandardBase64(k->get<std::string>());
    if (!material || material->size() != LanKey::kMaterialLength) return std::nullopt;
    return QPair<qint64, QByteArray>(keyId->get<qint64>(), *material);
}

QString LanKeyStore::ringText(const Stored& stored) {
    Json keys = Json::object();
    for (const auto& [id, material] : stored.keys) keys[std::to_string(id)] = models::toUtf8(standardBase64(material));
    Json root = Json::object();
    root["keys"] = std::move(keys);
    if (!stored.accountId.isEmpty()) root["accountId"] = models::toUtf8(stored.accountId);
    return models::toQString(root.dump());
}

QString LanKeyStore::legacyText(const QByteArray& material) {
    Json root = Json::object();
    root["keyId"] = 1;
    root["k"] = models::toUtf8(standardBase64(material));
    return models::toQString(root.dump());
}

LanKeyRing LanKeyStore::_toRing(const Stored& stored) {
    QList<LanKey> keys;
    for (const auto& [id, material] : stored.keys) {
        try {
            keys.append(LanCrypto::keyFromPersistedMaterial(id, material));
        } catch (const std::exception&) {
            // An id outside 0..255 stays stored but never serves.
        }
    }
    return LanKeyRing(keys);
}

// Needs both accounts known and different: a handle for A rejects B's ring but takes one without
// an account, and a handle without an account takes any ring.
bool LanKeyStore::_isForeign(const Stored& stored) const {
    return !_accountId.isEmpty() && !stored.accountId.isEmpty() && stored.accountId != _accountId;
}

// ---- storage ----

QCoro::Task<QString> LanKeyStore::_readItem(QString name) const {
    // A member coroutine keeps only the this pointer, so the handle is copied into the coroutine's
    // own frame. Work after a wait goes through the copy, as the caller's handle may be gone by
    // then.
    const LanKeyStore self = *this;
    self._orStop("reading a stored item");
    const platform::CredentialRead read = co_await self._credentials->read(name);
    self._orStop("reading a stored item");
    if (!read.ok()) throw LanKeyStorageError("credential store unreadable");
    // The credential store wins over the preferences; an empty text counts as no item, so an old
    // copy can still be moved in.
    if (read.hasValue() && !read.value.isEmpty()) {
        // A copy left in the plain preferences by an interrupted move goes now.
        if (self._preferences) {
            const auto there = self._preferences->contains(name);
            if (there.ok() && there.value()) (void)self._preferences->remove(name);
        }
        co_return read.value;
    }
    if (!self._preferences) co_return QString();
    const auto old = self._preferences->readText(name);
    if (!old.ok() || !old.value() || old.value()->isEmpty()) co_return QString();
    const QString text = *old.value();
    // The preferences keep their copy until the credential store holds it.
    if (!co_await self._credentials->write(name, text)) throw LanKeyStorageError("credential store refused the move");
    // Moved: a copy the preferences still hold goes at the next read.
    if (!self._stillThere("moving an old copy")) co_return text;
    if (!self._preferences->remove(name).ok()) {
        qCWarning(lcLan).noquote() << "[LanKey] could not remove the old copy from the preferences:" << name;
    }
    co_return text;
}

// Called with a turn already held, since it may write as well as read. The result can be another
// account's ring, so callers must test _isForeign before using the keys.
QCoro::Task<LanKeyStore::Stored> LanKeyStore::_readRaw() const {
    const LanKeyStore self = *this;
    Stored stored;
    const QString ringText = co_await self._readItem(kRingItemName);
    if (!ringText.isEmpty()) stored = parseRingText(ringText);
    // Stops before the one-key record, so that record is not merged into another account's ring
    // and the ring is not rewritten.
    if (self._isForeign(stored)) co_return stored;

    bool writeBack = false;
    const QString legacy = co_await self._readItem(kLegacyItemName);
    if (!legacy.isEmpty()) {
        const auto pair = parseLegacyText(legacy);
        // The ring wins when both hold the id. With ring {2} and a record of 1 the result is {2,
        // 1}, which is then written back.
        if (pair && !holds(stored, pair->first)) {
            stored.keys.append(*pair);
            writeBack = true;
        }
    } else if (holds(stored, 1)) {
        writeBack = true;  // restores the mirror
    }
    if (writeBack) {
        // A ring without an account takes this handle's account, if known, after which handles for
        // other accounts find it foreign.
        if (stored.accountId.isEmpty()) stored.accountId = self._accountId;
        co_await self._writeRaw(stored);
    }
    co_return stored;
}

// Its last write is followed by no check: the caller checks before it touches the stores.
QCoro::Task<void> LanKeyStore::_writeRaw(const Stored& stored) const {
    const LanKeyStore self = *this;
    self._orStop("writing the keys");
    // Both texts are built before the first wait, and stored, a reference to the caller's object,
    // is not used after it.
    const QString ring = ringText(stored);
    std::optional<QString> mirror;
    for (const auto& [id, material] : stored.keys) {
        if (id == 1) mirror = legacyText(material);
    }
    // The ring goes first: if the work stops after it, a missing mirror is restored from key 1 by
    // the next _readRaw.
    if (!co_await self._credentials->write(kRingItemName, ring))
        throw LanKeyStorageError("credential store refused the ring");
    self._orStop("writing the mirror");
    if (mirror) {
        if (!co_await self._credentials->write(kLegacyItemName, *mirror)) {
            throw LanKeyStorageError("credential store refused the mirror");
        }
        co_return;
    }
    const platform::CredentialRead legacy = co_await self._credentials->read(kLegacyItemName);
    if (!legacy.ok()) throw LanKeyStorageError("credential store unreadable");
    // Reached when the ring has no key 1, for example after putIssued replaced another account's
    // ring with id 2 alone. A record of key 1 left behind would be merged into the new ring by the
    // next _readRaw. Text that does not parse as a record stays.
    if (legacy.hasValue() && parseLegacyText(legacy.value)) {
        self._orStop("dropping the mirror");
        if (!co_await self._credentials->remove(kLegacyItemName))
            throw LanKeyStorageError("credential store refused a removal");
    }
}

// ---- operations ----

QCoro::Task<LanKeyRing> LanKeyStore::readRing() const {
    const LanKeyStore self = *this;
    try {
        if (!self._stillThere("reading the keys")) co_return LanKeyRing::empty();
        // Held until the function returns, so it covers the read, any write-back and the
        // publishing.
        const auto turn = co_await self._shared->storeTurns().enter();
        self._orStop("reading the keys");
        const Stored stored = co_await self._readRaw();
        const LanKeyRing ring = self._isForeign(stored) ? LanKeyRing::empty() : _toRing(stored);
        // Its last wait may have been a write, after which nothing checked.
        self._orStop("reading the keys");
        self._shared->publish(ring);
        co_return ring;
    } catch (const std::exception&) {
        qCWarning(lcLan).noquote() << "[LanKey] could not read the stored keys";
        co_return LanKeyRing::empty();
    }
}

QCoro::Task<LanKeyPresence> LanKeyStore::hasKey() const {
    const LanKeyStore self = *this;
    bool present = false;
    QString ringText;
    for (const QString& name : {kRingItemName, kLegacyItemName}) {
        // Unreadable rather than absent: a quit must not read as a lost key.
        if (!self._stillThere("checking for a key")) co_return LanKeyPresence::unreadable;
        const platform::CredentialRead read = co_await self._credentials->read(name);
        if (!self._stillThere("checking for a key")) co_return LanKeyPresence::unreadable;
        if (!read.ok()) co_return LanKeyPresence::unreadable;
        QString text = read.hasValue() ? read.value : QString();
        if (text.isEmpty() && self._preferences) {
            // Not yet moved over: the preferences' copy counts.
            const auto old = self._preferences->readText(name);
            if (old.ok() && old.value()) text = *old.value();
        }
        if (name == kRingItemName) ringText = text;
        present = present || !text.isEmpty();
    }
    // Another account's ring gives absent even if the one-key record also holds text, in line with
    // _readRaw, which does not reach that record then.
    if (present && !ringText.isEmpty() && self._isForeign(parseRingText(ringText))) co_return LanKeyPresence::absent;
    co_return present ? LanKeyPresence::present : LanKeyPresence::absent;
}

QCoro::Task<void> LanKeyStore::putIssued(int keyId, QByteArray material) const {
    const LanKeyStore self = *this;
    // Refuses a bad pair before touching the store.
    (void)LanCrypto::keyFromPersistedMaterial(keyId, material);
    self._orStop("storing a key");
    const auto turn = co_await self._shared->storeTurns().enter();
    self._orStop("storing a key");
    // The whole ring is read first because the write replaces all of it; writing only the new key
    // would drop the others.
    Stored stored = co_await self._readRaw();
    // Another account's ring is replaced, never extended.
    if (self._isForeign(stored)) stored = Stored{};
    // With ids 1 and 2 stored, id 3 gives 1, 2, 3, while id 2 again changes only its bytes.
    setKey(stored, keyId, material);
    if (!self._accountId.isEmpty()) stored.accountId = self._accountId;
    co_await self._writeRaw(stored);
    // Stored: only the publishing is left out when the ring went.
    if (self._stillThere("publishing a stored key")) self._shared->publish(_toRing(stored));
}

QCoro::Task<bool> LanKeyStore::deriveAndPut(QString accountSalt, QString password) const {
    const LanKeyStore self = *this;
    if (accountSalt.isEmpty() || password.isEmpty()) co_return false;
    try {
        const LanKey key = LanCrypto::deriveLanKey(accountSalt, password);
        // put stores under id 1, so an earlier derived key is replaced while the same account's
        // issued keys stay. Its argument and storage errors end in false here.
        co_await self.put(key.material());
        co_return true;
    } catch (const std::exception&) {
        qCWarning(lcLan).noquote() << "[LanKey] could not store the derived key";
        co_return false;
    }
}

QCoro::Task<void> LanKeyStore::clear() const {
    const LanKeyStore self = *this;
    if (!self._stillThere("clearing the keys")) co_return;
    const auto turn = co_await self._shared->storeTurns().enter();
    for (const QString& name : {kRingItemName, kLegacyItemName}) {
        // What a cut clear leaves is as a failed removal leaves it (see the header).
        if (!self._stillThere("clearing the keys")) co_return;
        bool removed = false;
        try {
            // A throw counts as a failed removal, so the loop still goes on to the preferences and
            // the second item.
            removed = co_await self._credentials->remove(name);
        } catch (const std::exception&) {
            removed = false;
        }
        if (!removed) qCWarning(lcLan).noquote() << "[LanKey] could not remove" << name;
        if (!self._stillThere("clearing the keys")) co_return;
        // Runs even if the credential store refused, since a copy left here could be moved back in
        // by a later read.
        if (self._preferences) (void)self._preferences->remove(name);
    }
    // Reached after failed removals too, so the ring in force is empty even when stored text
    // remains.
    self._shared->publish(LanKeyRing::empty());
}

}  // namespace corvane::services
