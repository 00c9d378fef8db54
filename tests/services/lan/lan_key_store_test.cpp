/*
 * Checks how the key store reads, writes, moves and clears LAN keys across three places: the
 * keyring, the preferences and the ring shared in memory. The keyring holds a ring item with all
 * keys and a mirror record of key 1, and the preferences may still hold an old copy of either.
 * Most tests seed these places directly, run one store call to its end through `awaitTask`, and
 * compare the raw items with the shared ring. Storage comes before publishing, so a failed write
 * must leave the shared ring as it was. One test uses a keyring that answers late, to let several
 * calls overlap.
 */
#include "services/lan/lan_key_store.h"
#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/lan/lan_argument_error.h"
#include "services/lan/lan_crypto.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QCoroTimer>

using corvane::platform::MemoryCredentialStore;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::LanArgumentError;
using corvane::services::LanCrypto;
using corvane::services::LanKeyPresence;
using corvane::services::LanKeyRing;
using corvane::services::LanKeyStorageError;
using corvane::services::LanKeyStore;
using corvane::services::LanSharedRing;

namespace {

// waitFor never returns for a task that ends in an exception: catch it inside.
struct Caught {
    // Null when the task ended normally, which `failsWith` reads as "did not fail".
    std::exception_ptr error;
};

// Turns an exception into an ordinary result. `std::current_exception` keeps the exception object
// alive after the handler has ended, so it can be thrown again outside the coroutine.
QCoro::Task<Caught> caught(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Caught{std::current_exception()};
    }
    co_return Caught{};
}

// True just when the task failed with E or a type derived from it. Both a normal end and another
// exception give false, so a test cannot pass on the wrong kind of failure.
template <typename E>
bool failsWith(QCoro::Task<void> task) {
    const std::exception_ptr error = corvane::testing::awaitTask(caught(std::move(task))).error;
    if (!error) return false;
    // Throwing the stored exception again lets the catch clauses test its type, since an
    // `exception_ptr` does not reveal it.
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Key material as the stored JSON carries it: `length` copies of `fill` in Base64. The default of
// 32 bytes is the length the store accepts; 31 is used below for a member that must be skipped.
QString b64(char fill, int length = 32) { return QString::fromLatin1(QByteArray(length, fill).toBase64()); }

// Answers every operation on a later turn of the event loop, as the keyring does.
class DeferredCredentialStore : public corvane::platform::CredentialStore {
public:
    // Holds the actual items; the delay sits in front of it, so an operation takes effect after
    // the wait and not when it is called.
    MemoryCredentialStore inner;
    // The name is taken by value because the coroutine uses it after the sleep, when the caller's
    // argument may be gone.
    QCoro::Task<corvane::platform::CredentialRead> read(QString name) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return co_await inner.read(name);
    }
    QCoro::Task<bool> write(QString name, QString value) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return co_await inner.write(name, value);
    }
    QCoro::Task<bool> remove(QString name) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return co_await inner.remove(name);
    }
};

// Each call to `store` builds a fresh LanKeyStore over the same three members. What one call
// leaves for the next therefore has to be in the keyring, the preferences or the shared ring, not
// in the store object.
class LanKeyStoreTest : public ::testing::Test {
protected:
    MemoryCredentialStore credentials;
    MemoryPreferenceStore preferences;
    LanSharedRing shared;

    // Without an account the store takes whatever ring is stored, which the account test at the
    // end relies on. The temporary lives until the end of the full expression, so it outlasts an
    // `awaitTask` wrapped around its call.
    LanKeyStore store(const QString& account = {}) { return LanKeyStore(credentials, &preferences, shared, account); }
    LanKeyRing read(const QString& account = {}) { return corvane::testing::awaitTask(store(account).readRing()); }
    // Reads the item itself, past the store, so a test sees the exact text that was written.
    QString v2() const { return credentials.value("lan_keys_v2"); }
    QString v1() const { return credentials.value("lan_key_v1"); }
};

}  // namespace

// The ring keeps the stored order 1, 5, while sending starts with the higher id: 5, then 1.
// Reading also publishes the result to the shared ring.
TEST_F(LanKeyStoreTest, ReadsRingOrderIssuedKeysAndSendOrder) {
    credentials.put("lan_keys_v2", QStringLiteral(R"({"keys":{"1":"%1","5":"%2"}})").arg(b64('a'), b64('b')));
    const LanKeyRing ring = read();
    EXPECT_EQ(ring.keyIds(), QList<int>({1, 5}));
    EXPECT_TRUE(ring.hasIssuedKey());
    ASSERT_EQ(ring.sendKeys().size(), 2);
    EXPECT_EQ(ring.sendKeys()[0].keyId(), 5);
    EXPECT_EQ(ring.sendKeys()[1].keyId(), 1);
    EXPECT_EQ(ring.keyFor(5)->material(), QByteArray(32, 'b'));
    EXPECT_TRUE(store().shared().isSameAs(ring));
    // The mirror of key 1 was missing: the read restored it.
    EXPECT_EQ(LanKeyStore::parseLegacyText(v1())->second, QByteArray(32, 'a'));
}

TEST_F(LanKeyStoreTest, ReadingRulesSkipBadMembers) {
    struct Case {
        const char* name;
        QString text;
        QList<int> ids;
    };
    // In the third case key 1 is read, the bad text at 7 stops the reading, and the valid 9 behind
    // it is lost, leaving {1}. A wrong length is milder: the 31-byte key 2 is skipped and key 3
    // after it still counts.
    const Case cases[] = {
        {"id outside one byte stays out of the ring",
         QStringLiteral(R"({"keys":{"300":"%1","2":"%2"}})").arg(b64('a'), b64('b')),
         {2}},
        {"31 bytes are skipped", QStringLiteral(R"({"keys":{"2":"%1","3":"%2"}})").arg(b64('a', 31), b64('b')), {3}},
        {"text that is not Base64 ends the reading",
         QStringLiteral(R"({"keys":{"1":"%1","7":"not base64!","9":"%2"}})").arg(b64('a'), b64('b')),
         {1}},
        {"names that are not integers",
         QStringLiteral(R"({"keys":{"x":"%1"," 4":"%1","4":"%2"}})").arg(b64('a'), b64('b')),
         {4}},
        {"values that are not strings", QStringLiteral(R"({"keys":{"2":5,"3":null,"4":"%1"}})").arg(b64('b')), {4}},
        {"not JSON", QStringLiteral("{keys"), {}},
        {"keys not an object", QStringLiteral(R"({"keys":[1,2]})"), {}},
        {"empty object", QStringLiteral("{}"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        credentials.put("lan_keys_v2", c.text);
        // Replaces the mirror that a previous case may have left. The case that yields key 1 makes
        // the read restore a mirror, and that record could otherwise bring key 1 into the next
        // case.
        credentials.put("lan_key_v1", "");
        EXPECT_EQ(read().keyIds(), c.ids);
    }
}

// Id 300 cannot be used in a ring, yet rewriting the item must not lose it. After key 4 is added
// the stored text holds 300 and 4, while the shared ring holds just 4.
TEST_F(LanKeyStoreTest, AnOutOfRangeMemberStaysStored) {
    credentials.put("lan_keys_v2", QStringLiteral(R"({"keys":{"300":"%1"}})").arg(b64('a')));
    corvane::testing::awaitTask(store().putIssued(4, QByteArray(32, 'd')));
    const auto stored = LanKeyStore::parseRingText(v2());
    ASSERT_EQ(stored.keys.size(), 2);
    EXPECT_EQ(stored.keys[0].first, 300);
    EXPECT_EQ(stored.keys[1].first, 4);
    EXPECT_EQ(store().shared().keyIds(), QList<int>({4}));
}

TEST_F(LanKeyStoreTest, LegacyRecordAloneIsMovedIntoTheRingOnce) {
    credentials.put("lan_key_v1", QStringLiteral(R"({"keyId":1,"k":"%1"})").arg(b64('a')));
    EXPECT_EQ(read().keyIds(), QList<int>({1}));
    EXPECT_EQ(LanKeyStore::parseRingText(v2()).keys.size(), 1);
    EXPECT_TRUE(credentials.contains("lan_key_v1"));
    // Taken after the first read, which wrote the ring item. The second read finds key 1 in both
    // places and must leave the count unchanged.
    const int writes = credentials.writeCount();
    EXPECT_EQ(read().keyIds(), QList<int>({1}));
    EXPECT_EQ(credentials.writeCount(), writes) << "a second read changes nothing";
}

// The ring wins over a mirror with other bytes for the same id. The differing mirror is left alone
// by a read, and the seeding through `put` does not count as a write.
TEST_F(LanKeyStoreTest, LegacyRecordForAnIdAlreadyHeldWritesNothing) {
    credentials.put("lan_keys_v2", QStringLiteral(R"({"keys":{"1":"%1"}})").arg(b64('a')));
    credentials.put("lan_key_v1", QStringLiteral(R"({"keyId":1,"k":"%1"})").arg(b64('z')));
    const LanKeyRing ring = read();
    EXPECT_EQ(ring.keyFor(1)->material(), QByteArray(32, 'a'));
    EXPECT_EQ(credentials.writeCount(), 0);
}

TEST_F(LanKeyStoreTest, MovesAnOldCopyOutOfThePreferences) {
    const QString ring = QStringLiteral(R"({"keys":{"1":"%1","3":"%2"}})").arg(b64('a'), b64('c'));
    ASSERT_TRUE(preferences.writeText("lan_keys_v2", ring).ok());
    // Must be asked before the first `read`, which moves the copy and removes it from the
    // preferences.
    EXPECT_EQ(corvane::testing::awaitTask(store().hasKey()), LanKeyPresence::present)
        << "not moved yet, the preferences count";
    EXPECT_EQ(read().keyIds(), QList<int>({1, 3}));
    // The text arrives in the keyring unchanged, not rebuilt from the parsed keys.
    EXPECT_EQ(v2(), ring);
    EXPECT_FALSE(preferences.contains("lan_keys_v2").value());
    EXPECT_TRUE(LanKeyStore::parseLegacyText(v1()).has_value());
}

// The copy in the preferences may be removed just after the keyring has taken it. With the write
// refused the read answers an empty ring, the old text stays, and a later read completes the move.
TEST_F(LanKeyStoreTest, AFailedMoveKeepsThePreferencesCopy) {
    const QString ring = QStringLiteral(R"({"keys":{"1":"%1"}})").arg(b64('a'));
    ASSERT_TRUE(preferences.writeText("lan_keys_v2", ring).ok());
    credentials.setFailWrites(true);
    EXPECT_TRUE(read().isEmpty());
    EXPECT_EQ(preferences.readText("lan_keys_v2").value(), std::optional(ring));
    credentials.setFailWrites(false);
    EXPECT_EQ(read().keyIds(), QList<int>({1}));
    EXPECT_FALSE(preferences.contains("lan_keys_v2").value());
}

// An unreadable keyring says nothing about which keys exist, so the empty answer is not published.
// Publishing it would take key 1 out of use on a passing failure.
TEST_F(LanKeyStoreTest, ReadFailureAnswersEmptyAndKeepsTheSharedRing) {
    corvane::testing::awaitTask(store().put(QByteArray(32, 'a')));
    ASSERT_EQ(store().shared().keyIds(), QList<int>({1}));
    credentials.setFailReads(true);
    EXPECT_TRUE(read().isEmpty());
    EXPECT_EQ(store().shared().keyIds(), QList<int>({1}));
}

TEST_F(LanKeyStoreTest, HasKeyTellsAbsentFromUnreadable) {
    EXPECT_EQ(corvane::testing::awaitTask(store().hasKey()), LanKeyPresence::absent);
    // An item that is there but yields no keys: hasKey looks for the item, while readRing parses
    // it.
    credentials.put("lan_keys_v2", "{}");
    EXPECT_EQ(corvane::testing::awaitTask(store().hasKey()), LanKeyPresence::present) << "content is not checked";
    EXPECT_TRUE(read().isEmpty());
    credentials.setFailReads(true);
    EXPECT_EQ(corvane::testing::awaitTask(store().hasKey()), LanKeyPresence::unreadable);
}

TEST_F(LanKeyStoreTest, PutIssuedAddsOrReplacesAndPublishes) {
    corvane::testing::awaitTask(store().put(QByteArray(32, 'a')));
    corvane::testing::awaitTask(store().putIssued(4, QByteArray(32, 'd')));
    EXPECT_EQ(store().shared().keyIds(), QList<int>({1, 4}));
    // The same id again replaces the material in place; the order stays 1, 4 and no second member
    // appears.
    corvane::testing::awaitTask(store().putIssued(4, QByteArray(32, 'e')));
    EXPECT_EQ(store().shared().keyFor(4)->material(), QByteArray(32, 'e'));
    EXPECT_EQ(read().keyIds(), QList<int>({1, 4}));
    // Pins the stored form to the character. With no account given, no account member is written.
    EXPECT_EQ(v2(), QStringLiteral(R"({"keys":{"1":"%1","4":"%2"}})").arg(b64('a'), b64('e')));
    EXPECT_EQ(v1(), QStringLiteral(R"({"keyId":1,"k":"%1"})").arg(b64('a')));
}

// 256 is the first id that does not fit one byte. Both errors have to arrive through the task,
// because `failsWith` looks there, and the write count shows that they came before any storing.
TEST_F(LanKeyStoreTest, PutIssuedRefusesBadArgumentsBeforeStoring) {
    EXPECT_TRUE(failsWith<LanArgumentError>(store().putIssued(3, QByteArray(31, 'a'))));
    EXPECT_TRUE(failsWith<LanArgumentError>(store().putIssued(256, QByteArray(32, 'a'))));
    EXPECT_EQ(credentials.writeCount(), 0);
}

// Unlike a failed read, a failed write reaches the caller as an exception. The shared ring stays
// empty because publishing follows the write.
TEST_F(LanKeyStoreTest, PutIssuedLetsStorageFailuresThrough) {
    credentials.setFailWrites(true);
    EXPECT_TRUE(failsWith<LanKeyStorageError>(store().putIssued(2, QByteArray(32, 'a'))));
    EXPECT_TRUE(store().shared().isEmpty());
}

// The mirror stands for key 1. A write that leaves the ring as {3, 5} has nothing to mirror, so
// the old record must go.
TEST_F(LanKeyStoreTest, RingWithoutKeyOneDropsTheMirror) {
    credentials.put("lan_keys_v2", QStringLiteral(R"({"keys":{"3":"%1"}})").arg(b64('c')));
    credentials.put("lan_key_v1", QStringLiteral(R"({"keyId":3,"k":"%1"})").arg(b64('c')));
    corvane::testing::awaitTask(store().putIssued(5, QByteArray(32, 'e')));
    EXPECT_FALSE(credentials.contains("lan_key_v1"));
    EXPECT_EQ(store().shared().keyIds(), QList<int>({3, 5}));
}

TEST(LanKeyStoreQueue, OverlappingWritesKeepEveryKey) {
    DeferredCredentialStore credentials;
    LanSharedRing shared;
    const LanKeyStore store(credentials, nullptr, shared, QStringLiteral("acct"));
    // All three start before any of them has read the stored ring.
    auto a = store.putIssued(2, QByteArray(32, 'b'));
    auto b = store.putIssued(3, QByteArray(32, 'c'));
    auto c = store.put(QByteArray(32, 'a'));
    // Called on a copy that is destroyed at the end of this statement, while its task is still
    // waiting. The copy has to queue behind the calls made on the original, and its task must not
    // need the copy afterwards.
    auto cleared = LanKeyStore(store).clear();
    auto d = store.putIssued(9, QByteArray(32, 'd'));
    corvane::testing::awaitTask(std::move(a));
    corvane::testing::awaitTask(std::move(b));
    corvane::testing::awaitTask(std::move(c));
    // The order 2, 3, 1 is the order of the calls: each one read what the one before had written.
    // Without a queue all three would start from an empty ring and the last write would win. This
    // is checked before `cleared` is awaited, since the clear empties the ring.
    EXPECT_EQ(shared.ring().keyIds(), QList<int>({2, 3, 1}));
    corvane::testing::awaitTask(std::move(cleared));
    corvane::testing::awaitTask(std::move(d));
    // Key 9 was queued behind the clear, so it alone is left.
    EXPECT_EQ(corvane::testing::awaitTask(store.readRing()).keyIds(), QList<int>({9}));
    EXPECT_EQ(shared.ring().keyIds(), QList<int>({9}));
}

// Failure is reported as false here, not as an exception: for the refused arguments, where nothing
// is written, and for a write that the keyring refuses.
TEST_F(LanKeyStoreTest, DeriveAndPutStoresKeyOne) {
    EXPECT_FALSE(corvane::testing::awaitTask(store().deriveAndPut("", "pw")));
    EXPECT_FALSE(corvane::testing::awaitTask(store().deriveAndPut("uid", "")));
    EXPECT_EQ(credentials.writeCount(), 0);
    EXPECT_TRUE(corvane::testing::awaitTask(store().deriveAndPut("uid", "pw")));
    // Derived again from the same inputs, so the stored key is compared with the derivation itself
    // and not with a copied value.
    EXPECT_EQ(store().shared().keyFor(1), LanCrypto::deriveLanKey("uid", "pw"));
    credentials.setFailWrites(true);
    EXPECT_FALSE(corvane::testing::awaitTask(store().deriveAndPut("uid", "other")));
}

TEST_F(LanKeyStoreTest, ClearRemovesEverythingEvenWhenPartsFail) {
    corvane::testing::awaitTask(store().put(QByteArray(32, 'a')));
    // An old copy that was not moved yet must be cleared too, or a later read would bring it back
    // into the keyring.
    ASSERT_TRUE(preferences.writeText("lan_key_v1", "old").ok());
    corvane::testing::awaitTask(store().clear());
    EXPECT_FALSE(credentials.contains("lan_keys_v2"));
    EXPECT_FALSE(credentials.contains("lan_key_v1"));
    EXPECT_FALSE(preferences.contains("lan_key_v1").value());
    EXPECT_TRUE(store().shared().isEmpty());

    corvane::testing::awaitTask(store().put(QByteArray(32, 'a')));
    credentials.setFailWrites(true);
    corvane::testing::awaitTask(store().clear());
    EXPECT_TRUE(store().shared().isEmpty()) << "the ring in force is emptied regardless";
}

// The stored ring carries the account that wrote it. Another account neither sees nor reports it,
// and its first write starts a new ring in place of adding to the old one.
TEST_F(LanKeyStoreTest, AnotherAccountsRingIsIgnoredAndReplaced) {
    corvane::testing::awaitTask(store("acct-a").putIssued(1, QByteArray(32, 'a')));
    corvane::testing::awaitTask(store("acct-a").putIssued(6, QByteArray(32, 'f')));
    // Clearing at sign-out failed: the keys are still stored.
    credentials.setFailWrites(true);
    corvane::testing::awaitTask(store("acct-a").clear());
    credentials.setFailWrites(false);

    EXPECT_EQ(corvane::testing::awaitTask(store("acct-b").hasKey()), LanKeyPresence::absent);
    EXPECT_TRUE(read("acct-b").isEmpty());
    EXPECT_EQ(read("acct-a").keyIds(), QList<int>({1, 6})) << "still the own account's ring";
    EXPECT_EQ(read().keyIds(), QList<int>({1, 6})) << "an unknown account takes what is stored";

    corvane::testing::awaitTask(store("acct-b").putIssued(1, QByteArray(32, 'b')));
    // Id 6 of acct-a is gone as well. A merge would have given {1, 6} and put the other account's
    // key into use.
    EXPECT_EQ(store().shared().keyIds(), QList<int>({1}));
    const auto stored = LanKeyStore::parseRingText(v2());
    EXPECT_EQ(stored.accountId, "acct-b");
    ASSERT_EQ(stored.keys.size(), 1);
    EXPECT_EQ(stored.keys[0].second, QByteArray(32, 'b'));
}
