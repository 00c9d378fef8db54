#pragma once

// The standard hooks of the heartbeat, built from the application's services, for
// the page service to hand to its HeartbeatDriver. Every object passed by
// reference must outlive the hooks.

#include "services/heartbeat/heartbeat_driver.h"
#include "services/lan/lan_key_store.h"

#include "app_build_info.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class LastWork;
class NetTime;
}  // namespace corvane::platform

namespace corvane::services {

class AccountCurrent;
class TokenRefresher;

// Keeps the page service's token fresh: with a refresh token, the refresher's
// (not forced) fresh token replaces it; otherwise a token without a refresh token
// is exchanged when needed (errors ignored). Gives the page service's token after.
// The refresher and the preferences are held weakly: once either went (a quit), the
// token is given as it is.
std::function<QCoro::Task<std::optional<QString>>()> refresherTokenProvider(
    TokenRefresher& refresher, platform::PreferenceStore& prefs, std::function<std::optional<QString>()> currentJwt,
    std::function<void(const QString&)> setJwt);

// On a 401: a forced refresh when a refresh token is held, not awaited.
std::function<void()> forcedRefreshOnUnauthorized(TokenRefresher& refresher);

// The account profile fetched on a new client with an 8 s bound, not awaited.
std::function<void(std::optional<QString>, QString)> accountRefreshStarter(
    AccountCurrent& current, platform::PreferenceStore& prefs, std::shared_ptr<platform::NetTime> netTime,
    QString baseUrl = QString::fromLatin1(build::kAccountHost));

// True while the ring holds keys but none issued by the account service.
std::function<bool()> needsIssuedLanKey(LanKeyStore store);

// Asks for an issued key on a new provisioner with a 5 s bound, as the run's last work when
// given (a quit lets a keyring write it began end before the stores go), else not awaited.
std::function<void(std::optional<QString>, QString)> lanKeyProvisionStarter(
    LanKeyStore store, std::shared_ptr<platform::NetTime> netTime,
    QString baseUrl = QString::fromLatin1(build::kAccountHost), QPointer<platform::LastWork> work = nullptr);

}  // namespace corvane::services
