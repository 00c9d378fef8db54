#include "screens/main/startup/main_cloud_probe.h"

#include "platform/unawaited_task.h"
#include "screens/main/shell/main_log.h"
#include "screens/main/shell/main_shell.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <utility>

namespace corvane::screens {

namespace {

// Server errors come from a proxy or a hub that cannot take a session yet.

}  // namespace

MainCloudProbe::MainCloudProbe(MainShell& screen) : QObject(&screen.widget()), _screen(&screen) {
    setObjectName(QStringLiteral("mainCloudProbe"));
}

MainCloudProbe::~MainCloudProbe() { stop(); }

void MainCloudProbe::stop() { _timer.cancel(); }

// The probe's own work, so `_probing` clears on every way out.
QCoro::Task<void> MainCloudProbe::_probeOnce() {
    const QPointer<MainShell> screen = _screen;
    qCDebug(lcMain).noquote() << "[CloudProbe] attempt: is the cloud reachable?";
    QElapsedTimer elapsed;
    elapsed.start();
    // Copied: the probe's captures must outlive its run even if the screen goes.
    const std::function<QCoro::Task<bool>()> probe = screen->deps().cloudProbe;
    const QUrl hubUrl(screen->pageService().hubUrl());
    const services::SessionHttp http = screen->http();
    bool reachable = false;
    if (probe) {
        const bool answered = co_await probe();
        reachable = answered;
    } else {
        const bool answered = co_await defaultCloudProbe(http, hubUrl);
        reachable = answered;
    }
    qCDebug(lcMain).noquote() << QStringLiteral("[CloudProbe] %1 after %2ms.")
                                     .arg(reachable ? QStringLiteral("REACHABLE") : QStringLiteral("unreachable"))
                                     .arg(elapsed.elapsed());
    // The probe goes with the screen: past the wait only a live screen reaches it.
    if (!screen || !screen->isShown() || !reachable || _routedBack) co_return;
    // An unanswered emergency keeps this screen and its transport: the route back waits
    // for its answer (no other probe starts meanwhile), then goes on if it still applies.
    const bool free = co_await ui::Navigator::whenRoutesFree(screen->navigator(), screen.data());
    if (!free || !screen || !screen->isShown() || _routedBack) co_return;
    CloudRouteBackGate& gate = screen->routeBackGate();
    if (gate.lastRouteBackAt && screen->now() - *gate.lastRouteBackAt < kRouteBackSpacing) {
        qCDebug(lcMain).noquote() << "[CloudProbe] routed back a moment ago; waiting for the next probe.";
        co_return;
    }
    _routedBack = true;
    gate.lastRouteBackAt = screen->now();
    qCDebug(lcMain).noquote() << "[CloudProbe] routing back through BootScreen for a real connect; this screen and "
                                 "its LAN transport are going away.";
    co_await _routeBackThroughBoot();
}

void MainCloudProbe::resumeRouteBack() {
    if (!std::exchange(_routeBackPending, false) || !_screen) return;
    platform::startUnawaited(_routeBackThroughBoot(), QStringLiteral("Route back"));
}

void MainCloudProbe::armIfResumed() {
    if (!_screen || !_screen->startedWithoutCloud()) return;
    _routeBackOnceAnswered = std::exchange(_screen->routeBackGate().routeBackOnceAnswered, false);
    _timer.startRepeating(_screen->timers(), kPeriod,
                          [this] { platform::startUnawaited(probe(), QStringLiteral("Cloud probe")); });
}

void MainCloudProbe::takeoverChanged(bool showing) {
    if (showing) {
        _takeoverSeen = true;
        return;
    }
    if (!_takeoverSeen || !_routeBackOnceAnswered) return;
    _routeBackOnceAnswered = false;
    qCDebug(lcMain).noquote() << "[CloudProbe] the emergency that cut the route back short was answered: probing now.";
    platform::startUnawaited(probe(), QStringLiteral("Cloud probe"));
}

QCoro::Task<void> MainCloudProbe::probe() {
    const QPointer<MainShell> screen = _screen;
    if (!screen || !screen->startedWithoutCloud() || !screen->isShown()) co_return;
    if (_probing || _routedBack) co_return;
    _probing = true;
    std::exception_ptr failure;
    try {
        co_await _probeOnce();
    } catch (...) {
        failure = std::current_exception();
    }
    if (screen) _probing = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> MainCloudProbe::defaultCloudProbe(services::SessionHttp http, QUrl hubUrl) {
    const bool reached = co_await services::SessionHttp::reaches(std::move(http), std::move(hubUrl), kProbeTimeout);
    co_return reached;
}

QCoro::Task<void> MainCloudProbe::_routeBackThroughBoot() {
    const QPointer<MainShell> screen = _screen;
    if (!screen) co_return;
    QPointer<ui::Navigator> navigator = screen->navigator();
    QPointer<ui::SnackBarMessenger> messenger = screen->messenger();
    _timer.cancel();
    // An emergency on screen is answered first.
    const bool free = co_await ui::Navigator::whenRoutesFree(navigator, screen.data());
    if (!free || !screen || !navigator) co_return;
    if (!screen->isShown()) {
        // Covered meanwhile: replacing the top would replace the other screen. The
        // route back waits for the return.
        _routeBackPending = true;
        co_return;
    }
    if (messenger) messenger->clear();
    const auto& makeBoot = screen->deps().makeBootScreen;
    if (!makeBoot) {
        qCWarning(lcMain) << "[CloudProbe] no boot screen to route back through.";
        co_return;
    }
    // The transport and the session hear on until the new session does: no moment without a road.
    if (navigator->pushReplacement(makeBoot())) screen->keepRoadsUntilHandedOver();
}

}  // namespace corvane::screens
