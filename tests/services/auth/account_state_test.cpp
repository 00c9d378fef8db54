/*
 * Checks what stays and what goes when an account signs in, when the program boots and when the
 * user signs out. A bundle of preferences, credentials, key ring and current profile is handed to
 * the functions under test. On login the remembered account is compared with the arriving one, and
 * a difference clears the old account's data; boot fills in a missing memory for that comparison,
 * and sign-out clears the data and the memory as well. The key lists at the top state the expected
 * outcome for each group of rows. The last suite takes a store away in the middle of a clear.
 */
#include "services/auth/account_state.h"

#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/auth/account_service.h"
#include "services/lan/lan_shared_ring.h"
#include "support/await_task.h"
#include "support/held_credential_store.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>

#include <memory>

using corvane::models::AccountMe;
using corvane::models::Role;
using corvane::platform::MemoryCredentialStore;
using corvane::platform::MemoryPreferenceStore;
using namespace corvane::services;

namespace {

// Rows that belong to one account: gone after a sign-in by another account and after a sign-out,
// untouched when the same account returns.
const QStringList kAccountScoped = {"selected_channels_v1",
                                    "selection_owned_v1",
                                    "channel_names_v1",
                                    "layout_presets_v1",
                                    "button_arrangements_v1",
                                    "layout_cache_v1",
                                    "layout_cache_confirmed_v1",
                                    "emergency_layout_cache_v1",
                                    "emergency_layout_confirmed_v1",
                                    "known_emergency_ids_v1",
                                    "account_me_v1"};
// Cleared on the same occasions as the list above, but kept apart because the last suite uses
// these rows to show that an interrupted clear went no further.
const QStringList kRoomsAndPeople = {"room_states_v1", "room_column_pick_v1", "room_state_list_v1", "presence_v1"};
// The memory of who signed in last. Sign-out removes it, while the clear for another account
// leaves it in place. SetUp does not write these rows; remember() does.
const QStringList kLastAccount = {"last_account_v1", "last_account_uid_v1", "chosen_account_v1"};
// These rows survive both kinds of clear.
const QStringList kKept = {"device_id_v1", "main_view_v1", "jwt_v1"};

class AccountStateTest : public ::testing::Test {
protected:
    // Also called by hand in the table test below, to refill what an earlier case cleared.
    void SetUp() override {
        // The tests look only at whether these rows exist, so any value will do.
        for (const QString& key : kAccountScoped + kRoomsAndPeople + kKept) ASSERT_TRUE(prefs.writeText(key, "x"));
        creds.put("lan_keys_v2", "ring");
        current.set(AccountMe(QStringLiteral("acc-old"), QStringLiteral("a@b"), std::nullopt, Role::member));
    }
    // The id goes into two rows, the last account and the chosen one; the legacy name has a row of
    // its own.
    void remember(const QString& last, const QString& uid) {
        ASSERT_TRUE(prefs.writeText("last_account_v1", last));
        ASSERT_TRUE(prefs.writeText("last_account_uid_v1", uid));
        ASSERT_TRUE(prefs.writeText("chosen_account_v1", uid));
    }
    bool has(const QString& key) { return prefs.contains(key).value(); }
    AccountStateStores stores() { return AccountStateStores{prefs, creds, ring, current}; }

    MemoryPreferenceStore prefs;
    MemoryCredentialStore creds;
    LanSharedRing ring;
    AccountCurrent current;
};

// The legacy names differ here on purpose: when an account id is known on both sides, only the ids
// are compared.
TEST_F(AccountStateTest, SameAccountClearsNothing) {
    remember("legacy-1", "acc-1");
    const auto cleared =
        corvane::testing::awaitTask(reconcileAccountOnLogin(stores(), "legacy-other", QStringLiteral("acc-1")));
    ASSERT_TRUE(cleared.ok());
    EXPECT_FALSE(cleared.value());
    for (const QString& key : kAccountScoped + kRoomsAndPeople) EXPECT_TRUE(has(key)) << key.toStdString();
    EXPECT_TRUE(current.current());
}

// The reverse of the test above: equal legacy names do not help when the ids differ, acc-1 against
// acc-2.
TEST_F(AccountStateTest, AnotherAccountClearsEveryAccountRow) {
    remember("legacy-1", "acc-1");
    const auto cleared =
        corvane::testing::awaitTask(reconcileAccountOnLogin(stores(), "legacy-1", QStringLiteral("acc-2")));
    ASSERT_TRUE(cleared.ok());
    EXPECT_TRUE(cleared.value());
    for (const QString& key : kAccountScoped + kRoomsAndPeople) EXPECT_FALSE(has(key)) << key.toStdString();
    // The last-account rows are still there after this clear, unlike after a sign-out.
    for (const QString& key : kKept + kLastAccount) EXPECT_TRUE(has(key)) << key.toStdString();
    EXPECT_FALSE(creds.contains("lan_keys_v2"));
    EXPECT_FALSE(current.current());
}

// Legacy names are compared when either side has no account id.
TEST_F(AccountStateTest, LegacyAccountComparedOnlyWithoutAnAccountId) {
    struct Case {
        const char* name;
        QString storedLast;
        QString storedUid;
        QString legacy;
        std::optional<QString> uid;
        bool clears;
    };
    // In the fifth row an id arrives but none is stored, so the names are compared and differ.
    // "Legacy-1" against "legacy-1" clears, so case counts. With nothing stored, or nothing
    // arriving, there is nothing to compare and nothing is cleared.
    const Case cases[] = {
        {"legacy differs", "legacy-1", "", "legacy-2", std::nullopt, true},
        {"legacy same", "legacy-1", "", "legacy-1", std::nullopt, false},
        {"legacy case differs", "Legacy-1", "", "legacy-1", std::nullopt, true},
        {"nothing stored", "", "", "legacy-2", QStringLiteral("acc-2"), false},
        {"no uid stored, legacy differs", "legacy-1", "", "legacy-2", QStringLiteral("acc-2"), true},
        {"both empty", "legacy-1", "acc-1", "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        // The fixture is set up once for the whole test, so each case has to restore the rows the
        // one before may have cleared.
        SetUp();
        // SetUp leaves the last-account rows alone; without these removals a case would inherit
        // them from the case before.
        ASSERT_TRUE(prefs.remove("last_account_v1"));
        ASSERT_TRUE(prefs.remove("last_account_uid_v1"));
        // An empty string in the table means that the row is absent, not that it is stored empty.
        if (!c.storedLast.isEmpty()) {
            ASSERT_TRUE(prefs.writeText("last_account_v1", c.storedLast));
        }
        if (!c.storedUid.isEmpty()) {
            ASSERT_TRUE(prefs.writeText("last_account_uid_v1", c.storedUid));
        }
        const auto cleared = corvane::testing::awaitTask(reconcileAccountOnLogin(stores(), c.legacy, c.uid));
        ASSERT_TRUE(cleared.ok()) << c.name;
        EXPECT_EQ(cleared.value(), c.clears) << c.name;
        // One row stands for all the cleared ones here; the full lists are checked in the tests
        // above.
        EXPECT_EQ(has("presence_v1"), !c.clears) << c.name;
    }
}

TEST_F(AccountStateTest, BootRecordsOnlyWhatIsMissing) {
    // Without an account there is nothing to record, and no empty row is written either.
    ASSERT_TRUE(corvane::testing::awaitTask(recordAccountOnBoot(prefs, std::nullopt)).ok());
    EXPECT_FALSE(has("last_account_v1"));
    ASSERT_TRUE(corvane::testing::awaitTask(recordAccountOnBoot(prefs, QStringLiteral("acc-1"))).ok());
    EXPECT_EQ(prefs.readText("last_account_v1").value(), QStringLiteral("acc-1"));
    EXPECT_EQ(prefs.readText("last_account_uid_v1").value(), QStringLiteral("acc-1"));
    // acc-1 is already recorded, so acc-9 does not replace it. Overwriting it at boot would hide
    // the change of account from the next login.
    ASSERT_TRUE(corvane::testing::awaitTask(recordAccountOnBoot(prefs, QStringLiteral("acc-9"))).ok());
    EXPECT_EQ(prefs.readText("last_account_uid_v1").value(), QStringLiteral("acc-1"));
    // A later sign-in by another account is noticed.
    const auto cleared =
        corvane::testing::awaitTask(reconcileAccountOnLogin(stores(), QString(), QStringLiteral("acc-2")));
    // The id recorded at boot is enough: acc-1 is stored, acc-2 arrives, and the data is cleared.
    EXPECT_TRUE(cleared.value());
}

// Unlike the clear for another account, this one also forgets who was signed in, so the next login
// has nothing to compare and clears nothing.
TEST_F(AccountStateTest, SignOutClearsAccountDataRoomsPeopleAndLastAccount) {
    remember("legacy-1", "acc-1");
    ASSERT_TRUE(corvane::testing::awaitTask(clearAccountState(stores())).ok());
    for (const QString& key : kAccountScoped + kRoomsAndPeople + kLastAccount)
        EXPECT_FALSE(has(key)) << key.toStdString();
    for (const QString& key : kKept) EXPECT_TRUE(has(key)) << key.toStdString();
    EXPECT_FALSE(current.current());
    // The next sign-in, by any account, finds nothing to compare.
    EXPECT_FALSE(
        corvane::testing::awaitTask(reconcileAccountOnLogin(stores(), "legacy-2", QStringLiteral("acc-2"))).value());
}

TEST_F(AccountStateTest, StorageErrorsReachTheCaller) {
    remember("legacy-1", "acc-1");
    // If the remembered account cannot be read, the login reports an error instead of answering
    // that nothing had to be cleared.
    prefs.setFailReads(true);
    EXPECT_FALSE(
        corvane::testing::awaitTask(reconcileAccountOnLogin(stores(), "legacy-1", QStringLiteral("acc-2"))).ok());
    prefs.setFailReads(false);
    // Reads work again and only this one row refuses changes; that is enough for the whole
    // sign-out clear to report a failure.
    prefs.setFailWritesOf("last_account_v1", true);
    EXPECT_FALSE(corvane::testing::awaitTask(clearAccountState(stores())).ok());
}

// Guards handed on already empty (the caller's store went first): the clears stop before
// they touch anything.
TEST_F(AccountStateTest, AGuardAlreadyEmptyStopsTheClearsAtOnce) {
    remember("legacy-1", "acc-1");
    // Built from guarded pointers, with an empty one for the key ring. The other three are alive,
    // so any row missing afterwards would have been removed by the clear.
    const AccountStateStores stores(&prefs, &creds, QPointer<LanSharedRing>(), &current);
    const auto signOut = corvane::testing::awaitTask(clearAccountState(stores));
    ASSERT_FALSE(signOut.ok());
    EXPECT_EQ(signOut.error().message, "the account data's clear stopped: the key ring went while it waited");
    const auto signIn =
        corvane::testing::awaitTask(reconcileAccountOnLogin(stores, "legacy-1", QStringLiteral("acc-2")));
    ASSERT_FALSE(signIn.ok());
    // All four lists are checked, since stopping at once means that not even the first group was
    // touched.
    for (const QString& key : kAccountScoped + kRoomsAndPeople + kLastAccount + kKept)
        EXPECT_TRUE(has(key)) << key.toStdString();
    EXPECT_TRUE(current.current());
    EXPECT_TRUE(creds.contains("lan_keys_v2"));
}

// The run's end takes one of the stores (a quit) while the clear's keyring removal is out:
// the clear ends with that reason, touching none of them again (the sanitizers of the test
// build catch a read of the freed store), and what it did not reach stays.
enum class Taken { preferences, keyRing, account };

// One run of the suite below: which clear is started, which store disappears during it, and the
// exact message it must end with.
struct TakenCase {
    const char* name;
    // The sign-out's clear, or the clear of a sign-in by another account.
    bool signOut;
    Taken taken;
    const char* reason;
};

// Turns the login's yes-or-no result into a plain status, so that both clears can be held in one
// variable. The error is passed on and the answer itself is dropped.
QCoro::Task<corvane::platform::PrefStatus> statusOf(QCoro::Task<corvane::platform::PrefResult<bool>> reconcile) {
    const corvane::platform::PrefResult<bool> cleared = co_await std::move(reconcile);
    if (!cleared) co_return cleared.error();
    co_return corvane::platform::PrefStatus();
}

bool holds(const MemoryPreferenceStore& prefs, const QString& key) { return prefs.contains(key).value(); }

// Has no members: the stores are made in the test, because one of them must be destroyed before
// the test ends.
class AccountStateStoreTaken : public ::testing::TestWithParam<TakenCase> {};

TEST_P(AccountStateStoreTaken, TheClearEndsWithItsReason) {
    const TakenCase& c = GetParam();
    // The three stores that can be taken are held by unique_ptr so they can be destroyed one at a
    // time. The credential store is a plain local because it holds the pending removal and must
    // outlast it.
    auto prefs = std::make_unique<MemoryPreferenceStore>();
    corvane::testing::HeldCredentialStore creds;
    auto ring = std::make_unique<LanSharedRing>();
    auto current = std::make_unique<AccountCurrent>();
    for (const QString& key : kAccountScoped + kRoomsAndPeople + kKept) ASSERT_TRUE(prefs->writeText(key, "x"));
    // The clear for another account runs only if the remembered id differs from the arriving one,
    // here acc-1 against acc-2.
    for (const QString& key : kLastAccount) ASSERT_TRUE(prefs->writeText(key, "acc-1"));
    creds.put("lan_keys_v2", "ring");
    // Set before the clear starts, so that the removal of this key waits until letGo().
    creds.holdAt(corvane::testing::HeldCredentialStore::Op::remove, "lan_keys_v2");
    const AccountStateStores stores{*prefs, creds, *ring, *current};

    QCoro::Task<corvane::platform::PrefStatus> clearing =
        c.signOut ? clearAccountState(stores)
                  : statusOf(reconcileAccountOnLogin(stores, QString(), QStringLiteral("acc-2")));
    // The store may be taken only once the removal is really pending; taken earlier, it would test
    // the check at the start and not the one after the wait.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return creds.holding(); }));
    switch (c.taken) {
        case Taken::preferences: prefs.reset(); break;
        case Taken::keyRing: ring.reset(); break;
        case Taken::account: current.reset(); break;
    }
    // Comes after the reset, so the clear resumes with its store already gone.
    creds.letGo();

    const corvane::platform::PrefStatus status = corvane::testing::awaitTask(std::move(clearing));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().message.toStdString(), c.reason);
    EXPECT_FALSE(creds.contains("lan_keys_v2"));  // the removal that was out went through
    // If the preferences were the store taken, there is nothing left to look at.
    if (prefs) {
        // Nothing after the wait was done: the rooms and the last account stay.
        for (const QString& key : kRoomsAndPeople + kLastAccount) EXPECT_TRUE(holds(*prefs, key)) << key.toStdString();
    }
}

// The first field becomes part of the test's name, so each must be unique and use only letters,
// digits or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(
    DuringTheKeyRemoval, AccountStateStoreTaken,
    ::testing::Values(TakenCase{"signOutPreferences", true, Taken::preferences,
                                "the account data's clear stopped: the preferences went while it waited"},
                      TakenCase{"signOutKeyRing", true, Taken::keyRing,
                                "the account data's clear stopped: the key ring went while it waited"},
                      TakenCase{"signOutAccount", true, Taken::account,
                                "the account data's clear stopped: the account went while it waited"},
                      TakenCase{"otherAccountPreferences", false, Taken::preferences,
                                "the account data's clear stopped: the preferences went while it waited"},
                      TakenCase{"otherAccountKeyRing", false, Taken::keyRing,
                                "the account data's clear stopped: the key ring went while it waited"}),
    [](const ::testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.name); });

}  // namespace
