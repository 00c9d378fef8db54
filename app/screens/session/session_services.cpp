/*
 * Builds a session's services, starts its local-network transport and takes both down again.
 * buildSessionServices comes first: it fills the shared hook state with the coordinator and page
 * service, which startSessionTransport then relies on for the account id, the selection and the
 * catch-up. The transport is returned to the caller rather than kept in the set, so it has its own
 * disposal. The starting and disposing steps are coroutines that own what they work on, and the
 * start checks again after its waits that it is still wanted.
 */
#include "screens/session/session_services.h"

#include "platform/bounded_task.h"
#include "platform/exception_text.h"
#include "platform/net_time_client.h"
#include "platform/preferences/preference_store.h"
#include "platform/timers/timer_wait.h"
#include "platform/unawaited_task.h"
#include "screens/session/session_log.h"
#include "services/alerts/emergency_carry.h"
#include "services/alerts/emergency_catch_up.h"
#include "services/auth/account_service.h"
#include "services/auth/token_refresher.h"
#include "services/cloud/backend_refusal.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/heartbeat/heartbeat_wiring.h"
#include "services/lan/lan_bootstrap.h"
#include "services/lan/lan_key_store.h"
#include "services/lan/lan_shared_ring.h"
#include "services/page/page_service.h"
#include "services/page/session.h"

#include <QLoggingCategory>

#include <stdexcept>

namespace corvane::screens {
namespace {

// A departing transport closes in milliseconds; one that does not is not waited for longer.
constexpr std::chrono::milliseconds kDepartingCloseBound{2500};

// The callback keeps a guarded pointer and tests it when the 401 arrives, because the refresher
// may be gone by then. The refresh is started without waiting, as the callback is a plain function
// and cannot await it.
std::unique_ptr<services::HeartbeatService> makeHeartbeat(const SessionEnvironment& env) {
    QPointer<services::TokenRefresher> refresher = env.refresher;
    // A 401 from the account service: the forced refresh, when a refresh token is held.
    auto onUnauthorized = [refresher] {
        if (refresher && refresher->canRefresh()) {
            platform::startUnawaited(refresher->ensureFresh(true), QStringLiteral("heartbeat: token refresh"));
        }
    };
    return std::make_unique<services::HeartbeatService>(std::make_shared<platform::NetTimeClient>(env.netTime),
                                                        env.accountBase, onUnauthorized);
}

// After each heartbeat: the account profile is read again, so a role changed on
// another computer reaches this one, and a device holding only the password-derived
// key asks for the issued one, which heals a key split between computers.
void wireHeartbeatFollowUps(const SessionEnvironment& env, services::PageHubEnvironment& hub) {
    // The preference store is dereferenced without a test here; buildSessionServices has already
    // thrown if it is null.
    if (env.account)
        hub.refreshAccount = services::accountRefreshStarter(*env.account, *env.prefs, env.netTime, env.accountBase);
    // Without credentials or a ring both key hooks stay unset, while the profile refresh above is
    // kept.
    if (!env.credentials || !env.lanRing) return;
    hub.needsIssuedKey = services::needsIssuedLanKey(services::LanKeyStore(*env.credentials, env.prefs, *env.lanRing));
    // The fields are copied one by one into the callback because env is only a reference, and the
    // callback runs long after this function has returned.
    hub.provisionKey = [credentials = env.credentials, prefs = env.prefs, ring = env.lanRing, netTime = env.netTime,
                        base = env.accountBase, work = env.lastWork](std::optional<QString> account, QString token) {
        // Called after a heartbeat: the run's stores may have gone with a quit.
        if (!prefs || !ring) return;
        // The account must be read here, before the next statement moves it away; a missing one
        // becomes an empty id.
        const services::LanKeyStore store(*credentials, prefs, *ring, account.value_or(QString()));
        services::lanKeyProvisionStarter(store, netTime, base, work)(std::move(account), std::move(token));
    };
}

// Looked at after each wait: the screen that asked may have gone (its caller would only
// dispose what starts), and with a quit the stores may be gone too.
bool transportMayStart(const SessionEnvironment& env, const platform::LifeWatch& asker) {
    return asker.alive() && env.prefs && env.credentials && env.lanRing;
}

}  // namespace

SessionServices::SessionServices() = default;

SessionServices::~SessionServices() {
    // The store listens to the coordinator the page service owns; the page service may still point at the heartbeat.
    signalStore.reset();
    pageService.reset();
    heartbeat.reset();
}

// The pointer is borrowed: it is valid only while the page service lives, and is null once the set
// has given that up.
services::DeliveryCoordinator* SessionServices::coordinator() const {
    return pageService ? &pageService->coordinator() : nullptr;
}

std::unique_ptr<SessionServices> buildSessionServices(const SessionEnvironment& env,
                                                      const std::shared_ptr<services::SessionHookState>& state,
                                                      SessionBuildOrder order) {
    if (!env.prefs) throw std::logic_error("session services need the preference store");
    auto set = std::make_unique<SessionServices>();
    std::unique_ptr<services::DeliveryCoordinator> coordinator;
    std::unique_ptr<services::Session> session;
    // Both branches make the same three objects and differ only in sequence: boot makes
    // coordinator, heartbeat, session; otherwise the session comes first, then coordinator and
    // heartbeat.
    if (order == SessionBuildOrder::boot) {
        coordinator = std::make_unique<services::DeliveryCoordinator>();
        set->heartbeat = makeHeartbeat(env);
        session = std::make_unique<services::Session>();
    } else {
        session = std::make_unique<services::Session>();
        coordinator = std::make_unique<services::DeliveryCoordinator>();
        set->heartbeat = makeHeartbeat(env);
    }

    services::PageServiceEnvironment pageEnv;
    pageEnv.netTime = env.netTime;
    pageEnv.apiBase = QUrl(env.apiBase);
    pageEnv.account = env.account;
    pageEnv.refusal = env.refusal;
    pageEnv.hub.accountBase = env.accountBase;
    pageEnv.hub.heartbeat = set->heartbeat.get();
    pageEnv.hub.refresher = env.refresher;
    pageEnv.hub.timers = env.timers;
    pageEnv.hub.hubTuning = env.hubTuning;
    wireHeartbeatFollowUps(env, pageEnv.hub);
    // Taken before the move below, which hands the coordinator to the page service and leaves the
    // local pointer null.
    services::DeliveryCoordinator* coordinatorPtr = coordinator.get();
    set->pageService =
        std::make_unique<services::SignalRPageService>(std::move(coordinator), std::move(session), *env.prefs, pageEnv);

    // Binding before the state is filled is fine, since the hooks read it only when they are
    // called.
    const services::SessionHooks hooks = services::SessionHooks::bind(state);
    coordinatorPtr->onSendToPeers = hooks.sendToPeers;
    coordinatorPtr->onSendAckToPeers = hooks.sendAckToPeers;
    state->coordinator = coordinatorPtr;
    state->pageService = set->pageService.get();

    // The store asks for the emergency channel through this function instead of getting a fixed
    // id, so a channel the session learns later is found. The answer is empty when there is no
    // channel or the page service has gone.
    const QPointer<services::SignalRPageService> pageService = set->pageService.get();
    set->signalStore = std::make_unique<services::SignalStore>(coordinatorPtr, [pageService] {
        if (!pageService) return QString();
        return pageService->session().emergencyChannelId.value_or(QString());
    });
    // Without a carry no catch-up is made here, which is why startSessionTransport tests for one
    // before each use.
    if (services::EmergencyCarry* carry = env.emergencyCarry) {
        carry->sessionBuilt(set->pageService.get());
        state->catchUp = new services::EmergencyCatchUp(*set->pageService, set->signalStore.get(), carry, env.timers);
    }
    return set;
}

// Owns the set for the whole teardown, so the caller may go away during the wait. A null set is
// accepted.
QCoro::Task<void> disposeSessionServices(std::unique_ptr<SessionServices> set) {
    if (!set) co_return;
    if (set->signalStore) set->signalStore->dispose();
    set->signalStore.reset();
    // The heartbeat is only disposed here; the object itself stays until the page service that
    // points at it has been destroyed.
    if (set->heartbeat) set->heartbeat->dispose();
    std::unique_ptr<services::SignalRPageService> pageService = std::move(set->pageService);
    if (pageService) {
        // A failed dispose is logged and goes no further, so the two resets below still run in
        // their order.
        try {
            co_await pageService->dispose();
        } catch (...) {
            qCWarning(lcSession).noquote()
                << "page service not disposed cleanly:" << platform::exceptionText(std::current_exception());
        }
    }
    // The heartbeat goes after the page service, which may still point at it.
    pageService.reset();
    set->heartbeat.reset();
}

// Gives back the started transport, or null when the start is no longer wanted, so callers must
// expect null. The arguments are taken by value because the function suspends and would otherwise
// depend on its caller's objects.
QCoro::Task<std::unique_ptr<services::LanTransport>> startSessionTransport(
    SessionEnvironment env, std::shared_ptr<services::SessionHookState> state,
    QPointer<services::SignalRPageService> pageService, platform::LifeWatch asker,
    std::optional<SettingsBound> settingsBound) {
    // The set's, as it was when its transport was asked for.
    const QPointer<services::EmergencyCatchUp> catchUp = state->catchUp;
    // These defaults stand when there is no page service or the read fails, because the settings
    // are replaced only after a complete read.
    models::AccountSettings settings;
    if (pageService) {
        std::exception_ptr failure;
        try {
            QCoro::Task<models::AccountSettings> reading = pageService->settingsLayouts().accountSettings();
            // With a bound the read is waited for only that long; without one the start waits for
            // as long as the read takes.
            if (settingsBound) {
                const models::AccountSettings read =
                    co_await platform::boundedOn(settingsBound->timers, std::move(reading), settingsBound->bound,
                                                 QStringLiteral("account settings"));
                settings = read;
            } else {
                const models::AccountSettings read = co_await std::move(reading);
                settings = read;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // A settings read never keeps the office's computers from reaching each other.
        if (failure) {
            qCWarning(lcSession).noquote()
                << state->tag() + QStringLiteral(" account settings unread, LAN starts with the defaults: ") +
                       platform::exceptionText(failure);
        }
    }
    if (!transportMayStart(env, asker)) {
        // The catch-up is told on this path too, although no transport starts, so it hears from
        // every early return.
        if (catchUp) catchUp->localNetworkStarted();
        co_return std::unique_ptr<services::LanTransport>();
    }
    if (const QPointer<services::EmergencyCarry> carry = env.emergencyCarry; carry && carry->departing()) {
        try {
            co_await platform::boundedBy(carry->departingClosed(), kDepartingCloseBound,
                                         QStringLiteral("departing transport close"));
        } catch (const platform::TimeoutError&) {
            qCWarning(lcSession).noquote() << state->tag() + QStringLiteral(" the departing transport did not close");
        }
        // Asked a second time because the screen or the stores may have gone during the wait just
        // above.
        if (!transportMayStart(env, asker)) {
            if (catchUp) catchUp->localNetworkStarted();
            co_return std::unique_ptr<services::LanTransport>();
        }
    }
    services::LanStartContext context;
    context.prefs = env.prefs;
    // The credentials and ring are dereferenced on the strength of the last check, with no
    // suspension in between. The account id is read only now, after the waits, so it is the
    // session's current one.
    context.keyStore.emplace(*env.credentials, env.prefs, *env.lanRing, state->accountIdNow());
    if (env.lanOptions) context.options = *env.lanOptions;
    const services::SessionHooks hooks = services::SessionHooks::bind(state);
    std::unique_ptr<services::LanTransport> transport = co_await services::startLanTransport(
        hooks.accountIdNow, settings, state, hooks.emergencyChannelIdNow, hooks.selectionNow, std::move(context));
    // The state only borrows the transport, which the caller owns. It is set before the catch-up
    // is told, so the hooks can already reach peers when that call is made.
    state->transport = transport.get();
    if (catchUp) catchUp->localNetworkStarted();
    co_return std::move(transport);
}

// The coroutine holds the transport until its dispose has finished and destroys it afterwards;
// null is accepted.
QCoro::Task<void> disposeTransport(std::unique_ptr<services::LanTransport> transport) {
    if (!transport) co_return;
    co_await transport->dispose();
}

}  // namespace corvane::screens
