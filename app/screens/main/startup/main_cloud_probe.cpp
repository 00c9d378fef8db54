#include "screens/main/startup/main_cloud_probe.h"

#include "platform/bounded_task.h"
#include "platform/net_time_client.h"
#include "screens/main/shell/main_shell.h"
#include "screens/main/shell/main_task.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

namespace corvane::screens {

namespace {

Q_LOGGING_CATEGORY(lcProbe, "corvane.ui.main")

// Server errors come from a proxy or a hub that cannot take a session yet.
constexpr int kFirstServerError = 500;

QCoro::Task<void> closeTransport(std::unique_ptr<services::LanTransport> lan) {
    if (lan) co_await lan->dispose();
}

// The probe's own work, so `_probing` clears on every way out.
QCoro::Task<void> probeOnce(QPointer<MainShell> screen) {
    qCDebug(lcProbe).noquote() << "[CloudProbe] attempt: is the cloud reachable?";
    QElapsedTimer elapsed;
    elapsed.start();
    // Copied: the probe's captures must outlive its run even if the screen goes.
    const std::function<QCoro::Task<bool>()> probe = screen->deps().cloudProbe;
    const QUrl hubUrl(screen->pageService().hubUrl());
    bool reachable = false;
    if (probe) {
        const bool answered = co_await probe();
        reachable = answered;
    } else {
        const bool answered = co_await MainCloudProbe::_defaultCloudProbe(hubUrl);
        reachable = answered;
    }
    qCDebug(lcProbe).noquote() << QStringLiteral("[CloudProbe] %1 after %2ms.")
                                      .arg(reachable ? QStringLiteral("REACHABLE") : QStringLiteral("unreachable"))
                                      .arg(elapsed.elapsed());
    if (!screen || !screen->isShown() || !reachable || screen->state().header._routedBack) co_return;
    CloudRouteBackGate& gate = screen->routeBackGate();
    if (gate.lastRouteBackAt && screen->now() - *gate.lastRouteBackAt < MainCloudProbe::kRouteBackSpacing) {
        qCDebug(lcProbe).noquote() << "[CloudProbe] routed back a moment ago; waiting for the next probe.";
        co_return;
    }
    screen->state().header._routedBack = true;
    gate.lastRouteBackAt = screen->now();
    qCDebug(lcProbe).noquote() << "[CloudProbe] routing back through BootScreen for a real connect; this screen and "
                                  "its LAN transport are going away.";
    co_await MainCloudProbe::_routeBackThroughBoot(screen);
}

}  // namespace

void MainCloudProbe::_armCloudProbeIfResumed(MainShell& screen) {
    if (!screen.startedWithoutCloud()) return;
    QPointer<MainShell> guard(&screen);
    screen.state().header._cloudProbeTimer.startRepeating(screen.timers(), kPeriod, [guard] {
        if (guard) startUnawaited(_probeCloud(guard), QStringLiteral("Cloud probe"));
    });
}

QCoro::Task<void> MainCloudProbe::_probeCloud(QPointer<MainShell> screen) {
    if (!screen || !screen->startedWithoutCloud() || !screen->isShown()) co_return;
    auto& header = screen->state().header;
    if (header._probing || header._routedBack) co_return;
    header._probing = true;
    std::exception_ptr failure;
    try {
        co_await probeOnce(screen);
    } catch (...) {
        failure = std::current_exception();
    }
    if (screen) screen->state().header._probing = false;
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> MainCloudProbe::_defaultCloudProbe(QUrl hubUrl) {
    platform::NetTimeClient client(std::make_shared<platform::NetTime>());
    const platform::HttpResult result = co_await client.head(hubUrl, {}, kProbeTimeout);
    co_return result.ok() && result.status() < kFirstServerError;
}

QCoro::Task<void> MainCloudProbe::_routeBackThroughBoot(QPointer<MainShell> screen) {
    if (!screen) co_return;
    QPointer<ui::Navigator> navigator = screen->navigator();
    QPointer<ui::SnackBarMessenger> messenger = screen->messenger();
    screen->state().header._cloudProbeTimer.cancel();
    if (std::unique_ptr<services::LanTransport> lan = screen->takeLan()) {
        try {
            co_await platform::boundedBy(closeTransport(std::move(lan)), kLanCloseBound,
                                         QStringLiteral("LAN transport close"));
        } catch (const platform::TimeoutError&) {
            // A transport slow to close does not hold up the route back; it goes on closing.
        }
    }
    if (!screen || !screen->isShown() || !navigator) co_return;
    if (messenger) messenger->clear();
    const auto& makeBoot = screen->deps().makeBootScreen;
    if (!makeBoot) {
        qCWarning(lcProbe) << "[CloudProbe] no boot screen to route back through.";
        co_return;
    }
    navigator->pushReplacement(makeBoot());
}

}  // namespace corvane::screens
