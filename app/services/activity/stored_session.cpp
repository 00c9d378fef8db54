#include "services/activity/stored_session.h"

#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/device/device_store.h"

namespace corvane::services {

namespace {

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<StoredSession> readSession(TokenRefresher* refresher, platform::CredentialStore* credentials,
                                       platform::PreferenceStore* prefs) {
    StoredSession session;
    if (refresher && refresher->canRefresh()) {
        const std::optional<QString> fresh = co_await refresher->ensureFresh();
        if (fresh && !fresh->isEmpty()) session.jwt = fresh;
    }
    if (!session.jwt) {
        TokenStore tokens(*credentials, *prefs);
        const auto stored = co_await tokens.jwt();
        if (stored.ok()) session.jwt = stored.value();
    }
    DeviceStore device(*prefs);
    const auto chosen = co_await device.chosenAccount();
    if (chosen.ok()) session.account = chosen.value();
    co_return session;
}

}  // namespace

SessionLookup storedSessionLookup(TokenRefresher& refresher, platform::CredentialStore& credentials,
                                  platform::PreferenceStore& prefs) {
    return [r = &refresher, c = &credentials, p = &prefs] { return readSession(r, c, p); };
}

SessionLookup storedTokenLookup(platform::CredentialStore& credentials, platform::PreferenceStore& prefs) {
    return [c = &credentials, p = &prefs] { return readSession(nullptr, c, p); };
}

}  // namespace corvane::services
