// The shared ring or the preferences taken (a quit) while a key store's keyring call is
// out: the operation ends with its reason in the log, touches neither again (the
// sanitizers of the test build catch a read of the freed object) and loses nothing the
// keyring held.

#include "lan_test_support.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/lan/lan_key_store.h"
#include "support/await_task.h"
#include "support/held_credential_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <algorithm>
#include <memory>

using corvane::platform::MemoryPreferenceStore;
using corvane::services::LanKeyPresence;
using corvane::services::LanKeyRing;
using corvane::services::LanKeyStorageError;
using corvane::services::LanKeyStore;
using corvane::services::LanSharedRing;
using corvane::testing::HeldCredentialStore;
using corvane::testing::LanLog;
using Held = corvane::testing::HeldCredentialStore::Op;

namespace {

const QString kRing = QString::fromLatin1(LanKeyStore::kRingItem);
const QString kMirror = QString::fromLatin1(LanKeyStore::kLegacyItem);

// The call that is in flight when an object goes; `run` turns each value into one call on the
// store.
enum class Operation { readRing, hasKey, putIssued, clear };
enum class Gone { ring, preferences };
// One result type for four calls that answer differently, so a single table can hold the
// expectation: readRing gives `ring` or `emptyRing`, hasKey gives `present`, `absent` or
// `unreadable`, and the writing calls give `completed` or `failed`.
enum class Outcome { ring, emptyRing, present, absent, unreadable, completed, failed };

struct GoneCase {
    const char* name;
    Operation op;
    // Together with `heldItem` this picks the exact keyring call at which the operation stops. The
    // same putIssued ends as `failed` when held at the ring write and as `completed` when held at
    // the mirror write.
    Held held;
    QString heldItem;
    Gone gone;
    // The keyring holds the mirror of key 1 at the start (the ring holds keys 1 and 5).
    bool mirror;
    Outcome outcome;
    // What the keyring holds at the end.
    QList<int> ringAfter;
    bool mirrorAfter;
};

// The store is taken by value because the coroutine frame then owns it. The test passes a
// temporary, which a reference parameter would outlive at the first suspension.
QCoro::Task<Outcome> run(LanKeyStore store, Operation op) {
    switch (op) {
        case Operation::readRing: {
            const LanKeyRing ring = co_await store.readRing();
            co_return ring.isEmpty() ? Outcome::emptyRing : Outcome::ring;
        }
        case Operation::hasKey: {
            const LanKeyPresence presence = co_await store.hasKey();
            co_return presence == LanKeyPresence::present ? Outcome::present
            : presence == LanKeyPresence::absent          ? Outcome::absent
                                                          : Outcome::unreadable;
        }
        // Id 7 is not in the starting ring, so a write that got through shows as {1, 5, 7} and one
        // that did not as {1, 5}. A storage error becomes `failed` here; other exceptions pass on
        // to the awaiting caller.
        case Operation::putIssued: try { co_await store.putIssued(7, QByteArray(32, 'g'));
            } catch (const LanKeyStorageError&) {
                co_return Outcome::failed;
            }
            co_return Outcome::completed;
        case Operation::clear: co_await store.clear(); co_return Outcome::completed;
    }
    // Reached just for a value outside the enum; without it such a value would run off the end of
    // a coroutine that must return an Outcome.
    co_return Outcome::failed;
}

QList<int> idsIn(const QString& ringText) {
    QList<int> ids;
    for (const auto& [id, material] : LanKeyStore::parseRingText(ringText).keys) ids.append(int(id));
    return ids;
}

class LanKeyStoreGone : public ::testing::TestWithParam<GoneCase> {};

// Seeds the keyring, starts the operation, lets it stop at the held call, destroys one object and
// then releases the call. Everything the operation does after that point runs without the
// destroyed object.
TEST_P(LanKeyStoreGone, TheOperationEndsWithItsReasonAndKeepsWhatWasStored) {
    const GoneCase& c = GetParam();
    HeldCredentialStore credentials;
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    auto ring = std::make_unique<LanSharedRing>();
    // The stored account equals the one the store is built with, so the ring counts as its own.
    // Key 1 has the same bytes here and in the mirror.
    LanKeyStore::Stored stored{{{1, QByteArray(32, 'a')}, {5, QByteArray(32, 'b')}}, QStringLiteral("acct-1")};
    credentials.put(kRing, LanKeyStore::ringText(stored));
    if (c.mirror) credentials.put(kMirror, LanKeyStore::legacyText(QByteArray(32, 'a')));
    // The hold has to be in place before the task starts, or the operation could pass the chosen
    // call unhindered.
    credentials.holdAt(c.held, c.heldItem);
    LanLog log;

    QCoro::Task<Outcome> task = run(LanKeyStore(credentials, prefs.get(), *ring, QStringLiteral("acct-1")), c.op);
    // Proves the call is really out. If the object were destroyed earlier or later, the case would
    // not test the resumption at all.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return credentials.holding(); }));
    // The store was given a plain pointer to the preferences and a reference to the ring, and
    // neither keeps its object alive. The reset must come before `letGo`, so that the operation
    // resumes into a world without it.
    if (c.gone == Gone::ring)
        ring.reset();
    else
        prefs.reset();
    credentials.letGo();

    EXPECT_EQ(corvane::testing::awaitTask(std::move(task)), c.outcome);
    EXPECT_EQ(idsIn(credentials.value(kRing)), c.ringAfter);
    EXPECT_EQ(credentials.contains(kMirror), c.mirrorAfter);
    // The reason names the object that went, so a log line about the other one does not satisfy
    // the check.
    const QString went = c.gone == Gone::ring ? QStringLiteral("the key ring went while it waited")
                                              : QStringLiteral("the preferences went while it waited");
    EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(), [&](const QString& line) {
        return line.startsWith("[LanKey] ") && line.contains(went);
    })) << log.lines().join('\n').toStdString();
}

// The last two flags show where each operation stopped. In clearRingGone the held removal of the
// ring still finishes, so no ids are left, but the mirror stays because its own removal was not
// made. In putPreferencesGone the stop comes at the first read, so the ring is still {1, 5}.
INSTANTIATE_TEST_SUITE_P(
    DuringAKeyringCall, LanKeyStoreGone,
    ::testing::Values(
        GoneCase{"readPreferencesGone",
                 Operation::readRing,
                 Held::read,
                 kRing,
                 Gone::preferences,
                 true,
                 Outcome::emptyRing,
                 {1, 5},
                 true},
        // The mirror would be restored next: nothing is written once the ring went.
        GoneCase{"readRingGone",
                 Operation::readRing,
                 Held::read,
                 kMirror,
                 Gone::ring,
                 false,
                 Outcome::emptyRing,
                 {1, 5},
                 false},
        GoneCase{"checkPreferencesGone",
                 Operation::hasKey,
                 Held::read,
                 kRing,
                 Gone::preferences,
                 false,
                 Outcome::unreadable,
                 {1, 5},
                 false},
        GoneCase{"putPreferencesGone",
                 Operation::putIssued,
                 Held::read,
                 kRing,
                 Gone::preferences,
                 true,
                 Outcome::failed,
                 {1, 5},
                 true},
        // The ring with the new key is stored; the mirror write after it is not made.
        GoneCase{"putRingGoneDuringTheRingWrite",
                 Operation::putIssued,
                 Held::write,
                 kRing,
                 Gone::ring,
                 true,
                 Outcome::failed,
                 {1, 5, 7},
                 true},
        // Its last write: the key is stored, only the publishing is left out.
        GoneCase{"putRingGoneDuringTheMirrorWrite",
                 Operation::putIssued,
                 Held::write,
                 kMirror,
                 Gone::ring,
                 true,
                 Outcome::completed,
                 {1, 5, 7},
                 true},
        GoneCase{
            "clearRingGone", Operation::clear, Held::remove, kRing, Gone::ring, true, Outcome::completed, {}, true},
        GoneCase{"clearPreferencesGone",
                 Operation::clear,
                 Held::remove,
                 kRing,
                 Gone::preferences,
                 true,
                 Outcome::completed,
                 {},
                 true}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
