/*
 * Carries the services of one sign-in attempt from their construction to their hand-over or
 * disposal. The constructor builds the set, connect signs its page service on, and handOver starts
 * the local-network transport and offers both to the main screen. connect and handOver throw once
 * the set is gone, so they have to run before dispose. What was not handed over is released by
 * dispose, or by the destructor when nobody awaited dispose; both begin with the transport.
 */
#include "screens/entry/login_attempt.h"

#include "platform/last_work.h"
#include "platform/unawaited_task.h"
#include "screens/entry/startup_screens.h"
#include "services/delivery/signal_store.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"

#include <stdexcept>

namespace corvane::screens {

LoginAttempt::LoginAttempt(StartupServices services)
    : _services(std::move(services)),
      _state(std::make_shared<services::SessionHookState>(QStringLiteral("[LoginScreen]"))) {
    _set = buildSessionServices(_services.session, _state, SessionBuildOrder::login);
}

LoginAttempt::~LoginAttempt() {
    // An attempt dropped without its dispose still lets nothing run on.
    platform::LastWork* last = _services.session.lastWork;
    if (_transport) {
        QCoro::Task<void> disposing = disposeTransport(std::move(_transport));
        if (last) last->start(std::move(disposing), QStringLiteral("Local network dispose"));
    }
    if (_set) {
        QCoro::Task<void> disposing = disposeSessionServices(std::move(_set));
        if (last) last->start(std::move(disposing), QStringLiteral("Session services dispose"));
    }
}

QCoro::Task<void> LoginAttempt::connect(LoginSignedIn in) {
    if (!_set || !_set->pageService) throw std::logic_error("the attempt's services are gone");
    // A non-empty legacy account wins; otherwise the account id of the sign-in is passed, which
    // may itself be empty.
    const QString fallback = !in.result.legacyAccount.isEmpty() ? in.result.legacyAccount : in.accountId;
    const QString deviceId = in.deviceId;
    const QString email = in.email;
    const QString token = in.result.jwt;
    QCoro::Task<void> connecting = _set->pageService->connect(deviceId, email, fallback, token);
    co_await std::move(connecting);
}

QCoro::Task<bool> LoginAttempt::handOver(QWidget* screen, platform::LifeWatch screenLife) {
    if (!_set || !_set->pageService) throw std::logic_error("the attempt's services are gone");
    platform::startUnawaited(_set->pageService->seedSignalHistory(_set->signalStore.get()),
                             QStringLiteral("login attempt: seedSignalHistory"));
    const QPointer<services::SignalRPageService> pageService = _set->pageService.get();
    std::unique_ptr<services::LanTransport> started =
        co_await startSessionTransport(_services.session, _state, pageService, screenLife);
    // Stored before the life check, so that a transport started for a screen that has gone is
    // still found by dispose or the destructor.
    _transport = std::move(started);
    // The screen went while the transport started: the dispose that follows takes everything.
    if (!screenLife.alive()) co_return false;
    const bool handed = handOverFromEntry(screen, _services, _set, _transport, false);
    _handedOver = handed;
    co_return handed;
}

QCoro::Task<void> LoginAttempt::dispose() {
    if (_handedOver) co_return;
    // Moving both members into locals leaves them null, so the destructor does not dispose them a
    // second time, even if it runs while this coroutine waits.
    std::unique_ptr<services::LanTransport> transport = std::move(_transport);
    std::unique_ptr<SessionServices> set = std::move(_set);
    if (transport) co_await disposeTransport(std::move(transport));
    co_await disposeSessionServices(std::move(set));
}

}  // namespace corvane::screens
