/*
 * Runs several computers of one office in one process against one local backend, each an
 * OfficeSession with its own credentials, preferences, services and window. start brings up the
 * backend, picks a LAN port, signs in and opens the sessions in turn, and pairs their transports
 * last, when all are listening. open wires and connects the services, then mounts either the full
 * main screen, which takes over their ownership, or just the incoming parts. tearDown follows that
 * same split: it deletes the screen and waits, or disposes the parts one by one.
 */
#include "support/office_harness.h"

#include "backend/backend_test_support.h"
#include "platform/hub/hub_retry_policy.h"
#include "screens/main/incoming/incoming_banner_view.h"
#include "screens/main/incoming/incoming_overlay.h"
#include "screens/main/incoming/incoming_reply_grid_view.h"
#include "screens/main/incoming/incoming_stage.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/shell/main_shell.h"
#include "screens/session/startup_services.h"
#include "services/auth/token_refresher.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/lan/lan_test_support.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "services/window/window_service.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QCoroTask>
#include <QRandomGenerator>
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
    // The context is ignored and the wait is 50 ms each time, so clients come back soon after
    // restartHub however long the hub was away.
    std::optional<std::chrono::milliseconds> nextRetryDelay(const platform::HubRetryContext&) override { return 50ms; }
};

// The main screen owns its player: this one hands every call to the session's fake.
class ForwardingPlayer final : public platform::AlertPlayer {
public:
    // Only a reference is held, so the session's fake must outlive the screen. In return a test
    // can still read what was played after the screen has deleted its player.
    explicit ForwardingPlayer(FakeAlertPlayer& target) : _target(target) {}
    QCoro::Task<void> play(QString asset) override { return _target.play(std::move(asset)); }
    QCoro::Task<void> playAlarmTone() override { return _target.playAlarmTone(); }
    bool keepReady(QString asset) override { return _target.keepReady(std::move(asset)); }
    void stop() override { _target.stop(); }
    void setLooping(bool looping) override { _target.setLooping(looping); }
    void setVolume(double volume) override { _target.setVolume(volume); }

private:
    FakeAlertPlayer& _target;
};

// A computer's arrivals from the local network: none while it is cut off from it, and each
// page marked as the local network's while its coordinator takes it.
class HarnessArrivals final : public services::LanArrivals {
public:
    HarnessArrivals(OfficeSession* session, QPointer<services::SignalRPageService> service)
        : _session(session), _service(std::move(service)) {}
    void deliverFromLan(const models::NotifySignalBroadcasted& p) override {
        // This drops what arrives while cut off; the functions set in startLan drop what would be
        // sent, so a cut works in both directions.
        if (_session->lanCut || !_service) return;
        // Raised just around this call: the signalOffered handler connected in open reads it to
        // report ArrivalPath::lan instead of hub.
        _session->deliveringFromLan = true;
        _service->coordinator().deliverSignal(p);
        _session->deliveringFromLan = false;
    }
    void deliverAckFromLan(const models::NotifySignalAcknowledged& a) override {
        if (_session->lanCut || !_service) return;
        _service->coordinator().deliverAck(a);
    }

private:
    OfficeSession* _session;
    QPointer<services::SignalRPageService> _service;
};

struct Outcome {
    std::exception_ptr error;
};

// Returns the exception as a value, so open can turn it into a failure naming the computer. The
// strings are taken by value because the coroutine's frame must keep them while it is suspended.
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

// A count, not a yes or no, so a test can tell a page delivered twice from one delivered once. It
// sees only pages that came while keepArrivals was set.
int OfficeSession::pagesWithId(const QString& id) const {
    return int(std::count_if(pages.begin(), pages.end(), [&](const auto& p) { return p.signalId() == id; }));
}

int OfficeSession::acksOf(const QString& id) const {
    return int(std::count_if(acks.begin(), acks.end(), [&](const auto& a) { return a.signalId() == id; }));
}

OfficeHarness::OfficeHarness(QList<ComputerSpec> computers, FailureSink fail)
    : _fail(std::move(fail)), _keys(std::make_unique<LanTestKeys>()) {
    // One ring serves all sessions: startLan takes each transport's keyFor and sendKeys from it,
    // which is what lets them prove their keys to each other.
    _keys->ring = {lanKey(1, 'k')};
    for (const ComputerSpec& spec : computers) {
        // Held by pointer so a session's address never changes: open hands `self` to many lambdas
        // that outlive the call.
        auto s = std::make_unique<OfficeSession>();
        s->deviceId = spec.deviceId;
        s->email = spec.email;
        s->password = spec.password;
        s->address = spec.address;
        _sessions.push_back(std::move(s));
    }
}

OfficeHarness::~OfficeHarness() {
    // Closed sessions pass through here too; closeSession has nulled their pointers, so the
    // disposal steps skip themselves.
    for (auto& s : _sessions) tearDown(*s);
    // Requests the services left in flight end first.
    settle();
}

QList<ComputerSpec> OfficeHarness::sampleComputers(int count) {
    QList<ComputerSpec> computers;
    for (int i = 0; i < count; ++i) {
        // For a count of 3, dev-01 is the owner on loopback host 2, and dev-02 and dev-03 share
        // the front desk login on hosts 3 and 4. Separate hosts let all transports listen on the
        // same port number.
        const bool owner = i == 0;
        computers.append(
            {QStringLiteral("dev-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
             owner ? QStringLiteral("owner@sample-office.test") : QStringLiteral("frontdesk@sample-office.test"),
             owner ? QStringLiteral("sample-owner-pass") : QStringLiteral("sample-member-pass"),
             QStringLiteral("127.0.0.%1").arg(i + 2)});
    }
    return computers;
}

// Returns false so that a caller can report and give up in one statement, `return fail(...)`.
bool OfficeHarness::fail(const QString& why) {
    if (_fail) _fail(why);
    return false;
}

bool OfficeHarness::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return testing::waitUntil(done,
                              std::max<std::chrono::milliseconds>(kWaitBound, std::chrono::milliseconds(timeoutMs)));
}

bool OfficeHarness::startBackend() {
    backend::BackendSettings settings;
    // The port of the previous start is asked for again, so after a restart the base URL that open
    // sessions hold still leads to the backend.
    settings.port = _backendPort;
    settings.recordBodies = true;
    settings.statePath = _options.statePath;
    // One secret for every start, so tokens issued before a restart still hold.
    settings.tokenSecret = QByteArray("office-harness-token-secret-for-tests-only");
    _backend = std::make_unique<backend::LocalBackend>(settings);
    QString error;
    if (!_backend->loadSeedFile(SampleOffice::seedFile, &error) || !_backend->start(&error)) return fail(error);
    _backendPort = _backend->port();
    // A new backend knows nothing of earlier cuts; without this a computer cut from the hub would
    // be back after a restart.
    for (const QString& device : std::as_const(_hubCut)) _backend->setDeviceCut(device, true);
    return true;
}

bool OfficeHarness::start(Options options) {
    _options = std::move(options);
    if (!startBackend()) return false;
    if (_options.lan) {
        QStringList addresses;
        for (const auto& s : _sessions) addresses << s->address;
        // The port has to be free on all the sessions' addresses at once, since each transport
        // listens on its own address with this number.
        _lanPort = freeLoopbackPort(addresses);
        if (_lanPort == 0) return fail(QStringLiteral("no free loopback port"));
    }
    // One failure ends the start; signIn or open has already reported the reason.
    for (auto& s : _sessions)
        if (!signIn(*s) || !open(*s)) return false;
    if (_options.lan && !pairLan()) return false;
    return true;
}

bool OfficeHarness::signIn(OfficeSession& s) {
    backend::testing::Http http(_backend->baseUrl());
    // A real login request, so the tokens are ones the backend issued for this computer's user.
    const auto login = http.postJson(
        QStringLiteral("/v1/login"),
        Json{{"email", s.email.toStdString()}, {"password", s.password.toStdString()}, {"refreshable", true}});
    if (login.status != 200) return fail(QStringLiteral("login %1: %2").arg(s.email, QString::fromUtf8(login.body)));
    // open reads the access token back from this store. reopenSession calls open without signIn,
    // so a closed session comes back on the tokens kept here.
    s.credentials.put(QStringLiteral("jwt_v1"), models::textOf(models::exact(*login.json(), "accessToken")));
    s.credentials.put(QStringLiteral("refresh_v1"), models::textOf(models::exact(*login.json(), "refreshToken")));
    (void)s.prefs.writeText(QStringLiteral("chosen_account_v1"), SampleOffice::account);
    (void)s.prefs.writeText(QStringLiteral("device_id_v1"), s.deviceId);
    return true;
}

bool OfficeHarness::open(OfficeSession& s) {
    if (_options.opening) _options.opening(s);
    const QString base = _backend->baseUrl();
    // The refresher, the heartbeat's client and the page service share this one object, so they
    // agree on network time.
    auto netTime = std::make_shared<platform::NetTime>();
    s.refresher = std::make_unique<services::TokenRefresher>(s.credentials, s.prefs, netTime, base);
    corvane::testing::awaitTask(s.refresher->load());
    s.token = s.credentials.value(QStringLiteral("jwt_v1"));
    s.ownHeartbeat =
        std::make_unique<services::HeartbeatService>(std::make_shared<platform::NetTimeClient>(netTime), base);

    services::PageServiceEnvironment env;
    env.apiBase = QUrl(base);
    env.netTime = netTime;
    env.hub.accountBase = base;
    // The hub gets plain pointers to the heartbeat and the refresher, so both must outlive the
    // service. closeSession resets them after it for that reason.
    env.hub.heartbeat = s.ownHeartbeat.get();
    env.hub.refresher = s.refresher.get();
    env.hub.hubTuning = [](platform::HubConnection::Options& o) { o.retryPolicy = std::make_shared<QuickPolicy>(); };
    s.ownService = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                                  std::make_unique<services::Session>(), s.prefs, env);
    // The plain pointer stays usable when mountMainScreen moves ownService into the screen; the
    // lambdas and the tests go through it from here on.
    services::SignalRPageService* service = s.ownService.get();
    s.service = service;
    OfficeSession* self = &s;
    services::DeliveryCoordinator& coordinator = service->coordinator();
    // The handlers are connected before connect is called, so a page that arrives while the
    // connection is coming up is recorded as well.
    QObject::connect(&coordinator, &services::DeliveryCoordinator::pages,
                     [self](const models::NotifySignalBroadcasted& p) {
                         if (self->keepArrivals) self->pages << p;
                     });
    QObject::connect(&coordinator, &services::DeliveryCoordinator::acks,
                     [self](const models::NotifySignalAcknowledged& a) {
                         if (self->keepArrivals) self->acks << a;
                         if (self->onAck) self->onAck(*self, a);
                     });
    QObject::connect(&coordinator, &services::DeliveryCoordinator::roomStates,
                     [self](const models::NotifySignalBroadcasted& p) {
                         if (self->onRoomState) self->onRoomState(*self, p);
                     });
    QObject::connect(
        &coordinator, &services::DeliveryCoordinator::signalOffered, [self](const QString& id, bool accepted) {
            if (!self->onOffered) return;
            self->onOffered(*self, id, self->deliveringFromLan ? ArrivalPath::lan : ArrivalPath::hub, accepted);
        });
    // Without a transport the sent page is still seen here.
    coordinator.onSendToPeers = [self](const models::NotifySignalBroadcasted& p) {
        // startLan replaces this whole function, which is why its version calls onSent itself.
        if (self->onSent) self->onSent(*self, p);
    };
    // The hooks below may be asked while the service is being destroyed (its session already gone):
    // they read it through a guard that clears as its destruction begins.
    const QPointer<services::SignalRPageService> guarded(service);
    s.ownStore = std::make_unique<services::SignalStore>(&coordinator, [guarded] {
        return guarded ? guarded->session().emergencyChannelId.value_or(QString()) : QString();
    });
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

    // The services and the window exist here but nothing is connected yet: the last point where a
    // test can change them before traffic starts.
    if (_options.prepare) _options.prepare(s);
    const std::exception_ptr error =
        corvane::testing::awaitTask(tryConnect(service, s.deviceId, s.email, s.token)).error;
    if (error) return fail(QStringLiteral("connect ") + s.email);
    // A finished connect does not by itself show that the channels are known, so their arrival is
    // awaited before anything is mounted or sent.
    if (!waitFor([service] { return service->session().masterChannelId.has_value(); }))
        return fail(QStringLiteral("no channels for ") + s.email);
    if (_options.seedHistory) corvane::testing::awaitTask(service->seedSignalHistory(s.store));
    // Has to come before mounting: mountMainScreen moves ownLan into the screen, and a transport
    // made later would never reach it.
    if (_options.lan && !startLan(s, _lanPort)) return false;

    if (_options.mainScreen)
        mountMainScreen(s);
    else
        mountIncoming(s);
    // The signal also comes when the incoming page is cleared; only a page that is there is noted,
    // so incomingSeen lists ids in the order they came up.
    QObject::connect(s.incoming, &services::ArrivalsDesk::incomingChanged, [self] {
        if (self->incoming->incoming()) self->incomingSeen << self->incoming->incoming()->signalId();
    });
    s.root->show();
    if (_options.mainScreen) {
        // The screen's audio probe plays the silent sound once; the tests count alerts after it.
        if (!waitFor([self] { return self->player.played.contains(u"sounds/silence.mp3"); }))
            return fail(QStringLiteral("the screen's audio probe never played"));
        s.player.played.clear();
    }
    if (_options.opened) _options.opened(s);
    return true;
}

void OfficeHarness::mountMainScreen(OfficeSession& s) {
    screens::MainScreenDeps deps;
    deps.prefs = &s.prefs;
    deps.navigator = s.navigator;
    deps.messenger = s.messenger;
    deps.window = s.window.get();
    FakeAlertPlayer* player = &s.player;
    // The screen gets a forwarder of its own to delete, while the calls end in the session's
    // player.
    deps.makeAudioPlayer = [player] { return std::make_unique<ForwardingPlayer>(*player); };
    deps.makeToastOps = [record = s.toasts] { return std::make_unique<FakeToastOps>(record); };
    deps.cloudProbe = []() -> QCoro::Task<bool> { co_return true; };
    deps.makeBootScreen = [] { return new QWidget; };
    deps.signOut.prefs = &s.prefs;
    deps.signOut.makeLoginScreen = [](std::optional<QString>) { return new QWidget; };
    // The session makes its desk beside its services, as a hand-over does.
    auto desk = screens::makeSessionDesk(*s.ownService, s.ownStore.get(), deps);
    // The desk is made while ownService and ownStore are still set. After these moves the own
    // pointers are empty, and s.service, s.store and s.lan lead to the parts the screen now owns.
    auto* main = new screens::MainScreen(std::move(s.ownService), std::move(s.ownStore), std::move(s.ownLan), false,
                                         std::move(s.ownHeartbeat), std::move(desk), std::move(deps));
    s.navigator->setRoot(main);
    // A set mainScreen is what makes tearDown leave the disposal to the screen.
    s.mainScreen = main;
    s.screen = main;
    s.incoming = &main->incoming()->desk();
    s.bannerView = main->incoming()->bannerView();
    s.takeoverView = main->incoming()->takeoverView();
    s.replyGridView = main->incoming()->replyGridView();
    OfficeSession* self = &s;
    // What the coordinator hands the screen's desk is what the user meets: banner, sound and toast.
    QObject::connect(&main->pageService().coordinator(), &services::DeliveryCoordinator::pages, main,
                     [self](const models::NotifySignalBroadcasted& p) {
                         if (self->onAlerted) self->onAlerted(*self, p);
                     });
}

void OfficeHarness::mountIncoming(OfficeSession& s) {
    // A bare widget takes the main screen's place as root, so the incoming views have something to
    // lie over without the rest of the product's screen.
    s.screen = new QWidget;
    s.screen->setObjectName(QStringLiteral("screen-") + s.deviceId);
    s.navigator->setRoot(s.screen);
    services::ArrivalsDeskDeps deps;
    deps.pageService = s.service;
    deps.signalStore = s.store;
    deps.prefs = &s.prefs;
    deps.player = &s.player;
    deps.toastOps = std::make_unique<FakeToastOps>(s.toasts);
    deps.window = s.window.get();
    // The desk works with plain pointers to the service, the store, the preferences and the window
    // service, so it has to be released before them.
    s.ownIncoming = std::make_unique<services::ArrivalsDesk>(std::move(deps));
    s.incoming = s.ownIncoming.get();
    // Not stored: s.screen is its parent and deletes it with the window. The same holds for the
    // overlay, of which the session keeps only a plain pointer.
    new screens::IncomingStage(
        *s.incoming,
        screens::IncomingStageParts{.navigator = s.navigator, .screen = s.screen, .messenger = s.messenger}, s.screen);
    s.overlay = new screens::IncomingOverlay(*s.incoming, s.screen);
    s.bannerView = s.overlay->bannerView();
    s.takeoverView = s.overlay->takeoverView();
    s.replyGridView = s.overlay->replyGridView();
    OfficeSession* self = &s;
    QObject::connect(&s.service->coordinator(), &services::DeliveryCoordinator::pages, s.incoming,
                     [self](const models::NotifySignalBroadcasted& p) {
                         if (self->onAlerted) self->onAlerted(*self, p);
                     });
    // Started last, when the stage, the overlay and the onAlerted connection are in place to take
    // what it brings up.
    corvane::testing::awaitTask(s.incoming->start());
}

bool OfficeHarness::startLan(OfficeSession& s, int port) {
    services::SignalRPageService* service = s.service;
    OfficeSession* self = &s;
    services::LanTransport::Hooks hooks;
    const QPointer<services::SignalRPageService> guarded(service);
    // The server's account id comes first, then the session's own; the result is empty when
    // neither is known or the service is gone. It is asked anew on each call, so a later change of
    // the session is seen.
    hooks.accountIdNow = [guarded] {
        if (!guarded) return QString();
        const services::Session& session = guarded->session();
        return session.serverAccountId.value_or(session.accountId.value_or(QString()));
    };
    hooks.arrivals = std::make_shared<HarnessArrivals>(self, guarded);
    hooks.deviceId = s.deviceId;
    hooks.emergencyChannelIdNow = [guarded] {
        return guarded ? guarded->session().emergencyChannelId : std::optional<QString>();
    };
    hooks.keyFor = _keys->lookup();
    hooks.selectionNow = [guarded] { return guarded ? guarded->session().selectionSet() : QSet<QString>(); };
    hooks.sendKeys = _keys->sendKeys();
    s.ownLan = services::LanTransport::maybeCreate(std::move(hooks), loopbackOptions(s.address, port));
    s.lan = s.ownLan.get();
    // An exception from either call becomes a failure that names the address, and start or
    // reopenSession returns false instead of throwing.
    try {
        s.lan->listen();
        s.lan->startBeacon();
    } catch (const std::exception& e) {
        return fail(QStringLiteral("LAN listen on %1: %2").arg(s.address, QString::fromUtf8(e.what())));
    }
    services::LanTransport* lan = s.lan;
    // Takes the place of the function set in open. onSent comes before the cut is looked at, so a
    // page sent while cut off from the local network still counts as sent.
    service->coordinator().onSendToPeers = [lan, self](const models::NotifySignalBroadcasted& p) {
        if (self->onSent) self->onSent(*self, p);
        if (!self->lanCut) lan->sendToPeers(p);
    };
    service->coordinator().onSendAckToPeers = [lan, self](const models::NotifySignalAcknowledged& a) {
        if (!self->lanCut) lan->sendAckToPeers(a);
    };
    return true;
}

bool OfficeHarness::pairLan() {
    // Each hears every other's beacon and dials it; both prove their keys. A transport
    // dials a few beacons at a time, so those not yet paired hear another round, as
    // the product's beacon timer would send it.
    constexpr int kRounds = 30;
    // With three computers the first round sends 6 datagrams, one for each ordered pair; later
    // rounds go only to pairs still missing a link. Each round ends as soon as all are paired, so
    // the limit of 30 matters only when pairing fails.
    for (int round = 0; round < kRounds; ++round) {
        for (auto& from : _sessions) {
            if (!from->lan) continue;
            QUdpSocket socket;
            // Binding to the sender's own address makes the datagram come from that computer.
            // Unbound, the system would choose the source and the computers could not be told
            // apart by it.
            socket.bind(QHostAddress(from->address), 0);
            for (auto& to : _sessions)
                if (to != from && to->lan && !paired(*from, *to))
                    socket.writeDatagram(from->lan->beaconPayload(), QHostAddress(to->address), quint16(_lanPort));
        }
        if (waitFor([this] { return lanPaired(); })) return true;
    }
    return fail(QStringLiteral("the transports never paired"));
}

// Both transports must exist, which the callers check first. It takes a sender each way and an
// inbound connection each way, labelled with the other's address: a link made in one direction
// only does not count.
bool OfficeHarness::paired(const OfficeSession& a, const OfficeSession& b) const {
    // A connection proves its key only with its first page, so an inbound connection is enough.
    auto inboundFrom = [](const OfficeSession& s, const QString& label) {
        for (const auto* connection : s.lan->inbound())
            if (connection->label() == label) return true;
        return false;
    };
    return a.lan->senderFor(b.address) && b.lan->senderFor(a.address) && inboundFrom(a, b.address) &&
           inboundFrom(b, a.address);
}

bool OfficeHarness::lanPaired() const {
    // Each pair is looked at once: three sessions give 0-1, 0-2 and 1-2.
    for (std::size_t i = 0; i < _sessions.size(); ++i)
        for (std::size_t j = i + 1; j < _sessions.size(); ++j) {
            const OfficeSession& a = *_sessions[i];
            const OfficeSession& b = *_sessions[j];
            if (!a.lan || !b.lan) {
                // Two open sessions of which one has no transport are not paired. If either is
                // closed the pair is passed over, so the others can pair again while one computer
                // is away.
                if (isOpen(a) && isOpen(b)) return false;
                continue;
            }
            if (!paired(a, b)) return false;
        }
    return true;
}

int OfficeHarness::hubConnections() const { return _backend ? _backend->hub().connectionCount() : 0; }

void OfficeHarness::stopHub() {
    // The refusal comes first. If the connections were dropped before it, a client retrying after
    // 50 ms could negotiate again and stay connected. Other routes go on answering.
    _backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), backend::RouteRule::forceStatus(503));
    _backend->hub().dropConnections();
}

// Clears all route rules, those a test has set itself included.
void OfficeHarness::restartHub() { _backend->clearRouteRules(); }

// Takes the whole backend away, where stopHub leaves it running. stopHub and restartHub need it
// running, while hubConnections and cutFromHub also work without it.
void OfficeHarness::stopBackend() { _backend.reset(); }

// The cut is remembered even with no backend running and is applied by the next startBackend.
void OfficeHarness::cutFromHub(OfficeSession& s, bool cut) {
    if (cut)
        _hubCut.insert(s.deviceId);
    else
        _hubCut.remove(s.deviceId);
    if (_backend) _backend->setDeviceCut(s.deviceId, cut);
}

void OfficeHarness::closeSession(OfficeSession& s) {
    tearDown(s);
    // With a main screen these objects are already deleted; otherwise some still wait for the
    // resets below. Either way nothing should reach them through the session any more.
    s.service = nullptr;
    s.store = nullptr;
    s.lan = nullptr;
    s.mainScreen = nullptr;
    s.incoming = nullptr;
    s.screen = nullptr;
    s.navigator = nullptr;
    s.messenger = nullptr;
    s.bannerView = nullptr;
    s.takeoverView = nullptr;
    s.replyGridView = nullptr;
    // What the closed session left in flight ends before its parts go.
    settle();
    // Users go before what they use: the desk before the store and the service, the service before
    // the heartbeat and the refresher its hub points to. With a main screen the moved parts are
    // empty here and their resets do nothing. Credentials and preferences stay, for reopenSession.
    s.ownIncoming.reset();
    s.ownLan.reset();
    s.ownStore.reset();
    s.ownService.reset();
    s.ownHeartbeat.reset();
    s.window.reset();
    s.refresher.reset();
}

bool OfficeHarness::reopenSession(OfficeSession& s) {
    // An already open session counts as success and is left untouched.
    if (isOpen(s)) return true;
    if (!open(s)) return false;
    // The reopened computer has a new transport, so its links to the others have to be made again.
    return !_options.lan || pairLan();
}

QString OfficeHarness::sendPage(OfficeSession& from, const QString& text) {
    services::PageRequest request;
    request.message = text;
    const services::PageSendResult result = corvane::testing::awaitTask(from.service->sendPage(request));
    // An empty id means the page was not posted, so a test can check the send and keep the id in
    // one step.
    return result.posted ? result.signalId : QString();
}

QString OfficeHarness::sendEmergency(OfficeSession& from, const QString& text) {
    const QString message = text;
    const services::PageSendResult result = corvane::testing::awaitTask(from.service->sendEmergency(message));
    return result.posted ? result.signalId : QString();
}

void OfficeHarness::tearDown(OfficeSession& s) {
    if (s.mainScreen) {
        // The screen disposes what it owns when it goes; wait until the services are gone.
        QPointer<services::SignalRPageService> service = s.service;
        QPointer<services::LanTransport> lan = s.lan;
        s.root.reset();
        waitFor([&] { return service.isNull() && lan.isNull(); });
        return;
    }
    // The desk stops first, so nothing that happens while the rest is disposed raises another
    // alert.
    if (s.incoming) s.incoming->dispose();
    if (s.lan) corvane::testing::awaitTask(s.lan->dispose());
    if (s.service) {
        // These functions hold a plain pointer to the transport, so they are emptied before ownLan
        // is reset at the end.
        s.service->coordinator().onSendToPeers = {};
        s.service->coordinator().onSendAckToPeers = {};
    }
    if (s.store) s.store->dispose();
    if (s.service) {
        corvane::testing::awaitTask(s.service->dispose());
        services::SignalRPageService* service = s.service;
        // An upload can still be running after dispose has finished. ownService keeps the service
        // alive during the wait; it is released later, by closeSession or with the session.
        waitFor([service] { return !service->hubWiring().lastUploadRunning(); });
    }
    // The overlay reads the controller: the window goes first.
    s.overlay = nullptr;
    // Deletes the overlay and the stage along with the window, while the desk they refer to still
    // exists; only then may ownIncoming go.
    s.root.reset();
    s.ownIncoming.reset();
    s.ownLan.reset();
}

}  // namespace corvane::testing
