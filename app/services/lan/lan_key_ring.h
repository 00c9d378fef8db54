#pragma once

// The immutable set of local-network keys a device holds, in ring order (the order
// in which the ids were first stored). Copies share one payload.

#include "services/lan/lan_key.h"

#include <QList>

#include <memory>
#include <optional>

namespace corvane::services {

class LanKeyRing {
public:
    // The ring without keys.
    LanKeyRing();
    // Keys in ring order; a repeated id replaces the material of its first place.
    explicit LanKeyRing(const QList<LanKey>& keys);

    static LanKeyRing empty() { return {}; }

    std::optional<LanKey> keyFor(int keyId) const;
    // Ids in ring order.
    QList<int> keyIds() const;
    bool holds(int keyId) const;
    // Whether any key was issued by the account service (ids above 1).
    bool hasIssuedKey() const;
    bool isEmpty() const;
    bool isNotEmpty() const { return !isEmpty(); }
    qsizetype size() const;
    // The keys to seal every outgoing frame under, highest id first.
    QList<LanKey> sendKeys() const;

    bool isSameAs(const LanKeyRing& other) const { return _keys == other._keys; }

private:
    std::shared_ptr<const QList<LanKey>> _keys;
};

}  // namespace corvane::services
