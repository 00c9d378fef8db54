/*
 * Builds the callables that the heartbeat driver and service run as hooks, tying them to token
 * refresh, the account profile and the local-network keys. The run's objects are held weakly and
 * tested when a hook is called, since that can be after a quit; the rest is copied or shared into
 * the lambdas. The token provider's task is awaited by the driver, while the refresh and
 * provisioning hooks start their work and return at once.
 */
#include "services/heartbeat/heartbeat_wiring.h"

#include "platform/last_work.h"
#include "platform/net_time_client.h"
#include "platform/unawaited_task.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/device/device_store.h"
#include "services/heartbeat/heartbeat_log.h"
#include "services/lan/lan_key_provisioner.h"

#include <QLoggingCategory>
#include <QPointer>

namespace corvane::services {

namespace {

// A plain function: a coroutine lambda's captures die at its first suspension. The
// refresher and the preferences are the run's: a quit may take them while it waits.
QCoro::Task<std::optional<QString>> freshen(QPointer<TokenRefresher> refresher,
                                            QPointer<platform::PreferenceStore> prefs,
                                            std::function<std::optional<QString>()> currentJwt,
                                            std::function<void(const QString&)> setJwt) {
    // This first reading only chooses the branch; the token handed back is read again at the end.
    const std::optional<QString> jwt = currentJwt ? currentJwt() : std::nullopt;
    if (!refresher || !prefs) {
        qCInfo(lcHeartbeat).noquote() << "token not made fresh: the run's token refresher or preferences went";
    } else if (jwt && refresher->canRefresh()) {
        // Without a non-empty answer the page service's token stays as it was.
        const std::optional<QString> fresh = co_await refresher->ensureFresh(false);
        if (fresh && !fresh->isEmpty() && setJwt) setJwt(*fresh);
    } else if (jwt) {
        // Reading the device id is a wait in which a quit may take the refresher, so it is tested
        // again before use. An id that cannot be read skips the exchange silently, and the held
        // token is still given.
        const auto id = co_await DeviceStore(*prefs).deviceId();
        if (!refresher) {
            qCInfo(lcHeartbeat).noquote() << "token exchange given up: the token refresher went while it waited";
        } else if (id.ok()) {
            const QString deviceId = id.value();
            co_await refresher->exchangeIfNeeded(deviceId);
        }
    }
    // Read anew instead of returning a local, so a token set during the waits is the one reported
    // with. With no token the answer is none, and the driver skips its report.
    co_return currentJwt ? currentJwt() : std::nullopt;
}

}  // namespace

std::function<QCoro::Task<std::optional<QString>>()> refresherTokenProvider(
    TokenRefresher& refresher, platform::PreferenceStore& prefs, std::function<std::optional<QString>()> currentJwt,
    std::function<void(const QString&)> setJwt) {
    // freshen takes its arguments by value into its own frame, so this hook may be destroyed while
    // the task still waits.
    return
        [r = QPointer<TokenRefresher>(&refresher), p = QPointer<platform::PreferenceStore>(&prefs),
         currentJwt = std::move(currentJwt), setJwt = std::move(setJwt)] { return freshen(r, p, currentJwt, setJwt); };
}

std::function<void()> forcedRefreshOnUnauthorized(TokenRefresher& refresher) {
    return [r = QPointer<TokenRefresher>(&refresher)] {
        if (!r || !r->canRefresh()) return;
        // HeartbeatService calls this as a plain function from within send, so the refresh cannot
        // hold up the heartbeat that met the 401.
        platform::startUnawaited(r->ensureFresh(true), QStringLiteral("heartbeat wiring: ensureFresh"));
    };
}

std::function<void(std::optional<QString>, QString)> accountRefreshStarter(AccountCurrent& current,
                                                                           platform::PreferenceStore& prefs,
                                                                           std::shared_ptr<platform::NetTime> netTime,
                                                                           QString baseUrl) {
    return [c = QPointer<AccountCurrent>(&current), p = QPointer<platform::PreferenceStore>(&prefs),
            netTime = std::move(netTime), baseUrl = std::move(baseUrl)](std::optional<QString> account, QString token) {
        // Both are the root's: after a quit there is no account to refresh.
        if (!c || !p) return;
        // The service is handed over to the refresh call, so nothing here has to own it while the
        // request runs. The captured netTime and baseUrl are not moved out, because the hook is
        // called again after later reports.
        auto service = std::make_unique<AccountService>(*c, *p, netTime, baseUrl, AccountService::kDefaultTimeout);
        platform::startUnawaited(AccountService::refresh(std::move(account), std::move(token), std::move(service)),
                                 QStringLiteral("account refresh"));
    };
}

std::function<bool()> needsIssuedLanKey(LanKeyStore store) {
    return [store = std::move(store)] {
        // The store is asked on each call, so the answer turns false once the ring holds an issued
        // key. An empty ring gives false, a ring with only a password-derived key gives true, and
        // that key beside an issued one gives false.
        const LanKeyRing ring = store.shared();
        return ring.isNotEmpty() && !ring.hasIssuedKey();
    };
}

std::function<void(std::optional<QString>, QString)> lanKeyProvisionStarter(LanKeyStore store,
                                                                            std::shared_ptr<platform::NetTime> netTime,
                                                                            QString baseUrl,
                                                                            QPointer<platform::LastWork> work) {
    return [store = std::move(store), netTime = std::move(netTime), baseUrl = std::move(baseUrl),
            work = std::move(work)](std::optional<QString> account, QString token) {
        const LanKeyProvisioner provisioner(std::make_shared<platform::NetTimeClient>(netTime), store, baseUrl,
                                            LanKeyProvisioner::kDefaultTimeout);
        // work is null both when none was given and when it has gone since; either way the key is
        // still asked for, as a plain unawaited task.
        const QString what = QStringLiteral("heartbeat wiring: ensure");
        // A keyring call left waiting when its store goes never ends: the quit waits for it.
        if (work)
            work->start(platform::unawaitedAnswer(provisioner.ensure(std::move(account), std::move(token))), what);
        else
            platform::startUnawaited(provisioner.ensure(std::move(account), std::move(token)), what);
    };
}

}  // namespace corvane::services
