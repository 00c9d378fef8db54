#pragma once

#include "platform/preferences/pref_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace corvane::platform {
class CredentialStore;
class PreferenceStore;
}  // namespace corvane::platform

namespace corvane::services {

class AccountCurrent;
class LanSharedRing;

// What the account-scoped clears need to reach. The run's end (a quit) may take the
// preferences, the key ring and the account while a clear waits: they are held weakly,
// and a clear that finds one gone stops with that reason. The credential store, no
// object to watch, goes after them (the run's root makes it first), so it is touched
// only once they were found there.
struct AccountStateStores {
    AccountStateStores(platform::PreferenceStore& prefs, platform::CredentialStore& credentials, LanSharedRing& lanRing,
                       AccountCurrent& current);
    // A caller's own guards, handed on as they are (a null one: the clears stop at once).
    AccountStateStores(QPointer<platform::PreferenceStore> prefs, platform::CredentialStore* credentials,
                       QPointer<LanSharedRing> lanRing, QPointer<AccountCurrent> current);

    // Null: went.
    QPointer<platform::PreferenceStore> prefs;
    platform::CredentialStore* credentials;
    QPointer<LanSharedRing> lanRing;
    QPointer<AccountCurrent> current;

    // None went (nor was missing).
    bool there() const;
};

// Notes the account of a resumed session where no last account is stored yet; fails
// when the preferences went during a step.
QCoro::Task<platform::PrefStatus> recordAccountOnBoot(platform::PreferenceStore& prefs,
                                                      std::optional<QString> accountId);

// Clears the device's account data when a sign-in names another account than the
// last one; answers whether it cleared.
QCoro::Task<platform::PrefResult<bool>> reconcileAccountOnLogin(AccountStateStores stores, QString legacyAccount,
                                                                std::optional<QString> accountId);

// Sign-out: clears the account data, room states and presence included, and the
// last-account keys.
QCoro::Task<platform::PrefStatus> clearAccountState(AccountStateStores stores);

}  // namespace corvane::services
