/*
 * Builds a key list without repeated ids once and then only reads it, so copies of a ring can
 * share it. Lookups scan the list in ring order, and sendKeys sorts a copy of its own.
 */
#include "services/lan/lan_key_ring.h"

#include <algorithm>

namespace corvane::services {

namespace {

// One empty list for the whole process, so isSameAs, which compares pointers, holds between two
// rings built without keys.
const std::shared_ptr<const QList<LanKey>>& noKeys() {
    static const auto none = std::make_shared<const QList<LanKey>>();
    return none;
}

}  // namespace

LanKeyRing::LanKeyRing() : _keys(noKeys()) {}

LanKeyRing::LanKeyRing(const QList<LanKey>& keys) {
    QList<LanKey> ordered;
    ordered.reserve(keys.size());
    for (const LanKey& key : keys) {
        auto held =
            std::find_if(ordered.begin(), ordered.end(), [&](const LanKey& k) { return k.keyId() == key.keyId(); });
        // Ids 2, 1, 2 give the order 2, 1, with the last bytes given for 2.
        if (held != ordered.end()) {
            *held = key;
        } else {
            ordered.append(key);
        }
    }
    _keys = ordered.isEmpty() ? noKeys() : std::make_shared<const QList<LanKey>>(std::move(ordered));
}

std::optional<LanKey> LanKeyRing::keyFor(int keyId) const {
    for (const LanKey& key : *_keys) {
        if (key.keyId() == keyId) return key;
    }
    return std::nullopt;
}

QList<int> LanKeyRing::keyIds() const {
    QList<int> ids;
    ids.reserve(_keys->size());
    for (const LanKey& key : *_keys) ids.append(key.keyId());
    return ids;
}

bool LanKeyRing::holds(int keyId) const {
    return std::any_of(_keys->begin(), _keys->end(), [&](const LanKey& k) { return k.keyId() == keyId; });
}

bool LanKeyRing::hasIssuedKey() const {
    // Ids 0 and 1 do not count; LanKeyStore::deriveAndPut stores its key under 1.
    return std::any_of(_keys->begin(), _keys->end(), [](const LanKey& k) { return k.keyId() > 1; });
}

bool LanKeyRing::isEmpty() const { return _keys->isEmpty(); }

qsizetype LanKeyRing::size() const { return _keys->size(); }

QList<LanKey> LanKeyRing::sendKeys() const {
    QList<LanKey> keys = *_keys;
    std::stable_sort(keys.begin(), keys.end(), [](const LanKey& a, const LanKey& b) { return a.keyId() > b.keyId(); });
    return keys;
}

}  // namespace corvane::services
