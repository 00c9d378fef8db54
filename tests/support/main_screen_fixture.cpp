/*
 * Builds a main screen with its services over an in-process backend, with fakes for sound, toasts
 * and timers, and takes it down again. SetUp makes the backend, token and window; open makes the
 * page service, store, heartbeat and desk, moves them into the screen and sets it as the
 * navigator's root. From then on the screen owns the services and the fixture watches it and the
 * page service through guarded pointers. TearDown relies on those: it deletes the window and waits
 * for the page service to be gone.
 */
#include "support/main_screen_fixture.h"

#include "platform/net_time_client.h"
#include "screens/session/startup_services.h"
#include "services/alerts/emergency_carry.h"
#include "services/cloud/reconnect_health.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "support/fake_alert_player.h"
#include "support/fake_toast_ops.h"
#include "support/navigator_window.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QTest>

namespace corvane::testing {

using backend::testing::TestOffice;

void MainScreenFixture::SetUp() {
    backend = backend::testing::startBackend();
    ASSERT_TRUE(backend);
    backend->setRecordBodies(true);
    token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // The navigator and messenger are plain pointers into this window and must not be used once
    // TearDown has reset it.
    std::tie(window, navigator, messenger) = navigatorWindow({1280, 800});
    carry = new services::EmergencyCarry(window.get());
    window->show();
}

void MainScreenFixture::TearDown() {
    // The backend is a fixture member and still runs here, so requests the services make on their
    // way out find a server.
    window.reset();
    // The services' own disposal may still be finishing.
    waitUntil([this] { return pageService.isNull(); });
    settle();
}

screens::MainScreenDeps MainScreenFixture::deps() {
    screens::MainScreenDeps deps;
    deps.prefs = &prefs;
    // One model of the device options per screen, as the application's wiring makes it.
    deps.deviceOptions = std::make_shared<services::DeviceOptionsService>(prefs);
    deps.navigator = navigator;
    deps.messenger = messenger;
    deps.emergencyCarry = carry;
    deps.timers = timers;
    // Timers and monotonicNow share one source, so a single advance() moves due timers and
    // measured time together.
    auto clock = timers;
    deps.monotonicNow = [clock] { return std::chrono::milliseconds(clock->nowMs()); };
    deps.makeAudioPlayer = [] { return std::make_unique<FakeAlertPlayer>(); };
    // No desktop notification service in tests: the fixture's record sees the toasts.
    deps.makeToastOps = [record = toasts] { return std::make_unique<FakeToastOps>(record); };
    // Answers no without touching the network; a test that needs another answer replaces it
    // through open's `adjust`.
    deps.cloudProbe = []() -> QCoro::Task<bool> { co_return false; };
    deps.makeBootScreen = [this] {
        ++bootScreensMade;
        auto* boot = new QWidget;
        boot->setObjectName(QStringLiteral("bootScreen"));
        return boot;
    };
    deps.signOut.prefs = &prefs;
    deps.signOut.credentials = &credentials;
    deps.signOut.lanRing = &lanRing;
    deps.signOut.account = &account;
    deps.signOut.makeLoginScreen = [this](std::optional<QString> message) {
        // A sign-out without a message is recorded as an empty string, so the list's length still
        // counts sign-outs.
        signOutMessages << message.value_or(QString());
        auto* login = new QWidget;
        login->setObjectName(QStringLiteral("loginScreen"));
        return login;
    };
    return deps;
}

std::unique_ptr<services::SignalRPageService> MainScreenFixture::makePageService() {
    auto coordinator = std::make_unique<services::DeliveryCoordinator>();
    services::PageServiceEnvironment env;
    env.apiBase = QUrl(backend->baseUrl());
    // The reconnect record's long outage runs on the test's clock.
    env.hub.timers = timers;
    auto service = std::make_unique<services::SignalRPageService>(std::move(coordinator),
                                                                  std::make_unique<services::Session>(), prefs, env);
    // The session is filled by hand with the test office's ids, and the token from SetUp is
    // adopted: no login request is made.
    services::Session& session = service->session();
    session.applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA, TestOffice::masterA);
    session.accountId = QString::fromLatin1(TestOffice::accountA);
    service->adoptPreparedSession(token, QStringLiteral("dev-1"), QStringLiteral("Front PC"));
    return service;
}

screens::MainScreen* MainScreenFixture::open(bool startedWithoutCloud,
                                             std::function<void(screens::MainScreenDeps&)> adjust) {
    auto service = makePageService();
    // The plain pointers are taken while `service` still owns the object; it is empty after the
    // move into the screen below.
    pageService = service.get();
    auto* coordinator = &service->coordinator();
    auto* session = &service->session();
    auto store = std::make_unique<services::SignalStore>(
        coordinator, [session] { return session->emergencyChannelId.value_or(QString()); });
    auto heartbeat = std::make_unique<services::HeartbeatService>(
        std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), backend->baseUrl());
    screens::MainScreenDeps d = deps();
    // Runs before the desk is made, so the desk and the screen both see the changed deps.
    if (adjust) adjust(d);
    // The session makes its desk beside its services, as a hand-over does.
    auto desk = screens::makeSessionDesk(*service, store.get(), d);
    auto* made = new screens::MainScreen(std::move(service), std::move(store), makeLan ? makeLan() : nullptr,
                                         startedWithoutCloud, std::move(heartbeat), std::move(desk), std::move(d));
    navigator->setRoot(made);
    screen = made;
    return made;
}

bool MainScreenFixture::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    // timeoutMs can only lengthen the wait: a value below kWaitBound is raised to it.
    return testing::waitUntil(done,
                              std::max<std::chrono::milliseconds>(kWaitBound, std::chrono::milliseconds(timeoutMs)));
}

void MainScreenFixture::dropHubUntilLevel(int level) {
    // pageService is null until open has run, so open comes first.
    services::ReconnectHealth& health = pageService->health();
    // A first connection is recorded if there was none, then episodes are added until the level is
    // reached; a level already reached adds none.
    if (!health.lastConnectAt()) health.connectSucceeded();
    while (health.level() < level) health.episodeStarted();
}

}  // namespace corvane::testing
