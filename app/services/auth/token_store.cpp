#include "services/auth/token_store.h"

#include "platform/preferences/preference_store.h"
#include "services/auth/token_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

platform::PreferenceError failure(const QString& what) { return platform::PreferenceError{what}; }

// A keyring call came back after the run's end took the preferences: nothing more is done.
platform::PreferenceError preferencesGone(const QString& key) {
    qCInfo(lcToken).noquote() << "[Token]" << key << "left as it is: the preferences went while it waited";
    return failure(QStringLiteral("PreferenceStoreGone: the preferences went while it waited"));
}

}  // namespace

TokenStore::TokenStore(platform::CredentialStore& credentials, platform::PreferenceStore& prefs)
    : _credentials(credentials), _prefs(&prefs) {}

// Every step asks first whether the preferences are there: a store made before a wait may
// be used after it, and the credential store goes after the preferences.
QCoro::Task<TokenResult<std::optional<QString>>> TokenStore::_readToken(QString key) {
    // A local copy: the member is read only before the first wait.
    const QPointer<platform::PreferenceStore> prefs = _prefs;
    if (!prefs) co_return preferencesGone(key);
    const platform::CredentialRead read = co_await _credentials.read(key);
    if (!prefs) co_return preferencesGone(key);
    if (!read.ok()) co_return failure(QStringLiteral("CredentialStoreUnreadable: ") + read.errorKind);

    if (read.hasValue() && !read.value.isEmpty()) {
        // A copy left in the preference store by an interrupted move must not linger in the clear.
        const auto legacy = prefs->readText(key);
        if (legacy.ok() && legacy.value().has_value()) {
            if (!prefs->remove(key)) qCWarning(lcToken).noquote() << "[Token] could not remove the old copy of" << key;
        }
        co_return std::optional<QString>(read.value);
    }

    // One-time move out of the preference store.
    const auto legacy = prefs->readText(key);
    if (!legacy.ok()) co_return failure(QStringLiteral("PreferenceStoreError: ") + legacy.error().message);
    if (!legacy.value().has_value()) co_return std::optional<QString>();
    const QString token = *legacy.value();
    if (token.isEmpty()) {
        (void)prefs->remove(key);
        co_return std::optional<QString>();
    }
    const bool moved = co_await _credentials.write(key, token);
    if (!prefs) co_return preferencesGone(key);
    if (moved) {
        if (!prefs->remove(key))
            qCWarning(lcToken).noquote() << "[Token] moved" << key << "but could not remove the old copy";
        else
            qCInfo(lcToken).noquote() << "[Token] moved" << key << "into the credential storage";
    } else {
        // Keep the only copy where it is; the move is tried again on the next read.
        qCWarning(lcToken).noquote() << "[Token] could not move" << key << "into the credential storage";
    }
    co_return std::optional<QString>(token);
}

QCoro::Task<TokenStatus> TokenStore::_removeToken(QString key) {
    // A local copy: the member is read only before the first wait.
    const QPointer<platform::PreferenceStore> prefs = _prefs;
    if (!prefs) co_return preferencesGone(key);
    if (!co_await _credentials.remove(key)) co_return failure(QStringLiteral("CredentialStoreWriteFailed"));
    if (!prefs) co_return preferencesGone(key);
    // A stale copy in the preference store would come back through the move on the next read.
    const auto removed = prefs->remove(key);
    if (!removed) co_return failure(QStringLiteral("PreferenceStoreError: ") + removed.error().message);
    co_return TokenStatus();
}

QCoro::Task<TokenResult<std::optional<QString>>> TokenStore::jwt() {
    auto result = co_await _readToken(QString::fromLatin1(kJwtKey));
    co_return result;
}

QCoro::Task<TokenResult<std::optional<QString>>> TokenStore::refreshToken() {
    auto result = co_await _readToken(QString::fromLatin1(kRefreshKey));
    co_return result;
}

QCoro::Task<TokenStatus> TokenStore::setSession(QString jwt, std::optional<QString> refreshToken) {
    // A local copy: the member is read only before the first wait.
    const QPointer<platform::PreferenceStore> prefs = _prefs;
    const QString jwtKey = QString::fromLatin1(kJwtKey);
    if (!prefs) co_return preferencesGone(jwtKey);
    if (!co_await _credentials.write(jwtKey, jwt)) co_return failure(QStringLiteral("CredentialStoreWriteFailed"));
    if (!prefs) co_return preferencesGone(jwtKey);
    const auto oldCopy = prefs->remove(jwtKey);
    if (!oldCopy) co_return failure(QStringLiteral("PreferenceStoreError: ") + oldCopy.error().message);
    const auto settled = prefs->remove(QString::fromLatin1(kExchangeSettledKey));
    if (!settled) co_return failure(QStringLiteral("PreferenceStoreError: ") + settled.error().message);
    const QString refreshKey = QString::fromLatin1(kRefreshKey);
    if (refreshToken && !refreshToken->isEmpty()) {
        if (!co_await _credentials.write(refreshKey, *refreshToken))
            co_return failure(QStringLiteral("CredentialStoreWriteFailed"));
        if (!prefs) co_return preferencesGone(refreshKey);
        const auto removed = prefs->remove(refreshKey);
        if (!removed) co_return failure(QStringLiteral("PreferenceStoreError: ") + removed.error().message);
        co_return TokenStatus();
    }
    auto status = co_await _removeToken(refreshKey);
    co_return status;
}

QCoro::Task<TokenStatus> TokenStore::dropRefreshToken() {
    auto status = co_await _removeToken(QString::fromLatin1(kRefreshKey));
    co_return status;
}

QCoro::Task<TokenResult<bool>> TokenStore::exchangeSettled() {
    if (!_prefs) co_return preferencesGone(QString::fromLatin1(kExchangeSettledKey));
    const auto flag = _prefs->readFlag(QString::fromLatin1(kExchangeSettledKey));
    if (!flag) co_return failure(QStringLiteral("PreferenceStoreError: ") + flag.error().message);
    co_return flag.value().value_or(false);
}

QCoro::Task<TokenStatus> TokenStore::markExchangeSettled() {
    if (!_prefs) co_return preferencesGone(QString::fromLatin1(kExchangeSettledKey));
    const auto written = _prefs->writeFlag(QString::fromLatin1(kExchangeSettledKey), true);
    if (!written) co_return failure(QStringLiteral("PreferenceStoreError: ") + written.error().message);
    co_return TokenStatus();
}

QCoro::Task<TokenStatus> TokenStore::clear() {
    // A local copy: the member is read only before the first wait.
    const QPointer<platform::PreferenceStore> prefs = _prefs;
    auto jwtStatus = co_await _removeToken(QString::fromLatin1(kJwtKey));
    if (!jwtStatus) co_return jwtStatus;
    auto refreshStatus = co_await _removeToken(QString::fromLatin1(kRefreshKey));
    if (!refreshStatus) co_return refreshStatus;
    if (!prefs) co_return preferencesGone(QString::fromLatin1(kExchangeSettledKey));
    const auto settled = prefs->remove(QString::fromLatin1(kExchangeSettledKey));
    if (!settled) co_return failure(QStringLiteral("PreferenceStoreError: ") + settled.error().message);
    co_return TokenStatus();
}

}  // namespace corvane::services
