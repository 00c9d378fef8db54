#pragma once

// The session the account-service clients act for: the chosen account and an
// access token, fresh when the device holds a refresh token.

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::platform {
class CredentialStore;
class PreferenceStore;
}  // namespace corvane::platform

namespace corvane::services {

class TokenRefresher;

struct StoredSession {
    std::optional<QString> account;
    std::optional<QString> jwt;
};

using SessionLookup = std::function<QCoro::Task<StoredSession>()>;

// The refresher's fresh token when it holds a refresh token (else, or when that
// gives nothing, the stored access token) and the device's chosen account. The
// refresher and the preferences are held weakly: a lookup finds nothing once the
// preferences went (a quit). The credential store must outlive the preferences.
SessionLookup storedSessionLookup(TokenRefresher& refresher, platform::CredentialStore& credentials,
                                  platform::PreferenceStore& prefs);

// The stored access token alone, never refreshed, and the chosen account.
SessionLookup storedTokenLookup(platform::CredentialStore& credentials, platform::PreferenceStore& prefs);

}  // namespace corvane::services
