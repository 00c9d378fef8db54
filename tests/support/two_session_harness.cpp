#include "support/two_session_harness.h"

#include "backend/backend_test_support.h"
#include "platform/hub/hub_retry_policy.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/incoming_overlay.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "services/auth/token_refresher.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/lan/lan_test_support.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "services/window/window_service.h"
#include "support/event_drain.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTest>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace corvane::testing {

namespace {

using namespace std::chrono_literals;
using models::Json;

// The hub's reconnect waits shortened: its policy has its own tests.
class QuickPolicy : public platform::HubRetryPolicy {
public:
    std::optional<std::chrono::milliseconds> nextRetryDelay(const platform::HubRetryContext&) override { return 50ms; }
};

// The main screen owns its player: this one hands every call to the session's fake.
class ForwardingPlayer final : public platform::AlertPlayer {
public:
    explicit ForwardingPlayer(FakeAlertPlayer& target) : _target(target) {}
    QCoro::Task<void> play(QString asset) override { return _target.play(std::move(asset)); }
    void stop() override { _target.stop(); }
    void setLooping(bool looping) override { _target.setLooping(looping); }
    void setVolume(double volume) override { _target.setVolume(volume); }

private:
    FakeAlertPlayer& _target;
};

struct Outcome {
    std::exception_ptr error;
};

QCoro::Task<Outcome> tryConnect(services::SignalRPageService* service, QString device, QString email, QString token) {
    Outcome outcome;
    try {
        QCoro::Task<void> connecting = service->connect(device, email, QString(), token);
        co_await std::move(connecting);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

}  // namespace

OfficeSession::OfficeSession() = default;

OfficeSession::~OfficeSession() = default;

int OfficeSession::pagesWithId(const QString& id) const {
    return int(std::count_if(pages.begin(), pages.end(), [&](const auto& p) { return p.signalId() == id; }));
}

int OfficeSession::acksOf(const QString& id) const {
    return int(std::count_if(acks.begin(), acks.end(), [&](const auto& a) { return a.signalId() == id; }));
}

TwoSessionHarness::TwoSessionHarness()
    : _keys(std::make_unique<LanTestKeys>()),
      _a(std::make_unique<OfficeSession>()),
      _b(std::make_unique<OfficeSession>()) {
    _keys->ring = {lanKey(1, 'k')};
    _a->deviceId = QStringLiteral("dev-front");
    _a->email = QStringLiteral("owner@sample-office.test");
    _a->password = QStringLiteral("sample-owner-pass");
    _a->address = QStringLiteral("127.0.0.2");
    _b->deviceId = QStringLiteral("dev-back");
    _b->email = QStringLiteral("frontdesk@sample-office.test");
    _b->password = QStringLiteral("sample-member-pass");
    _b->address = QStringLiteral("127.0.0.3");
}

TwoSessionHarness::~TwoSessionHarness() {
    tearDown(*_a);
    tearDown(*_b);
    // Requests the services left in flight end first.
    drainEvents();
}

bool TwoSessionHarness::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return waitUntil(done, std::max<std::chrono::milliseconds>(kWaitBound, std::chrono::milliseconds(timeoutMs)));
}

bool TwoSessionHarness::start(Options options) {
    backend::BackendSettings settings;
    settings.port = 0;
    settings.recordBodies = true;
    _backend = std::make_unique<backend::LocalBackend>(settings);
    QString error;
    if (!_backend->loadSeedFile(SampleOffice::seedFile, &error) || !_backend->start(&error)) {
        ADD_FAILURE() << error.toStdString();
        return false;
    }
    if (options.lan) {
        _lanPort = freeLoopbackPort({_a->address, _b->address});
        if (_lanPort == 0) {
            ADD_FAILURE() << "no free loopback port";
            return false;
        }
    }
    for (OfficeSession* s : {_a.get(), _b.get()})
        if (!setUp(*s, options)) return false;
    if (options.lan && !pairLan()) return false;
    return true;
}

bool TwoSessionHarness::setUp(OfficeSession& s, const Options& options) {
    const QString base = _backend->baseUrl();
    backend::testing::Http http(base);
    const auto login = http.postJson(
        QStringLiteral("/v1/login"),
        Json{{"email", s.email.toStdString()}, {"password", s.password.toStdString()}, {"refreshable", true}});
    if (login.status != 200) {
        ADD_FAILURE() << "login " << s.email.toStdString() << ": " << login.body.toStdString();
        return false;
    }
    s.token = models::textOf(models::exact(*login.json(), "accessToken"));
    s.credentials.put(QStringLiteral("jwt_v1"), s.token);
    s.credentials.put(QStringLiteral("refresh_v1"), models::textOf(models::exact(*login.json(), "refreshToken")));
    (void)s.prefs.writeText(QStringLiteral("chosen_account_v1"), SampleOffice::account);
    (void)s.prefs.writeText(QStringLiteral("device_id_v1"), s.deviceId);
    auto netTime = std::make_shared<platform::NetTime>();
    s.refresher = std::make_unique<services::TokenRefresher>(s.credentials, s.prefs, netTime, base);
    QCoro::waitFor(s.refresher->load());
    s.ownHeartbeat =
        std::make_unique<services::HeartbeatService>(std::make_shared<platform::NetTimeClient>(netTime), base);

    services::PageServiceEnvironment env;
    env.apiBase = QUrl(base);
    env.netTime = netTime;
    env.hub.accountBase = base;
    env.hub.heartbeat = s.ownHeartbeat.get();
    env.hub.refresher = s.refresher.get();
    env.hub.hubTuning = [](platform::HubConnection::Options& o) { o.retryPolicy = std::make_shared<QuickPolicy>(); };
    s.ownService = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                                  std::make_unique<services::Session>(), s.prefs, env);
    services::SignalRPageService* service = s.ownService.get();
    s.service = service;
    OfficeSession* self = &s;
    QObject::connect(&service->coordinator(), &services::DeliveryCoordinator::pages,
                     [self](const models::NotifySignalBroadcasted& p) { self->pages << p; });
    QObject::connect(&service->coordinator(), &services::DeliveryCoordinator::acks,
                     [self](const models::NotifySignalAcknowledged& a) { self->acks << a; });
    s.ownStore = std::make_unique<services::SignalStore>(
        &service->coordinator(), [service] { return service->session().emergencyChannelId.value_or(QString()); });
    s.store = s.ownStore.get();

    // The window: a navigator (its root screen comes below), snack bars on the root.
    s.root = std::make_unique<QWidget>();
    s.root->resize(1280, 800);
    auto* column = new QVBoxLayout(s.root.get());
    column->setContentsMargins(0, 0, 0, 0);
    s.navigator = new ui::Navigator(s.root.get());
    column->addWidget(s.navigator);
    ui::SnackBarTimings quick;
    quick.enter = 1ms;
    quick.exit = 1ms;
    s.messenger = new ui::SnackBarMessenger(s.root.get(), quick);
    QObject::connect(s.messenger, &ui::SnackBarMessenger::shown,
                     [self](quint64) { self->bars << self->messenger->currentText(); });
    services::WindowTimings timings;
    timings.dropBack = 10ms;
    s.window = std::make_unique<services::WindowService>(s.windowOps, s.prefs, timings);

    if (options.prepare) options.prepare(s);
    const std::exception_ptr error = QCoro::waitFor(tryConnect(service, s.deviceId, s.email, s.token)).error;
    if (error) {
        ADD_FAILURE() << "connect " << s.email.toStdString();
        return false;
    }
    if (!waitFor([service] { return service->session().masterChannelId.has_value(); })) {
        ADD_FAILURE() << "no channels for " << s.email.toStdString();
        return false;
    }
    if (options.lan && !startLan(s, _lanPort)) return false;

    if (options.mainScreen)
        mountMainScreen(s);
    else
        mountIncoming(s);
    QObject::connect(s.incoming, &screens::IncomingController::incomingChanged, [self] {
        if (self->incoming->incoming()) self->incomingSeen << self->incoming->incoming()->signalId();
    });
    s.root->show();
    if (options.mainScreen) {
        // The screen's audio probe plays the silent sound once; the tests count alerts after it.
        waitFor([self] { return self->player.played.contains(u"sounds/silence.mp3"); }, 2000);
        s.player.played.clear();
    }
    return true;
}

void TwoSessionHarness::mountMainScreen(OfficeSession& s) {
    screens::MainScreenDeps deps;
    deps.prefs = &s.prefs;
    deps.navigator = s.navigator;
    deps.messenger = s.messenger;
    deps.window = s.window.get();
    FakeAlertPlayer* player = &s.player;
    deps.makeAudioPlayer = [player] { return std::make_unique<ForwardingPlayer>(*player); };
    deps.makeToastOps = [record = s.toasts] { return std::make_unique<FakeToastOps>(record); };
    deps.cloudProbe = []() -> QCoro::Task<bool> { co_return true; };
    deps.makeBootScreen = [] { return new QWidget; };
    deps.signOut.prefs = &s.prefs;
    deps.signOut.makeLoginScreen = [](std::optional<QString>) { return new QWidget; };
    auto* main = new screens::MainScreen(std::move(s.ownService), std::move(s.ownStore), std::move(s.ownLan), false,
                                         std::move(s.ownHeartbeat), std::move(deps));
    s.navigator->setRoot(main);
    s.mainScreen = main;
    s.screen = main;
    s.incoming = &main->incoming()->controller();
    s.bannerView = main->incoming()->bannerView();
    s.takeoverView = main->incoming()->takeoverView();
    s.replyGridView = main->incoming()->replyGridView();
}

void TwoSessionHarness::mountIncoming(OfficeSession& s) {
    s.screen = new QWidget;
    s.screen->setObjectName(QStringLiteral("screen-") + s.deviceId);
    s.navigator->setRoot(s.screen);
    screens::IncomingDeps deps;
    deps.pageService = s.service;
    deps.signalStore = s.store;
    deps.prefs = &s.prefs;
    deps.player = &s.player;
    deps.toastOps = std::make_unique<FakeToastOps>(s.toasts);
    deps.window = s.window.get();
    deps.navigator = s.navigator;
    deps.screen = s.screen;
    deps.messenger = s.messenger;
    s.ownIncoming = std::make_unique<screens::IncomingController>(std::move(deps));
    s.incoming = s.ownIncoming.get();
    s.overlay = new screens::IncomingOverlay(*s.incoming, s.screen);
    s.bannerView = s.overlay->bannerView();
    s.takeoverView = s.overlay->takeoverView();
    s.replyGridView = s.overlay->replyGridView();
    QCoro::waitFor(s.incoming->start());
}

bool TwoSessionHarness::startLan(OfficeSession& s, int port) {
    services::SignalRPageService* service = s.service;
    services::LanTransport::Hooks hooks;
    hooks.accountIdNow = [service] {
        const services::Session& session = service->session();
        return session.serverAccountId.value_or(session.accountId.value_or(QString()));
    };
    hooks.deliverFromLan = [service](const models::NotifySignalBroadcasted& p) {
        service->coordinator().deliverSignal(p);
    };
    hooks.deliverAckFromLan = [service](const models::NotifySignalAcknowledged& a) {
        service->coordinator().deliverAck(a);
    };
    hooks.deviceId = s.deviceId;
    hooks.emergencyChannelIdNow = [service] { return service->session().emergencyChannelId; };
    hooks.keyFor = _keys->lookup();
    hooks.selectionNow = [service] { return service->session().selectionSet(); };
    hooks.sendKeys = _keys->sendKeys();
    s.ownLan = services::LanTransport::maybeCreate(std::move(hooks), loopbackOptions(s.address, port));
    s.lan = s.ownLan.get();
    try {
        s.lan->listen();
        s.lan->startBeacon();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "LAN listen on " << s.address.toStdString() << ": " << e.what();
        return false;
    }
    services::LanTransport* lan = s.lan;
    service->coordinator().onSendToPeers = [lan](const models::NotifySignalBroadcasted& p) { lan->sendToPeers(p); };
    service->coordinator().onSendAckToPeers = [lan](const models::NotifySignalAcknowledged& a) {
        lan->sendAckToPeers(a);
    };
    return true;
}

bool TwoSessionHarness::pairLan() {
    // Each hears the other's beacon and dials it.
    for (auto [from, to] : {std::pair{_a.get(), _b.get()}, std::pair{_b.get(), _a.get()}}) {
        QUdpSocket socket;
        socket.bind(QHostAddress(from->address), 0);
        socket.writeDatagram(from->lan->beaconPayload(), QHostAddress(to->address), quint16(_lanPort));
    }
    if (!waitFor([this] { return lanPaired(); })) {
        ADD_FAILURE() << "the two transports never paired";
        return false;
    }
    return true;
}

bool TwoSessionHarness::lanPaired() const {
    auto inboundFrom = [](const OfficeSession& s, const QString& label) {
        for (const auto* connection : s.lan->inbound())
            if (connection->label() == label) return true;
        return false;
    };
    return _a->lan && _b->lan && _a->lan->senderFor(_b->address) && _b->lan->senderFor(_a->address) &&
           inboundFrom(*_a, _b->address) && inboundFrom(*_b, _a->address);
}

void TwoSessionHarness::stopHub() {
    _backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), backend::RouteRule::forceStatus(503));
    _backend->hub().dropConnections();
}

void TwoSessionHarness::restartHub() { _backend->clearRouteRules(); }

QString TwoSessionHarness::sendPage(OfficeSession& from, const QString& text) {
    services::PageRequest request;
    request.message = text;
    const services::PageSendResult result = QCoro::waitFor(from.service->sendPage(request));
    return result.posted ? result.signalId : QString();
}

QString TwoSessionHarness::sendEmergency(OfficeSession& from, const QString& text) {
    const QString message = text;
    const services::PageSendResult result = QCoro::waitFor(from.service->sendEmergency(message));
    return result.posted ? result.signalId : QString();
}

void TwoSessionHarness::tearDown(OfficeSession& s) {
    if (s.mainScreen) {
        // The screen disposes what it owns when it goes; wait until the services are gone.
        QPointer<services::SignalRPageService> service = s.service;
        QPointer<services::LanTransport> lan = s.lan;
        s.root.reset();
        waitFor([&] { return service.isNull() && lan.isNull(); });
        return;
    }
    if (s.incoming) s.incoming->dispose();
    if (s.lan) QCoro::waitFor(s.lan->dispose());
    if (s.service) {
        s.service->coordinator().onSendToPeers = {};
        s.service->coordinator().onSendAckToPeers = {};
    }
    if (s.store) s.store->dispose();
    if (s.service) {
        QCoro::waitFor(s.service->dispose());
        services::SignalRPageService* service = s.service;
        waitFor([service] { return !service->hubWiring().lastUploadRunning(); });
    }
    // The overlay reads the controller: the window goes first.
    s.overlay = nullptr;
    s.root.reset();
    s.ownIncoming.reset();
    s.ownLan.reset();
}

}  // namespace corvane::testing
