#pragma once

#include "platform/preferences/pref_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::platform {
class CredentialStore;
class PreferenceStore;
}  // namespace corvane::platform

namespace corvane::services {

class AccountCurrent;
class LanSharedRing;

// What the account-scoped clears need to reach.
struct AccountStateStores {
    platform::PreferenceStore& prefs;
    platform::CredentialStore& credentials;
    LanSharedRing& lanRing;
    AccountCurrent& current;
};

// Notes the account of a resumed session where no last account is stored yet.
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
