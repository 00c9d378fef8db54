#pragma once

// One set of the session services a start-up screen connects and hands over: the
// coordinator, the heartbeat service, the session, the page service (which owns the
// coordinator and the session) and the signal store; how a set is built, disposed
// when it is not handed over, and how the local-network transport starts for it.

#include "platform/life_token.h"
#include "services/delivery/session_hooks.h"
#include "services/hub/hub_connection_service.h"
#include "services/lan/lan_transport.h"

#include "app_build_info.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::platform {
class CredentialStore;
class LastWork;
class NetTime;
class PreferenceStore;
class TimerSource;
}  // namespace corvane::platform

namespace corvane::services {
class AccountCurrent;
class BackendRefusal;
class DeliveryCoordinator;
class EmergencyCarry;
class HeartbeatService;
class LanSharedRing;
class SignalRPageService;
class SignalStore;
class TokenRefresher;
}  // namespace corvane::services

namespace corvane::screens {

// What every set takes from the application root. Its coroutines read it after their
// waits, when a quit may have taken the root and what it owned: the run's objects are held
// weakly (null once gone, so a read after a wait checks first). The credential store, no
// object to watch, is the run owner's and goes after the stores watched here, so it is read
// only once they were found alive. Tests point the addresses at the local backend and
// shorten the hub's and the transport's bounds.
struct SessionEnvironment {
    QPointer<platform::PreferenceStore> prefs;
    platform::CredentialStore* credentials = nullptr;
    QPointer<services::AccountCurrent> account;
    QPointer<services::LanSharedRing> lanRing;
    QPointer<services::TokenRefresher> refresher;
    // The run's flag of a login the backend refuses; null: never refused.
    QPointer<services::BackendRefusal> refusal;
    std::shared_ptr<platform::NetTime> netTime;
    QString apiBase = QString::fromLatin1(build::kApiHost);
    QString accountBase = QString::fromLatin1(build::kAccountHost);
    services::HubConnectionService::HubTuning hubTuning;
    // Timers of the heartbeat and the activity upload; null: Qt timers.
    std::shared_ptr<platform::TimerSource> timers;
    // The transport's port, bind address and interfaces; null: the product's.
    std::optional<services::LanTransportOptions> lanOptions;
    // Runs the disposal of a set that goes with its screen until the run ends; null: unawaited.
    QPointer<platform::LastWork> lastWork;
    // What an unanswered emergency leaves for the next session, and the run's roads; the
    // root keeps it across sessions and takes it when it goes. Null: no set asks for what it missed.
    QPointer<services::EmergencyCarry> emergencyCarry;
};

// The boot screen builds coordinator, heartbeat, session; the login screen
// session, coordinator, heartbeat. Both then make the page service, set the
// peer-send hooks and make the signal store last.
enum class SessionBuildOrder { boot, login };

struct SessionServices {
    SessionServices();
    ~SessionServices();
    SessionServices(const SessionServices&) = delete;
    SessionServices& operator=(const SessionServices&) = delete;

    std::unique_ptr<services::HeartbeatService> heartbeat;
    std::unique_ptr<services::SignalRPageService> pageService;
    std::unique_ptr<services::SignalStore> signalStore;

    // Owned by the page service.
    services::DeliveryCoordinator* coordinator() const;
};

// A fresh set; its coordinator's peer-send hooks read the state, and the state
// takes the set's coordinator and page service as the newest. With the run's carry, the
// set is its newest session and asks for the emergencies it missed once its hub hears.
std::unique_ptr<SessionServices> buildSessionServices(const SessionEnvironment& env,
                                                      const std::shared_ptr<services::SessionHookState>& state,
                                                      SessionBuildOrder order);

// Disposes a set that is not handed over: signal store, heartbeat service, then the
// page service (awaited), which takes its coordinator and session with it. Bears a
// null or partly emptied set.
QCoro::Task<void> disposeSessionServices(std::unique_ptr<SessionServices> set);

// How long the settings read may take before the transport starts with the
// defaults; none: as long as the page service's own query bound.
struct SettingsBound {
    std::chrono::milliseconds bound{0};
    std::shared_ptr<platform::TimerSource> timers;
};

// Reads the account settings (their defaults when the backend cannot be read) and
// starts the transport with the state's hooks; the state notes the transport. A session
// routed away closes its roads first (its transport holds the same port). Null when
// local-network delivery is off or cannot start, or when the asking screen (`asker`) or
// the run's stores went during a wait. Never throws.
QCoro::Task<std::unique_ptr<services::LanTransport>> startSessionTransport(
    SessionEnvironment env, std::shared_ptr<services::SessionHookState> state,
    QPointer<services::SignalRPageService> pageService, platform::LifeWatch asker,
    std::optional<SettingsBound> settingsBound = std::nullopt);

// Disposes a transport that was not handed over; started and left to finish.
QCoro::Task<void> disposeTransport(std::unique_ptr<services::LanTransport> transport);

}  // namespace corvane::screens
