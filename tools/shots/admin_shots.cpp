// The administration and diagnostics screens in their named states.

#include "platform/preferences/memory_preference_store.h"
#include "screens/about/about_screen.h"
#include "screens/network_health/network_health_screen.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/page/page_service.h"
#include "shot_list.h"
#include "support/fake_clipboard.h"

namespace corvane::shots {
namespace {

// A page service that reaches no backend, with the identity the hub gave it.
services::SignalRPageService* pageService(ShotStage& stage, platform::PreferenceStore& prefs) {
    services::PageServiceEnvironment env;
    env.apiBase = QUrl(QStringLiteral("http://127.0.0.1:9"));
    auto* page = new services::SignalRPageService(std::make_unique<services::DeliveryCoordinator>(),
                                                  std::make_unique<services::Session>(), prefs, env);
    QObject::connect(&stage, &QObject::destroyed, [page] { delete page; });
    page->session().applyConnectionCreated(QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438"),
                                           QStringLiteral("conn-7Qx2"), QStringLiteral("dev-front-desk-01"),
                                           QStringLiteral("corvane"), QStringLiteral("user-3"));
    const QStringList lines{
        QStringLiteral("Connecting to wss://hub (account=6513…, tenant=corvane, device=dev-front…)…"),
        QStringLiteral("CONNECTED (state=Connected). Waiting for NotifyConnectionCreated…"),
        QStringLiteral("Loaded 4 channel names (3 live)."), QStringLiteral("SignInDevice POST 200 ✅"),
        QStringLiteral("telemetry skipped: within 6h cooldown.")};
    for (const QString& line : lines) page->diagnostics.offer(line);
    return page;
}

enum class Health { connected, dropping, internetDown };

void networkHealth(ShotStage& stage, Health health) {
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    auto* page = pageService(stage, *prefs);
    static testing::FakeClipboard clipboard;
    screens::NetworkHealthDeps deps;
    deps.prefs = prefs;
    deps.clipboard = &clipboard;
    auto state = services::PageConnectionState::connected;
    if (health == Health::dropping) {
        for (int i = 0; i < 4; ++i) {
            page->health.episodeStarted();
            page->health.connectSucceeded();
        }
        page->diagnostics.offer(QStringLiteral("Broadcast POST FAILED ❌ (after retries)"));
        page->diagnostics.offer(QStringLiteral("Disconnected."));
    } else {
        page->health.connectSucceeded();
    }
    if (health == Health::internetDown) {
        page->health.episodeStarted();
        state = services::PageConnectionState::disconnected;
        deps.peerView = [] {
            screens::LanSnapshot lan;
            lan.peers = {services::LanPeer{QStringLiteral("192.168.1.24"), QStringLiteral("dev-op-2"),
                                           QDateTime::currentDateTime()}};
            lan.connected = {QStringLiteral("192.168.1.24")};
            return lan;
        };
    }
    stage.fill(new screens::NetworkHealthScreen(*page, state, nullptr, deps));
    stage.settle(100);
}

QCoro::Task<QMap<QString, QString>> fixedVersion() {
    QMap<QString, QString> info{{QStringLiteral("version"), QStringLiteral("1.4.2")},
                                {QStringLiteral("build"), QStringLiteral("57")}};
    co_return info;
}

const std::vector<ShotState> kShots{
    {"health-connected", [](ShotStage& s) { networkHealth(s, Health::connected); }},
    {"health-dropping", [](ShotStage& s) { networkHealth(s, Health::dropping); }},
    {"health-internet-down-local-peer", [](ShotStage& s) { networkHealth(s, Health::internetDown); }},
    {"about",
     [](ShotStage& s) {
         screens::AboutScreenDeps deps;
         deps.appInfo = &fixedVersion;
         s.fill(new screens::AboutScreen(deps));
         s.settle(50);
     }},
};

}  // namespace

const std::vector<ShotState>& adminShots() { return kShots; }

}  // namespace corvane::shots
