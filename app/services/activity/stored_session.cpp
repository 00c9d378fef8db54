#include "services/activity/stored_session.h"

#include "services/activity/activity_log.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/device/device_store.h"

#include <QLoggingCategory>
#include <QPointer>

namespace corvane::services {

namespace {

// The lookup finds nothing once the run's end took the preferences: a session read
// in half would pair a token with no account.
StoredSession nothingFound(const char* when) {
    qCInfo(lcActivity).noquote()
        << QStringLiteral("stored session not read: the preferences went %1").arg(QString::fromLatin1(when));
    return StoredSession();
}

// A plain function: a coroutine lambda's captures die at its first suspension. The
// refresher and the preferences are the run's: a quit may take them while it waits. The
// credential store goes after the preferences, so it is read only once they were found.
QCoro::Task<StoredSession> readSession(QPointer<TokenRefresher> refresher, platform::CredentialStore* credentials,
                                       QPointer<platform::PreferenceStore> prefs) {
    StoredSession session;
    if (!prefs) co_return nothingFound("before it began");
    if (refresher && refresher->canRefresh()) {
        const std::optional<QString> fresh = co_await refresher->ensureFresh();
        if (fresh && !fresh->isEmpty()) session.jwt = fresh;
        if (!prefs) co_return nothingFound("while the token was made fresh");
    }
    if (!session.jwt) {
        const auto stored = co_await TokenStore(*credentials, *prefs).jwt();
        if (!prefs) co_return nothingFound("while the token was read");
        if (stored.ok()) session.jwt = stored.value();
    }
    const auto chosen = co_await DeviceStore(*prefs).chosenAccount();
    if (!prefs) co_return nothingFound("while the account was read");
    if (chosen.ok()) session.account = chosen.value();
    co_return session;
}

}  // namespace

SessionLookup storedSessionLookup(TokenRefresher& refresher, platform::CredentialStore& credentials,
                                  platform::PreferenceStore& prefs) {
    return [r = QPointer<TokenRefresher>(&refresher), c = &credentials,
            p = QPointer<platform::PreferenceStore>(&prefs)] { return readSession(r, c, p); };
}

SessionLookup storedTokenLookup(platform::CredentialStore& credentials, platform::PreferenceStore& prefs) {
    return [c = &credentials, p = QPointer<platform::PreferenceStore>(&prefs)] { return readSession(nullptr, c, p); };
}

}  // namespace corvane::services
