// The boot screen's sequences: the start, the connect attempts, the resume from
// cache, the hand-over and the transport start. Every step after a wait checks
// that the screen is still there (and shown) before it touches it.

#include "platform/exception_text.h"
#include "platform/net_time_client.h"
#include "platform/timers/timer_wait.h"
#include "screens/entry/boot_screen.h"
#include "services/auth/account_service.h"
#include "services/auth/account_state.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_refresher.h"
#include "services/auth/token_store.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_store.h"
#include "services/lan/lan_key_provisioner.h"
#include "services/lan/lan_key_store.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"

#include <QLoggingCategory>

#include <stdexcept>

namespace corvane::screens {
namespace {

Q_LOGGING_CATEGORY(lcBoot, "corvane.BootScreen")

// A session resumed without the cloud does not wait out the query bound of a
// backend that just failed to answer: the transport starts with the defaults.
constexpr std::chrono::milliseconds kSettingsBoundWithoutCloud{2000};

const QString kSessionExpired = QStringLiteral("Session expired. Please sign in");
// A keyring that cannot be read is not "signed out": say so, keep the stored session.
const QString kCredentialsUnreadable =
    QStringLiteral("Couldn’t read the saved session on this device. Please sign in.");

// Turns a failed result into an exception, so that stored-value errors in _connect and
// _resumeFromCache reach the same catch block as connection errors. The text reads like "device id
// unreadable: " followed by the store's own message.
template <typename Result>
void require(const Result& result, const char* what) {
    if (!result.ok()) throw std::runtime_error(std::string(what) + ": " + result.error().message.toStdString());
}

// Works on the stores alone and touches no screen, so it can finish after the boot screen has
// gone. A failed clear is only logged, and callers carry on to their next step regardless.
QCoro::Task<void> clearTokens(platform::CredentialStore* credentials, platform::PreferenceStore* prefs) {
    if (!credentials || !prefs) co_return;
    services::TokenStore tokens(*credentials, *prefs);
    const services::TokenStatus cleared = co_await tokens.clear();
    if (!cleared.ok())
        qCWarning(lcBoot).noquote() << "[BootScreen] stored tokens not cleared:" << cleared.error().message;
}

}  // namespace

// Decides from the stored token where the start leads: to the login screen, or into _connect with
// the freshest token to be had. Each branch that ends at the login emits settled itself; the
// connecting branch leaves that to _connect.
QCoro::Task<void> BootScreen::_bootstrap() {
    // After any wait the screen may be destroyed, so members are reached through self once it has
    // been checked, and the services are copied into the coroutine frame.
    const QPointer<BootScreen> self(this);
    const StartupServices services = _services;
    platform::PreferenceStore* prefs = services.session.prefs;
    platform::CredentialStore* credentials = services.session.credentials;
    services::TokenRefresher* refresher = services.session.refresher;
    if (!prefs || !credentials) {
        _goLogin(std::nullopt);
        emit settled();
        co_return;
    }
    services::TokenStore tokens(*credentials, *prefs);
    const services::TokenResult<std::optional<QString>> stored = co_await tokens.jwt();
    if (!self) co_return;
    // A read error and a missing token part ways here: the error brings a message and leaves the
    // stored tokens alone, while a missing token leads to the plain login.
    if (!stored.ok()) {
        qCWarning(lcBoot).noquote() << "[BootScreen] stored session unreadable:" << stored.error().message;
        self->_goLogin(kCredentialsUnreadable);
        emit self->settled();
        co_return;
    }
    if (!stored.value()) {
        self->_goLogin(std::nullopt);
        emit self->settled();
        co_return;
    }
    QString token = *stored.value();
    bool canRefresh = false;
    if (refresher) {
        // Loaded before canRefresh is asked, so that the answer rests on the refresher's loaded
        // state.
        co_await refresher->load();
        if (!self) co_return;
        canRefresh = refresher->canRefresh();
    }
    if (canRefresh) {
        // The refresher is told whether the token has already run out. When it returns nothing,
        // the stored token stays in use.
        const bool expired = services::AuthService::isExpired(token);
        const std::optional<QString> fresh = co_await refresher->ensureFresh(expired);
        if (!self) co_return;
        if (fresh) token = *fresh;
    }
    // An expired token still goes on if a refresher can renew it. So with the network down and the
    // refresh unanswered, the attempts run and the resume from cache stays within reach, instead
    // of the user being signed out.
    if (!services::AuthService::isExpired(token) || canRefresh) {
        services::AuthService::logTokenLifetime(token);
        // Kept for _onRetry, which does nothing until a token is set.
        self->_token = token;
        if (services.session.account) co_await services::AccountService::restore(*services.session.account, *prefs);
        if (!self) co_return;
        co_await self->_connect(token, 1);
        co_return;
    }
    co_await clearTokens(credentials, prefs);
    if (!self) co_return;
    self->_goLogin(kSessionExpired);
    emit self->settled();
}

// Runs the attempts in one loop until the session is handed over, the backend rejects the token,
// the attempts run out or the screen goes. Every attempt builds its own set of services and
// disposes of it on failure, so nothing of a failed connection carries into the next.
QCoro::Task<void> BootScreen::_connect(QString token, int attempt) {
    const QPointer<BootScreen> self(this);
    const StartupServices services = _services;
    const std::shared_ptr<SessionHookState> state = _state;
    platform::PreferenceStore* prefs = services.session.prefs;
    platform::CredentialStore* credentials = services.session.credentials;

    for (;; ++attempt) {
        // Also the check after the retry delay at the bottom of the loop, during which the screen
        // may have gone.
        if (attempt > services.connect.maxAttempts || !self || !self->stillShown()) co_return;
        self->showProgress(attempt);
        std::unique_ptr<SessionServices> set;
        // A catch block cannot contain co_await, so the exception is stored there and the awaited
        // clean-up follows after the block.
        std::exception_ptr failure;
        try {
            set = buildSessionServices(services.session, state, SessionBuildOrder::boot);
            // Tells _resumeFromCache that services could be built; without this it declines at
            // once.
            self->_setBuilt = true;
            services::DeviceStore devices(*prefs);
            const platform::PrefResult<QString> deviceId = co_await devices.deviceId();
            require(deviceId, "device id unreadable");
            const platform::PrefResult<std::optional<QString>> last = co_await devices.lastAccount();
            require(last, "last account unreadable");
            const QString id = deviceId.value();
            const QString email = services::AuthService::extractEmail(token).value_or(QString());
            const QString fallback = last.value().value_or(QString());
            // Named local: GCC 12 leaks a co_await temporary when the statement throws.
            QCoro::Task<void> connecting = set->pageService->connect(id, email, fallback, token);
            // Limits the connect to attemptTimeout.
            co_await platform::boundedOn(services.bootTimers, std::move(connecting), services.connect.attemptTimeout,
                                         QStringLiteral("connect"));
            const QString accountId = services::AuthService::extractAccountUid(token).value_or(QString());
            // A token without an account id records no account instead of an empty string.
            const std::optional<QString> recorded =
                accountId.isEmpty() ? std::nullopt : std::optional<QString>(accountId);
            const platform::PrefStatus noted = co_await services::recordAccountOnBoot(*prefs, recorded);
            require(noted, "account not recorded");
            if (!self || !self->stillShown()) {
                co_await disposeSessionServices(std::move(set));
                co_return;
            }
            // The key check needs an account id, the credential store and the ring; if one is
            // missing, the session goes straight to the hand-over.
            if (!accountId.isEmpty() && credentials && services.session.lanRing) {
                const services::LanKeyStore keys(*credentials, prefs, *services.session.lanRing, accountId);
                const services::LanKeyPresence presence = co_await keys.hasKey();
                // The cloud connection worked, but this device holds no LAN key for the account.
                // The session is taken down and the tokens are cleared before the gate appears, so
                // a restart at this point leads to a sign-in and not back into the same session.
                if (presence == services::LanKeyPresence::absent) {
                    co_await disposeSessionServices(std::move(set));
                    const QString gateEmail = email;
                    co_await clearTokens(credentials, prefs);
                    if (self && self->stillShown()) {
                        self->showGate(gateEmail);
                        emit self->settled();
                    }
                    co_return;
                }
                // A key store that cannot be read is not "no key": the session goes on.
                if (presence == services::LanKeyPresence::unreadable)
                    qCWarning(lcBoot).noquote() << "[BootScreen] LAN key store unreadable: one-time sign-in skipped";
                if (!self || !self->stillShown()) {
                    co_await disposeSessionServices(std::move(set));
                    co_return;
                }
            }
            // Started before the next line moves the set away, and not awaited here, so the
            // hand-over does not wait for the history.
            auto seeding = set->pageService->seedSignalHistory(set->signalStore.get());
            // The false means the cloud answered, which lets the LAN key step run.
            co_await self->_handOverToMainScreen(std::move(set), false);
            if (self) emit self->settled();
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }

        // Reached only after an exception, since every path through the try block returns.
        co_await disposeSessionServices(std::move(set));
        const platform::ConnectFailure kind = platform::classifyConnectFailure(failure);
        const QString text = platform::exceptionText(failure);
        qCWarning(lcBoot).noquote() << QStringLiteral("[BootScreen] connect attempt %1 failed (%2): %3")
                                           .arg(attempt)
                                           .arg(platform::connectFailureName(kind), text);
        // A rejection ends the loop at once, with neither a retry nor a resume from cache. The
        // tokens are cleared even if the screen has gone, so the next start does not offer them
        // again.
        if (kind == platform::ConnectFailure::rejected) {
            co_await clearTokens(credentials, prefs);
            if (self && self->stillShown()) {
                self->showFailure(kind, text);
                emit self->settled();
            }
            co_return;
        }
        if (!self || !self->stillShown()) co_return;
        // With maxAttempts at 3, failures 1 and 2 wait for retryDelay and go round again, while
        // failure 3 tries the cache. If that declines too, the error shown is the one from attempt
        // 3.
        if (attempt >= services.connect.maxAttempts) {
            const bool handed = co_await self->_resumeFromCache(token);
            if (handed || !self) co_return;
            if (self->stillShown()) self->showFailure(kind, text);
            emit self->settled();
            co_return;
        }
        co_await platform::waitOn(services.bootTimers, services.connect.retryDelay);
    }
}

// Opens the main screen without a cloud connection, from what prepareSession can set up on its
// own. Returns true only if the main screen took over; on false the set built here has been
// disposed of and the caller shows the failure.
QCoro::Task<bool> BootScreen::_resumeFromCache(QString token) {
    const QPointer<BootScreen> self(this);
    if (!_setBuilt) co_return false;
    const StartupServices services = _services;
    std::unique_ptr<SessionServices> set = buildSessionServices(services.session, _state, SessionBuildOrder::boot);
    std::exception_ptr failure;
    try {
        services::DeviceStore devices(*services.session.prefs);
        const platform::PrefResult<QString> deviceId = co_await devices.deviceId();
        require(deviceId, "device id unreadable");
        const platform::PrefResult<std::optional<QString>> last = co_await devices.lastAccount();
        require(last, "last account unreadable");
        const QString id = deviceId.value();
        const QString fallback = last.value().value_or(QString());
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        QCoro::Task<QString> preparing = set->pageService->prepareSession(id, fallback, token);
        const QString account = co_await std::move(preparing);
        Q_UNUSED(account);
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked before the failure, because a screen that is gone or covered ends the resume whether
    // or not the preparation worked.
    if (!self || !self->stillShown()) {
        co_await disposeSessionServices(std::move(set));
        co_return false;
    }
    if (failure) {
        qCWarning(lcBoot).noquote() << QStringLiteral("[BootScreen] resume declined: ") +
                                           platform::exceptionText(failure);
        co_await disposeSessionServices(std::move(set));
        // Makes a further resume decline until _connect has built a set again.
        if (self) self->_setBuilt = false;
        co_return false;
    }
    const bool handed = co_await self->_handOverToMainScreen(std::move(set), true);
    co_return handed;
}

// Owns the set from here on: it goes either to the main screen or to disposeSessionServices. The
// transport is started first, so the main screen receives both together.
QCoro::Task<bool> BootScreen::_handOverToMainScreen(std::unique_ptr<SessionServices> set, bool startedWithoutCloud) {
    const QPointer<BootScreen> self(this);
    const QPointer<services::SignalRPageService> pageService = set ? set->pageService.get() : nullptr;
    co_await _startLanIfPossible(pageService, !startedWithoutCloud);
    if (!self || !self->stillShown()) {
        // The transport is disposed of before the session services, since it was started with
        // their page service.
        if (self && self->_transport) co_await disposeTransport(std::move(self->_transport));
        co_await disposeSessionServices(std::move(set));
        co_return false;
    }
    // Set before the call, so it already holds while the main screen is being put in place, and
    // taken back if the hand-over is declined.
    self->_handedOver = true;
    // The set and the transport are unique pointers passed by reference, so the callee can take
    // them over, while a set it declines is still here to dispose of.
    const bool handed = handOverToMainScreen(self, self->_services, set, self->_transport, startedWithoutCloud);
    if (!handed) {
        self->_handedOver = false;
        co_await disposeSessionServices(std::move(set));
    }
    co_return handed;
}

// Fetches the LAN key if keyStep asks for it, then starts the transport and leaves it in
// _transport for the hand-over. No result of the key step stops the transport from being started.
QCoro::Task<void> BootScreen::_startLanIfPossible(QPointer<services::SignalRPageService> pageService, bool keyStep) {
    // The flag is set before the first wait, so a second call returns at once, even while the
    // first is still running.
    if (_transportStarted) co_return;
    _transportStarted = true;
    const QPointer<BootScreen> self(this);
    const StartupServices services = _services;
    const std::shared_ptr<SessionHookState> state = _state;
    platform::PreferenceStore* prefs = services.session.prefs;
    platform::CredentialStore* credentials = services.session.credentials;
    if (keyStep && prefs && credentials && services.session.lanRing) {
        services::TokenStore tokens(*credentials, *prefs);
        const services::TokenResult<std::optional<QString>> stored = co_await tokens.jwt();
        // An unreadable token and a missing one both become an empty string, which skips the key
        // step.
        const QString token = stored.ok() ? stored.value().value_or(QString()) : QString();
        if (!token.isEmpty()) {
            services::DeviceStore devices(*prefs);
            const platform::PrefResult<std::optional<QString>> chosen = co_await devices.chosenAccount();
            const std::optional<QString> account = chosen.ok() ? chosen.value() : std::nullopt;
            // The key store is opened for the account named in the token, while the provisioner is
            // also given the account chosen on this device; with none chosen, or an unreadable
            // choice, it gets no account.
            const QString keyAccount = services::AuthService::extractAccountUid(token).value_or(QString());
            const services::LanKeyStore keys(*credentials, prefs, *services.session.lanRing, keyAccount);
            const services::LanKeyProvisioner provisioner(
                std::make_shared<platform::NetTimeClient>(services.session.netTime), keys,
                services.session.accountBase);
            const services::LanKeyProvisionOutcome outcome = co_await provisioner.ensure(account, token);
            qCInfo(lcBoot).noquote() << "[LanKey] provisioning:" << services::toText(outcome);
            if (services.session.account) {
                // Not awaited: the profile arrives when the account service answers.
                services::AccountService::refresh(
                    account, token,
                    std::make_unique<services::AccountService>(*services.session.account, *prefs,
                                                               services.session.netTime, services.session.accountBase));
            }
        }
    }
    // Only a resume without the cloud sets a bound, of 2000 ms on the boot timers. After a normal
    // connect it stays empty.
    std::optional<SettingsBound> bound;
    if (!keyStep) bound = SettingsBound{kSettingsBoundWithoutCloud, services.bootTimers};
    std::unique_ptr<services::LanTransport> transport =
        co_await startSessionTransport(services.session, state, pageService, bound);
    // Without the screen nobody would own the transport, so it is disposed of here. A screen that
    // is alive but no longer shown still receives it, and _handOverToMainScreen then disposes of
    // it.
    if (!self) {
        co_await disposeTransport(std::move(transport));
        co_return;
    }
    self->_transport = std::move(transport);
}

// Starts a new round of attempts from the failure view, renewing the token first if possible. It
// follows the same rule as _bootstrap: only an expired token that cannot be refreshed leads to the
// login.
QCoro::Task<void> BootScreen::_onRetry() {
    // _busy stays set through the whole round, so repeated taps do not start a second _connect
    // beside the first.
    if (!_token || _busy) co_return;
    const QPointer<BootScreen> self(this);
    _busy = true;
    const StartupServices services = _services;
    QString token = *_token;
    services::TokenRefresher* refresher = services.session.refresher;
    // Needs no load here, because _bootstrap loads the refresher before it sets _token.
    const bool canRefresh = refresher && refresher->canRefresh();
    if (canRefresh) {
        const std::optional<QString> fresh = co_await refresher->ensureFresh(services::AuthService::isExpired(token));
        if (!self) co_return;
        if (fresh) token = *fresh;
        // Stored back, so a later retry starts from the newest token.
        self->_token = token;
    }
    if (!services::AuthService::isExpired(token) || canRefresh) {
        // Counting starts again at 1, which gives each retry the full number of attempts.
        co_await self->_connect(token, 1);
        if (self) self->_busy = false;
        co_return;
    }
    co_await clearTokens(services.session.credentials, services.session.prefs);
    if (!self) co_return;
    self->_busy = false;
    self->_goLogin(kSessionExpired);
    emit self->settled();
}

void BootScreen::_onSignInInstead() {
    // Screen and services are passed as arguments, which a coroutine copies into its own frame, so
    // both stay valid across the wait.
    const QPointer<BootScreen> self(this);
    const StartupServices services = _services;
    // Cleared first, so the next start goes to the login screen too.
    // No captures: a coroutine lambda's captures die at its first suspension.
    [](QPointer<BootScreen> screen, StartupServices s) -> QCoro::Task<void> {
        co_await clearTokens(s.session.credentials, s.session.prefs);
        if (!screen) co_return;
        screen->_goLogin(std::nullopt);
        emit screen->settled();
    }(self, services);
}

void BootScreen::_onGateSignIn() {
    // Hands the gate's email on to the login screen. There is no wait here, so the members are
    // used directly.
    _goLogin(std::nullopt, _gateEmail);
    emit settled();
}

}  // namespace corvane::screens
