#include "support/two_session_harness.h"

#include "backend/backend_test_support.h"
#include "platform/hub/hub_retry_policy.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/incoming_overlay.h"
#include "services/auth/token_refresher.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/lan/lan_test_support.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "services/window/window_service.h"
#include "support/event_drain.h"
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
    return QTest::qWaitFor(done, timeoutMs);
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
    s.heartbeat =
        std::make_unique<services::HeartbeatService>(std::make_shared<platform::NetTimeClient>(netTime), base);

    services::PageServiceEnvironment env;
    env.apiBase = QUrl(base);
    env.netTime = netTime;
    env.hub.accountBase = base;
    env.hub.heartbeat = s.heartbeat.get();
    env.hub.refresher = s.refresher.get();
    env.hub.hubTuning = [](platform::HubConnection::Options& o) { o.retryPolicy = std::make_shared<QuickPolicy>(); };
    s.service = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                               std::make_unique<services::Session>(), s.prefs, env);
    services::SignalRPageService* service = s.service.get();
    OfficeSession* self = &s;
    QObject::connect(&service->coordinator(), &services::DeliveryCoordinator::pages,
                     [self](const models::NotifySignalBroadcasted& p) { self->pages << p; });
    QObject::connect(&service->coordinator(), &services::DeliveryCoordinator::acks,
                     [self](const models::NotifySignalAcknowledged& a) { self->acks << a; });
    s.store = std::make_unique<services::SignalStore>(
        &service->coordinator(), [service] { return service->session().emergencyChannelId.value_or(QString()); });

    // The window: a navigator with the screen as its root, snack bars on the root.
    s.root = std::make_unique<QWidget>();
    s.root->resize(1280, 800);
    auto* column = new QVBoxLayout(s.root.get());
    column->setContentsMargins(0, 0, 0, 0);
    s.navigator = new ui::Navigator(s.root.get());
    column->addWidget(s.navigator);
    s.screen = new QWidget;
    s.screen->setObjectName(QStringLiteral("screen-") + s.deviceId);
    s.navigator->setRoot(s.screen);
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

    screens::IncomingDeps deps;
    deps.pageService = service;
    deps.signalStore = s.store.get();
    deps.prefs = &s.prefs;
    deps.player = &s.player;
    deps.toastOps = std::make_unique<FakeToastOps>(s.toasts);
    deps.window = s.window.get();
    deps.navigator = s.navigator;
    deps.screen = s.screen;
    deps.messenger = s.messenger;
    s.incoming = std::make_unique<screens::IncomingController>(std::move(deps));
    QObject::connect(s.incoming.get(), &screens::IncomingController::incomingChanged, [self] {
        if (self->incoming->incoming()) self->incomingSeen << self->incoming->incoming()->signalId();
    });
    s.overlay = new screens::IncomingOverlay(*s.incoming, s.screen);
    QCoro::waitFor(s.incoming->start());
    s.root->show();
    return true;
}

bool TwoSessionHarness::startLan(OfficeSession& s, int port) {
    services::SignalRPageService* service = s.service.get();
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
    s.lan = services::LanTransport::maybeCreate(std::move(hooks), loopbackOptions(s.address, port));
    try {
        s.lan->listen();
        s.lan->startBeacon();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "LAN listen on " << s.address.toStdString() << ": " << e.what();
        return false;
    }
    services::LanTransport* lan = s.lan.get();
    service->coordinator().onSendToPeers = [lan](const models::NotifySignalBroadcasted& p) { lan->sendToPeers(p); };
    service->coordinator().onSendAckToPeers = [lan](const models::NotifySignalAcknowledged& a) {
        lan->sendAckToPeers(a);
    };
    return true;
}

bool TwoSessionHarness::pairLan() {
    // Each hears the other's beacon and dials it; both prove their keys.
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
    auto authenticatedFrom = [](const OfficeSession& s, const QString& label) {
        for (const auto* connection : s.lan->inbound())
            if (connection->label() == label && connection->authenticated()) return true;
        return false;
    };
    return _a->lan && _b->lan && _a->lan->senderFor(_b->address) && _b->lan->senderFor(_a->address) &&
           authenticatedFrom(*_a, _b->address) && authenticatedFrom(*_b, _a->address);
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
    if (s.incoming) s.incoming->dispose();
    if (s.lan) QCoro::waitFor(s.lan->dispose());
    if (s.service) {
        s.service->coordinator().onSendToPeers = {};
        s.service->coordinator().onSendAckToPeers = {};
    }
    if (s.store) s.store->dispose();
    if (s.service) {
        QCoro::waitFor(s.service->dispose());
        services::SignalRPageService* service = s.service.get();
        waitFor([service] { return !service->hubWiring().lastUploadRunning(); });
    }
    // The overlay reads the controller: the window goes first.
    s.overlay = nullptr;
    s.root.reset();
    s.incoming.reset();
    s.lan.reset();
}

}  // namespace corvane::testing
