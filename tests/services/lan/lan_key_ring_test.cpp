/*
 * Checks the key ring as a plain value, with no storage or network. Short helpers build keys and
 * list their ids, so tests can compare ring order, sending order, lookup by id and replacement of
 * repeated ids.
 */
#include "services/lan/lan_key_ring.h"
#include "services/lan/lan_crypto.h"

#include <gtest/gtest.h>

using corvane::services::LanCrypto;
using corvane::services::LanKey;
using corvane::services::LanKeyRing;

namespace {

LanKey ringKeyWith(int id, char fill) { return LanCrypto::keyFromPersistedMaterial(id, QByteArray(32, fill)); }

// Keeps the order of the list it is given, which is what the sending-order check depends on.
QList<int> keyIdsOf(const QList<LanKey>& keys) {
    QList<int> ids;
    for (const auto& k : keys) ids.append(k.keyId());
    return ids;
}

}  // namespace

TEST(LanKeyRing, EmptyRingHoldsNothing) {
    const LanKeyRing ring = LanKeyRing::empty();
    EXPECT_TRUE(ring.isEmpty());
    EXPECT_FALSE(ring.isNotEmpty());
    EXPECT_FALSE(ring.hasIssuedKey());
    EXPECT_FALSE(ring.keyFor(1).has_value());
    EXPECT_TRUE(ring.keyIds().isEmpty());
    EXPECT_TRUE(ring.sendKeys().isEmpty());
}

TEST(LanKeyRing, KeepsRingOrderAndSendsHighestFirst) {
    const LanKeyRing ring({ringKeyWith(1, 'a'), ringKeyWith(5, 'b'), ringKeyWith(3, 'c')});
    EXPECT_EQ(ring.keyIds(), QList<int>({1, 5, 3}));
    // Ids 1, 5, 3 stay in that order in the ring but are sent as 5, 3, 1.
    EXPECT_EQ(keyIdsOf(ring.sendKeys()), QList<int>({5, 3, 1}));
    EXPECT_TRUE(ring.hasIssuedKey());
    EXPECT_TRUE(ring.holds(5));
    EXPECT_FALSE(ring.holds(2));
    EXPECT_EQ(ring.keyFor(3)->material(), QByteArray(32, 'c'));
}

TEST(LanKeyRing, OnlyKeyIdsAboveOneCountAsIssued) {
    EXPECT_FALSE(LanKeyRing({ringKeyWith(1, 'a')}).hasIssuedKey());
    // Ids 0 and 1 do not count as issued, alone or together; 2 is the lowest that does.
    EXPECT_FALSE(LanKeyRing({ringKeyWith(0, 'a'), ringKeyWith(1, 'b')}).hasIssuedKey());
    EXPECT_TRUE(LanKeyRing({ringKeyWith(2, 'a')}).hasIssuedKey());
}

TEST(LanKeyRing, ARepeatedIdReplacesMaterialInPlace) {
    const LanKeyRing ring({ringKeyWith(4, 'a'), ringKeyWith(1, 'b'), ringKeyWith(4, 'c')});
    // The second key 4 takes over the first one's place, so the order is 4, 1 and not 1, 4, while
    // the material becomes the later one.
    EXPECT_EQ(ring.keyIds(), QList<int>({4, 1}));
    EXPECT_EQ(ring.keyFor(4)->material(), QByteArray(32, 'c'));
}

TEST(LanKeyRing, CopiesShareTheirPayload) {
    const LanKeyRing ring({ringKeyWith(1, 'a')});
    const LanKeyRing copy = ring;
    EXPECT_TRUE(copy.isSameAs(ring));
    // isSameAs compares shared payload, not content: a ring built separately from an equal key is
    // not the same.
    EXPECT_FALSE(LanKeyRing({ringKeyWith(1, 'a')}).isSameAs(ring));
}
