/*
 * Checks the LAN cipher, key derivation and frame format, first against published vectors and then
 * through round trips and damaged frames. A key comes from a password and account salt or from
 * stored bytes, seal binds a frame to it and to a 16-byte challenge, and open looks the key up by
 * the id in the header. Misuse by the caller, such as an empty salt or a short challenge, throws
 * an argument error. A bad frame from outside does not throw but returns a failure value, and
 * which one depends on a fixed order of checks.
 */
#include "services/lan/lan_crypto.h"
#include "services/lan/lan_argument_error.h"
#include "services/lan/lan_key_ring.h"

#include <gtest/gtest.h>

#include <QByteArray>

using corvane::services::LanAead;
using corvane::services::LanArgumentError;
using corvane::services::LanCrypto;
using corvane::services::LanKey;
using corvane::services::LanKeyRing;
using corvane::services::LanOpenFailure;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Both ends are included, so 0x80 to 0x9f gives 32 bytes. The loop counts in int because a byte
// would wrap at 0xff and never pass it.
QByteArray range(int from, int to) {
    QByteArray out;
    for (int b = from; b <= to; ++b) out += char(b);
    return out;
}

LanKey keyWith(int id, char fill) { return LanCrypto::keyFromPersistedMaterial(id, QByteArray(32, fill)); }

// The ring is captured by value, so the lookup stays valid when it is made from a temporary ring,
// as several tests do.
LanCrypto::KeyLookup ringLookup(const LanKeyRing& ring) {
    return [ring](int id) { return ring.keyFor(id); };
}

// Two challenges of the required length stand for two connections.
const QByteArray challengeA = QByteArray(16, 'a');
const QByteArray challengeB = QByteArray(16, 'b');

}  // namespace

TEST(LanCryptoKnownAnswer, ChaCha20Poly1305MatchesRfc8439Section282) {
    const QByteArray key = range(0x80, 0x9f);
    const QByteArray nonce = hex("070000004041424344454647");
    const QByteArray aad = hex("50515253c0c1c2c3c4c5c6c7");
    const QByteArray plain =
        "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen "
        "would be it.";
    const QByteArray expected =
        hex("d31a8d34648e60db7b86afbc53ef7ec2a4aded51296e08fea9e2b5a736ee62d6"
            "3dbea45e8ca9671282fafb69da92728b1a71de0a9e060b2905d6a5b67ecd3b36"
            "92ddbd7f2d778b8c9803aee328091b58fab324e4fad675945585808b4831d7bc"
            "3ff4def08e4b7a9de576d26586cec64b6116"
            "1ae10b594f09e26a7e902ecbd0600691");
    // The id has no part in this test, as the bare cipher is given just the key's bytes.
    const LanKey lanKey = LanCrypto::keyFromPersistedMaterial(0, key);

    LanAead cipher = LanCrypto::cipherForKnownAnswerTest();
    // The sealed text is the ciphertext with the 16-byte tag behind it: 114 bytes of text become
    // 130.
    EXPECT_EQ(cipher.seal(lanKey.materialBytes(), nonce, aad, plain).toHex(), expected.toHex());
    EXPECT_EQ(cipher.open(lanKey.materialBytes(), nonce, aad, expected), std::optional<QByteArray>(plain));

    QByteArray flipped = expected;
    // Byte 40 lies in the ciphertext, well before the tag, so the tag has to cover the text for
    // this to fail.
    flipped[40] = char(flipped[40] ^ 1);
    EXPECT_FALSE(cipher.open(lanKey.materialBytes(), nonce, aad, flipped).has_value());
    // The associated data differs in its last byte alone, c7 to c8. It is not sent with the text
    // but must still match.
    EXPECT_FALSE(cipher.open(lanKey.materialBytes(), nonce, hex("50515253c0c1c2c3c4c5c6c8"), expected).has_value());
    // Fifteen bytes are less than a tag, so there is nothing to split off. The result must be
    // empty, not a read past the start.
    EXPECT_FALSE(cipher.open(lanKey.materialBytes(), nonce, aad, expected.left(15)).has_value());
}

TEST(LanCryptoKnownAnswer, HkdfSha256MatchesRfc5869) {
    struct Case {
        const char* name;
        QByteArray ikm, salt, info;
        int length;
        const char* okm;
    };
    // The lengths make the expansion run over more than one 32-byte block: 42 bytes need two and
    // 82 need three, the last one cut short.
    const Case cases[] = {
        {"A.1", QByteArray(22, 0x0b), range(0x00, 0x0c), range(0xf0, 0xf9), 42,
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {"A.2", range(0x00, 0x4f), range(0x60, 0xaf), range(0xb0, 0xff), 82,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09"
         "da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function takes info before salt, while the table lists salt first. Both are byte
        // arrays, so swapping them would compile.
        EXPECT_EQ(LanCrypto::hkdfSha256(c.ikm, c.info, c.salt, c.length).toHex(), QByteArray(c.okm));
        // The default length is the 32 bytes of a key: the first block of the same output.
        EXPECT_EQ(LanCrypto::hkdfSha256(c.ikm, c.info, c.salt).toHex(), QByteArray(c.okm).left(64));
    }
}

TEST(LanCryptoKeys, HkdfRefusesAnEmptySalt) {
    try {
        // The salt is the third argument, after the info.
        LanCrypto::hkdfSha256("ikm", "info", {});
        FAIL() << "no error";
    } catch (const LanArgumentError& e) {
        EXPECT_EQ(e.name(), "salt");
        EXPECT_EQ(e.message(), "must not be empty");
    }
}

TEST(LanCryptoKeys, DerivesKeyOneFromPasswordAndAccountSalt) {
    const LanKey key = LanCrypto::deriveLanKey("acc-uid-1", "correct horse");
    EXPECT_EQ(key.keyId(), 1);
    // The password is the key input, the account id is the salt and the fixed text is the info.
    // All three, in these places, have to stay the same or devices would derive different keys
    // from the same password.
    EXPECT_EQ(key.material(), LanCrypto::hkdfSha256("correct horse", "corvane-lan-key-1", "acc-uid-1"));
    EXPECT_EQ(LanCrypto::lanKeyInfo().size(), 17);
    // Same inputs on another device give the same key; another account or password does not.
    EXPECT_EQ(LanCrypto::deriveLanKey("acc-uid-1", "correct horse"), key);
    EXPECT_NE(LanCrypto::deriveLanKey("acc-uid-2", "correct horse").material(), key.material());
    // A capital letter is enough to give another key: the password is used as typed, without
    // folding case.
    EXPECT_NE(LanCrypto::deriveLanKey("acc-uid-1", "Correct horse").material(), key.material());
    // Non-ASCII passwords go in as UTF-8.
    EXPECT_EQ(LanCrypto::deriveLanKey("acc", QStringLiteral("pässwörd")).material(),
              LanCrypto::hkdfSha256(QStringLiteral("pässwörd").toUtf8(), "corvane-lan-key-1", "acc"));
}

TEST(LanCryptoKeys, DerivationRefusesEmptyPasswordFirstThenEmptySalt) {
    struct Case {
        QString salt, password, name;
    };
    // In the first row both are empty and the password is the one named, which fixes the order.
    // The salt is reported as accountSalt here, not under the shorter name the HKDF function uses.
    const Case cases[] = {{"", "", "password"}, {"salt", "", "password"}, {"", "pw", "accountSalt"}};
    for (const Case& c : cases) {
        try {
            LanCrypto::deriveLanKey(c.salt, c.password);
            ADD_FAILURE() << "no error for " << c.name.toStdString();
        } catch (const LanArgumentError& e) {
            EXPECT_EQ(e.name(), c.name);
            EXPECT_EQ(e.message(), "must not be empty");
        }
    }
}

TEST(LanCryptoKeys, PersistedMaterialChecksLengthBeforeId) {
    struct Case {
        qint64 id;
        int length;
        const char* name;
        qint64 value;
    };
    // The row with id 300 and 33 bytes breaks both rules and must name the material. The error
    // carries the offending number: the length for material, the id itself for keyId.
    const Case cases[] = {
        {1, 31, "material", 31}, {300, 33, "material", 33}, {256, 32, "keyId", 256}, {-1, 32, "keyId", -1}};
    for (const Case& c : cases) {
        try {
            LanCrypto::keyFromPersistedMaterial(c.id, QByteArray(c.length, 'k'));
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const LanArgumentError& e) {
            EXPECT_EQ(e.name(), c.name);
            EXPECT_EQ(e.invalidValue(), c.value);
        }
    }
    // 255 is the highest id, since the frame header has one byte for it. The ids are passed as
    // wide integers so that 256 is refused instead of wrapping to 0.
    const LanKey edge = LanCrypto::keyFromPersistedMaterial(255, QByteArray(32, 'z'));
    EXPECT_EQ(edge.keyId(), 255);
    EXPECT_EQ(LanCrypto::exportKeyMaterialForPersistence(edge), QByteArray(32, 'z'));
}

TEST(LanCryptoSealing, RoundTripsAndLaysOutTheHeader) {
    const LanKey key = keyWith(7, 'k');
    // The cases are an empty text, a small one and one that makes the frame exactly 65536 bytes.
    for (const QByteArray& plain : {QByteArray(), QByteArray("{\"c\":1}"), QByteArray(65536 - 34, 'x')}) {
        const QByteArray frame = LanCrypto::seal(challengeA, key, plain);
        // The fixed cost of 34 bytes is 4 of magic, 1 of version, 1 of key id, 12 of nonce and a
        // 16-byte tag at the end.
        ASSERT_EQ(frame.size(), 34 + plain.size());
        EXPECT_EQ(frame.left(4), "CVLN");
        EXPECT_EQ(frame[4], char(1));
        EXPECT_EQ(frame[5], char(7));
        const auto result = LanCrypto::open(challengeA, frame, ringLookup(LanKeyRing({key})));
        ASSERT_TRUE(result.ok());
        EXPECT_FALSE(result.failure.has_value());
        EXPECT_EQ(*result.plaintext, plain);
    }
}

TEST(LanCryptoSealing, EveryFrameHasAFreshNonce) {
    const LanKey key = keyWith(1, 'k');
    const QByteArray a = LanCrypto::seal(challengeA, key, "same");
    const QByteArray b = LanCrypto::seal(challengeA, key, "same");
    // Bytes 6 to 17 hold the nonce. With this cipher, two frames under one key and one nonce would
    // reveal how their texts differ and undermine the tag, so identical input must still give
    // different frames.
    EXPECT_NE(a.mid(6, 12), b.mid(6, 12));
    EXPECT_NE(a, b);
}

TEST(LanCryptoSealing, ChallengeMustBeSixteenBytes) {
    const LanKey key = keyWith(1, 'k');
    // Tries an empty challenge and both neighbours of 16; the error reports the length that was
    // given.
    for (int length : {0, 15, 17}) {
        try {
            LanCrypto::seal(QByteArray(length, 'c'), key, "x");
            ADD_FAILURE() << "seal accepted " << length;
        } catch (const LanArgumentError& e) {
            EXPECT_EQ(e.name(), "challenge");
            EXPECT_EQ(e.message(), "must be 16 bytes");
            EXPECT_EQ(e.invalidValue(), length);
        }
        // Opening checks the challenge before anything else, even for an empty frame.
        EXPECT_THROW(LanCrypto::open(QByteArray(length, 'c'), {}, {}), LanArgumentError);
    }
}

// The order is length, magic, version, key id, tag. Several rows break two rules at once, and the
// failure they expect shows which check comes first.
TEST(LanCryptoOpening, RefusesInTheOrderOfItsChecks) {
    const LanKey key7 = keyWith(7, 'k');
    const LanKeyRing ring({key7});
    const QByteArray good = LanCrypto::seal(challengeA, key7, "hello");
    // Works on a copy, so the good frame stays intact for the rows that use it unchanged.
    auto with = [&](int at, char value) {
        QByteArray f = good;
        f[at] = value;
        return f;
    };
    // One byte under the 34-byte minimum and with a wrong first letter, so the length must be
    // judged before the magic.
    QByteArray badAll = good.left(33);
    badAll[0] = 'X';
    struct Case {
        const char* name;
        QByteArray frame;
        QByteArray challenge;
        LanKeyRing ring;
        LanOpenFailure failure;
    };
    const Case cases[] = {
        {"empty", {}, challengeA, ring, LanOpenFailure::tooShort},
        {"33 bytes with a wrong magic", badAll, challengeA, ring, LanOpenFailure::tooShort},
        {"bad magic", with(3, 'M'), challengeA, ring, LanOpenFailure::badMagic},
        {"bad magic and version", with(0, 'x').replace(4, 1, "\x02"), challengeA, ring, LanOpenFailure::badMagic},
        {"version 2", with(4, 2), challengeA, ring, LanOpenFailure::unknownWireVersion},
        {"version 0 with unknown key", with(4, 0).replace(5, 1, "\x09"), challengeA, ring,
         LanOpenFailure::unknownWireVersion},
        {"key unknown though the tag verifies", good, challengeA, LanKeyRing(), LanOpenFailure::unknownKeyId},
        {"key id 8", with(5, 8), challengeA, ring, LanOpenFailure::unknownKeyId},
        {"other connection", good, challengeB, ring, LanOpenFailure::authenticationFailed},
        {"same id, other material", good, challengeA, LanKeyRing({keyWith(7, 'j')}),
         LanOpenFailure::authenticationFailed},
        {"34 bytes of junk after the header", good.left(18) + QByteArray(16, 0), challengeA, ring,
         LanOpenFailure::authenticationFailed},
    };
    // A refused frame must carry a reason and no plaintext, so a caller cannot pick up text that
    // failed its checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = LanCrypto::open(c.challenge, c.frame, ringLookup(c.ring));
        EXPECT_FALSE(result.plaintext.has_value());
        ASSERT_TRUE(result.failure.has_value());
        EXPECT_EQ(*result.failure, c.failure);
    }
}

TEST(LanCryptoOpening, AnyFlippedBitFailsAuthentication) {
    const LanKey key = keyWith(3, 'q');
    const QByteArray good = LanCrypto::seal(challengeA, key, "a page");
    const LanKeyRing ring({key});
    // Every bit of the nonce, ciphertext and tag; the first 6 header bytes are checked before the tag.
    for (qsizetype byte = 6; byte < good.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray f = good;
            f[byte] = char(f[byte] ^ (1 << bit));
            const auto result = LanCrypto::open(challengeA, f, ringLookup(ring));
            ASSERT_EQ(result.failure, std::optional(LanOpenFailure::authenticationFailed)) << byte << ":" << bit;
        }
    }
    // A frame bound to another key id fails even when that id holds the same material.
    QByteArray rebound = good;
    // The id changes from 3 to 4 and the lookup finds a key with the same bytes. The frame fails
    // all the same, so the id in the header is part of what the tag protects.
    rebound[5] = 4;
    EXPECT_EQ(LanCrypto::open(challengeA, rebound, ringLookup(LanKeyRing({key, keyWith(4, 'q')}))).failure,
              std::optional(LanOpenFailure::authenticationFailed));
}

TEST(LanCryptoOpening, AThrowingLookupReadsAsUnknownKey) {
    const QByteArray frame = LanCrypto::seal(challengeA, keyWith(1, 'k'), "x");
    // Throws an int and not an exception class, so a handler for standard exceptions alone would
    // let it through. The connection can then treat a failed lookup like any other unknown key.
    const auto result = LanCrypto::open(challengeA, frame, [](int) -> std::optional<LanKey> { throw 1; });
    EXPECT_EQ(result.failure, std::optional(LanOpenFailure::unknownKeyId));
    EXPECT_EQ(LanCrypto::open(challengeA, frame, {}).failure, std::optional(LanOpenFailure::unknownKeyId));
}

// These texts end up in log lines, such as the connection's dropped-frame line for an unknown key,
// so renaming an enumerator must not change them.
TEST(LanCryptoOpening, FailuresHaveTheirEnumerationText) {
    EXPECT_EQ(toText(LanOpenFailure::tooShort), "LanOpenFailure.tooShort");
    EXPECT_EQ(toText(LanOpenFailure::badMagic), "LanOpenFailure.badMagic");
    EXPECT_EQ(toText(LanOpenFailure::unknownWireVersion), "LanOpenFailure.unknownWireVersion");
    EXPECT_EQ(toText(LanOpenFailure::unknownKeyId), "LanOpenFailure.unknownKeyId");
    EXPECT_EQ(toText(LanOpenFailure::authenticationFailed), "LanOpenFailure.authenticationFailed");
}
