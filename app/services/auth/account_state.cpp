/*
 * Ties the device's stored data to one account: it notes the last account at boot, clears account
 * data when a sign-in names a different one, and clears it with the note at sign-out. Both clears
 * run through the same helpers, one step at a time, and stop at the first reported error, so
 * earlier steps stay done and later ones are not tried. The stores travel by value as weak
 * pointers, and there() is asked again after waits before they are dereferenced, since the
 * application may be quitting meanwhile.
 */
#include "services/auth/account_state.h"

#include "services/auth/account_service.h"
#include "services/auth/token_log.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_store.h"
#include "services/stores/device_choice_stores.h"
#include "services/stores/layout_cache_store.h"
#include "services/stores/presence_store.h"
#include "services/stores/room_state_store.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

// An empty text counts the same as a missing one, so a blank note neither blocks a new note nor
// takes part in a comparison.
bool present(const std::optional<QString>& text) { return text.has_value() && !text->isEmpty(); }

// A step resumed after the run's end took one of the stores: the rest is not done.
platform::PreferenceError stopped(const char* what, const char* gone) {
    const QString why = QStringLiteral("%1 stopped: the %2 went while it waited")
                            .arg(QString::fromLatin1(what), QString::fromLatin1(gone));
    qCInfo(lcAccount).noquote() << why;
    return platform::PreferenceError{why};
}

// Names the first missing store in the order tested; if both the preferences and the key ring are
// gone, the message mentions the preferences. Call it only after there() has said no, because the
// last name is reached by elimination.
platform::PreferenceError stopped(const AccountStateStores& stores) {
    return stopped("the account data's clear", !stores.prefs     ? "preferences"
                                               : !stores.lanRing ? "key ring"
                                               : !stores.current ? "account"
                                                                 : "credential store");
}

// The rows both columns share, in their order; the cache, key and profile clears
// swallow their own storage errors.
QCoro::Task<platform::PrefStatus> clearShared(AccountStateStores stores) {
    // Checked on entry because the callers come here straight after a wait, and the next line
    // dereferences the preferences.
    if (!stores.there()) co_return stopped(stores);
    LayoutPresetStore presets(*stores.prefs);
    if (auto s = presets.clear(); !s) co_return s;
    LayoutCacheStore(*stores.prefs).clear();
    EmergencyLayoutCacheStore(*stores.prefs).clear();
    const LanKeyStore lanKeys(*stores.credentials, stores.prefs, *stores.lanRing);
    co_await lanKeys.clear();
    // The key clear waits, so the preferences may have gone by now; the line below would otherwise
    // dereference a null pointer.
    if (!stores.there()) co_return stopped(stores);
    KnownEmergencyIdsStore(*stores.prefs).clear();
    co_return platform::PrefStatus();
}

QCoro::Task<platform::PrefStatus> clearRoomsAndPeople(AccountStateStores stores) {
    // Neither clear below waits, so this one check covers both. If the room clear fails, the
    // people are left untouched.
    if (!stores.there()) co_return stopped(stores);
    RoomStateStore rooms(*stores.prefs);
    if (auto s = rooms.clear(); !s) co_return s;
    PresenceStore people(*stores.prefs);
    if (auto s = people.clear(); !s) co_return s;
    co_return platform::PrefStatus();
}

}  // namespace

AccountStateStores::AccountStateStores(platform::PreferenceStore& prefs, platform::CredentialStore& credentials,
                                       LanSharedRing& lanRing, AccountCurrent& current)
    : prefs(&prefs), credentials(&credentials), lanRing(&lanRing), current(&current) {}

AccountStateStores::AccountStateStores(QPointer<platform::PreferenceStore> prefs,
                                       platform::CredentialStore* credentials, QPointer<LanSharedRing> lanRing,
                                       QPointer<AccountCurrent> current)
    : prefs(std::move(prefs)), credentials(credentials), lanRing(std::move(lanRing)), current(std::move(current)) {}

// The credential store is a plain pointer, so its test only catches a null that was handed in; it
// cannot notice a destroyed store.
bool AccountStateStores::there() const { return prefs && credentials && lanRing && current; }

QCoro::Task<platform::PrefStatus> recordAccountOnBoot(platform::PreferenceStore& prefs,
                                                      std::optional<QString> accountId) {
    // A session without an account id has nothing to note, and that counts as success.
    if (!present(accountId)) co_return platform::PrefStatus();
    // Guarded: a quit may take the preferences while a step waits.
    const QPointer<platform::PreferenceStore> store(&prefs);
    const auto last = co_await DeviceStore(*store).lastAccount();
    if (!store) co_return stopped("the account's note at boot", "preferences");
    if (!last) co_return last.error();
    // Only a missing note is filled in. One that names another account is kept, so that a later
    // sign-in can still be compared with it.
    if (!present(last.value())) {
        auto s = co_await DeviceStore(*store).setLastAccount(*accountId);
        if (!s) co_return s;
        if (!store) co_return stopped("the account's note at boot", "preferences");
    }
    const auto lastUid = co_await DeviceStore(*store).lastAccountUid();
    if (!store) co_return stopped("the account's note at boot", "preferences");
    if (!lastUid) co_return lastUid.error();
    // Checked separately from the last account, so a device that has only the older note gains the
    // uid here.
    if (!present(lastUid.value())) {
        auto s = co_await DeviceStore(*store).setLastAccountUid(*accountId);
        if (!s) co_return s;
    }
    co_return platform::PrefStatus();
}

QCoro::Task<platform::PrefResult<bool>> reconcileAccountOnLogin(AccountStateStores stores, QString legacyAccount,
                                                                std::optional<QString> accountId) {
    // With no identity to compare, it answers "not cleared" before any store is looked at.
    if (legacyAccount.isEmpty() && !present(accountId)) co_return false;
    if (!stores.there()) co_return stopped(stores);
    const auto lastUid = co_await DeviceStore(*stores.prefs).lastAccountUid();
    if (!stores.there()) co_return stopped(stores);
    if (!lastUid) co_return lastUid.error();
    const auto last = co_await DeviceStore(*stores.prefs).lastAccount();
    if (!stores.there()) co_return stopped(stores);
    if (!last) co_return last.error();

    bool differs = false;
    // The uids decide alone when both are known, even if the legacy accounts differ. With "u2"
    // signing in and "u1" noted, differs becomes true and the data is cleared.
    if (present(accountId) && present(lastUid.value())) {
        differs = *accountId != *lastUid.value();
    } else if (!legacyAccount.isEmpty() && present(last.value())) {
        // Used when a uid is missing on either side. Legacy "A7" against a noted "A7" leaves
        // differs false, so nothing is cleared.
        differs = legacyAccount != *last.value();
    } else {
        // No comparable pair, as on a first sign-in with no notes, is not taken as a change of
        // account, so the data stays.
        co_return false;
    }
    if (!differs) co_return false;

    // The old profile goes first, so screens stop showing the previous member before the slower
    // clears run. Unlike sign-out, this path does not call clearLastAccount().
    co_await AccountService::clear(*stores.current, *stores.prefs);
    if (!stores.there()) co_return stopped(stores);
    if (auto s = co_await DeviceStore(*stores.prefs).clearAccountScoped(); !s) co_return s.error();
    if (auto s = co_await clearShared(stores); !s) co_return s.error();
    if (auto s = co_await clearRoomsAndPeople(stores); !s) co_return s.error();
    co_return true;
}

QCoro::Task<platform::PrefStatus> clearAccountState(AccountStateStores stores) {
    if (!stores.there()) co_return stopped(stores);
    if (auto s = co_await DeviceStore(*stores.prefs).clearAccountScoped(); !s) co_return s;
    if (auto s = co_await clearShared(stores); !s) co_return s;
    // Room states and people belong to the account too; left behind they would show
    // on the next account's floor.
    if (auto s = co_await clearRoomsAndPeople(stores); !s) co_return s;
    // The references passed on below are made from these pointers, so they must be known to be
    // non-null first.
    if (!stores.there()) co_return stopped(stores);
    co_await AccountService::clear(*stores.current, *stores.prefs);
    if (!stores.there()) co_return stopped(stores);
    // The last-account note goes at the very end. If an earlier step fails, this line is not
    // reached, so a later sign-in with another account can still find a note to compare with and
    // clear what remained.
    if (auto s = co_await DeviceStore(*stores.prefs).clearLastAccount(); !s) co_return s;
    co_return platform::PrefStatus();
}

}  // namespace corvane::services
