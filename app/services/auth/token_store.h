#pragma once

#include "platform/credential_store.h"
#include "platform/preferences/pref_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::services {

template <typename T>
using TokenResult = platform::PrefResult<T>;
using TokenStatus = platform::PrefStatus;

// The session on this device: the access and refresh tokens in the credential
// storage, the exchange-settled flag in the preference store. Stateless; make one
// per use. Failures of either store reach the caller as values. The preferences are
// held weakly: a quit may take them while a keyring call is out, and the operation
// then fails with that reason. The credential store must outlive the preferences (the
// run's root takes it after them); it is touched after a wait only once they were found.
class TokenStore {
public:
    static constexpr const char* kJwtKey = "jwt_v1";
    static constexpr const char* kRefreshKey = "refresh_v1";
    static constexpr const char* kExchangeSettledKey = "token_exchange_v1";

    TokenStore(platform::CredentialStore& credentials, platform::PreferenceStore& prefs);

    // Null when absent or empty. A token still kept in the preference store (older
    // builds) is moved into the credential storage on this read.
    QCoro::Task<TokenResult<std::optional<QString>>> jwt();
    QCoro::Task<TokenResult<std::optional<QString>>> refreshToken();

    QCoro::Task<TokenStatus> setSession(QString jwt, std::optional<QString> refreshToken);
    QCoro::Task<TokenStatus> dropRefreshToken();
    QCoro::Task<TokenResult<bool>> exchangeSettled();
    QCoro::Task<TokenStatus> markExchangeSettled();
    QCoro::Task<TokenStatus> clear();

private:
    QCoro::Task<TokenResult<std::optional<QString>>> _readToken(QString key);
    QCoro::Task<TokenStatus> _removeToken(QString key);

    platform::CredentialStore& _credentials;
    QPointer<platform::PreferenceStore> _prefs;
};

}  // namespace corvane::services
