// A fresh computer of the test office on the application's own start-up, against a local
// backend of its own, with another computer that sends it pages: through the backend
// alone, or through the backend and, first, the local network. What the computer's main
// screens sound is logged with the emergency each showed as it sounded.
#pragma once

#include "platform/audio/alert_player.h"
#include "screens/entry/login_screen.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_fixture.h"
#include "services/alerts/emergency_carry.h"
#include "services/alerts/emergency_catch_up.h"
#include "services/incoming/arrivals_desk.h"
#include "services/lan/lan_shared_ring.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "support/fake_toast_ops.h"
#include "ui/themed_button.h"
#include "widgets/alerts/emergency_takeover.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTimer>
#include <QUdpSocket>
#include <QWindow>

#include <memory>

namespace corvane::testing {

inline const QString kSweepHere = QStringLiteral("127.0.0.3");
inline const QString kSweepPeer = QStringLiteral("127.0.0.2");
inline const QString kSweepPeerDevice = QStringLiteral("sweep-peer-device");
inline QString sweepEmergencyChannel() { return QString::fromLatin1(backend::testing::TestOffice::emergencyA); }
inline QString sweepAccount() { return QString::fromLatin1(backend::testing::TestOffice::accountA); }

// What the computer's main screens sounded: one entry per alarm started, the signal id of
// the emergency on that screen then.
struct SweepAlarms {
    QStringList started;
    // Every sound started for a page on screen, alarm or not: that page.
    QStringList sounded;
    int count(const QString& id) const { return int(started.count(id)); }
};

// A main screen's player: it logs the alarms, and knows whether one sounds.
class SweepPlayer final : public platform::AlertPlayer {
public:
    using OnScreen = std::function<QString(const platform::AlertPlayer*)>;
    SweepPlayer(std::shared_ptr<SweepAlarms> log, OnScreen onScreen)
        : _log(std::move(log)), _onScreen(std::move(onScreen)) {}

    QCoro::Task<void> play(QString asset) override {
        const QString onScreen = _onScreen(this);
        if (asset.contains(QStringLiteral("emergency"))) _log->started << onScreen;
        if (!onScreen.isEmpty()) _log->sounded << onScreen;
        sounding = true;
        co_return;
    }
    QCoro::Task<void> playAlarmTone() override { return play(QStringLiteral("emergency tone")); }
    bool keepReady(QString) override { return true; }
    void stop() override { sounding = false; }
    void setLooping(bool value) override { looping = value; }
    void setVolume(double) override {}

    bool sounding = false;
    bool looping = false;

private:
    std::shared_ptr<SweepAlarms> _log;
    OnScreen _onScreen;
};

// Another computer of the office, signed in on the backend; with a local network it sends
// each page and acknowledgement to this computer's transport first, as the app does.
class SweepOtherComputer {
public:
    // `ring`: the office's keys, as this computer holds them (issued ones included).
    SweepOtherComputer(backend::LocalBackend& backend, std::optional<int> lanPort, const services::LanSharedRing* ring)
        : _backend(backend) {
        _token = backend.issueAccessToken(QString::fromLatin1(backend::testing::TestOffice::memberA), sweepAccount(),
                                          std::nullopt, kSweepPeerDevice);
        if (!lanPort) return;
        _port = *lanPort;
        services::LanTransport::Hooks hooks;
        hooks.accountIdNow = [] { return sweepAccount(); };
        hooks.deviceId = kSweepPeerDevice;
        hooks.keyFor = [ring](int keyId) { return ring->ring().keyFor(keyId); };
        hooks.sendKeys = [ring] { return ring->ring().sendKeys(); };
        _lan = services::LanTransport::maybeCreate(std::move(hooks), loopbackOptions(kSweepPeer, _port));
        _lan->listen();
        _lan->startBeacon();
    }
    ~SweepOtherComputer() {
        if (_lan) awaitTask(_lan->dispose());
    }

    bool hasLan() const { return static_cast<bool>(_lan); }
    // Hears the transport's beacon and dials it, once per transport.
    void follow(services::LanTransport* transport) {
        if (!_lan || !transport || transport == _followed) return;
        _followed = transport;
        QUdpSocket socket;
        socket.bind(QHostAddress(kSweepHere), 0);
        socket.writeDatagram(transport->beaconPayload(), QHostAddress(kSweepPeer), quint16(_port));
    }
    bool dialled() const { return _lan && _lan->senderFor(kSweepHere); }

    // Stamped now, or a moment later (two sent in one instant are still told apart).
    void sendEmergency(const QString& id, const QString& text, std::chrono::milliseconds later = {}) {
        send(id, text, sweepEmergencyChannel(), later);
    }
    // An ordinary page to the office's main channel, which this computer follows.
    void sendPage(const QString& id, const QString& text) {
        send(id, text, QString::fromLatin1(backend::testing::TestOffice::masterA));
    }
    void send(const QString& id, const QString& text, const QString& channel, std::chrono::milliseconds later = {}) {
        const models::Timestamp created = models::Timestamp::now().addMSecs(later.count());
        if (_lan) {
            models::SignalFields f;
            f.messageName = QStringLiteral("NotifySignalBroadcasted");
            f.signalId = id;
            f.message = text;
            f.channels = {channel};
            f.created = created;
            f.originAccountId = sweepAccount();
            f.originDeviceId = kSweepPeerDevice;
            f.createdOnDevice = kSweepPeerDevice;
            _lan->sendToPeers(models::NotifySignalBroadcasted(f, id));
        }
        post({{"MessageName", "BroadcastSignal"},
              {"SignalId", id.toStdString()},
              {"Message", text.toStdString()},
              {"ChannelIds", models::Json::array({channel.toStdString()})}},
             created);
    }
    void acknowledge(const QString& id) {
        if (_lan) {
            models::SignalFields f;
            f.messageName = QStringLiteral("NotifySignalAcknowledged");
            f.signalId = id;
            f.channels = {sweepEmergencyChannel()};
            f.originAccountId = sweepAccount();
            f.originDeviceId = kSweepPeerDevice;
            _lan->sendAckToPeers(models::NotifySignalAcknowledged(f, QStringLiteral("Front desk")));
        }
        post({{"MessageName", "AcknowledgeSignal"},
              {"SignalId", id.toStdString()},
              {"ChannelId", sweepEmergencyChannel().toStdString()},
              {"ExpectedVersion", 1}});
    }
    int refused() const { return _refused; }

private:
    // As its HTTP post would be taken up, at this very moment.
    void post(const models::Json& own, std::optional<models::Timestamp> created = std::nullopt) {
        backend::HttpRequest request;
        request.method = "POST";
        request.target = "/command";
        request.path = QStringLiteral("/command");
        request.remoteAddress = kSweepPeer;
        request.headers = {{"Authorization", "Bearer " + _token.toLatin1()}, {"Content-Type", "application/json"}};
        models::Json command = backend::testing::command(own, sweepAccount(), kSweepPeerDevice);
        if (created) command["Created"] = created->toIsoUtc().toStdString();
        request.body = QByteArray::fromStdString(command.dump());
        if (_backend.serve(request).status != 200) ++_refused;
    }

    backend::LocalBackend& _backend;
    QString _token;
    int _port = 0;
    std::unique_ptr<services::LanTransport> _lan;
    QPointer<services::LanTransport> _followed;
    int _refused = 0;
};

// How the computer comes to its change: signed in before (its key, and the emergency
// channel it met then), the same with the hub refusing it (it resumes without the cloud),
// or never signed in here (the login screen opens, and nothing is stored).
enum class SweepStart { signedInBefore, cloudDown, signingIn };

// One fresh computer: a backend of its own, and another computer of the office.
struct SweepComputer {
    std::unique_ptr<backend::LocalBackend> backend;
    StartupComputer c;
    std::shared_ptr<SweepAlarms> alarms = std::make_shared<SweepAlarms>();
    std::unique_ptr<SweepOtherComputer> other;
    // Pairs the other computer with whatever transport this one runs now.
    QTimer follower;

    bool setUp(bool withLan, SweepStart start) {
        backend::BackendSettings settings;
        settings.recordBodies = true;
        backend = backend::testing::startBackend(settings);
        if (!backend) return false;
        const std::shared_ptr<SweepAlarms> log = alarms;
        StartupComputer* computer = &c;
        c.startup.makeAudioPlayer = [log, computer]() -> std::unique_ptr<platform::AlertPlayer> {
            return std::make_unique<SweepPlayer>(log, [computer](const platform::AlertPlayer* player) {
                if (!computer->app) return QString();
                for (screens::MainScreen* m : computer->app->findChildren<screens::MainScreen*>()) {
                    if (&m->audioPlayer() != player) continue;
                    const auto& page = m->incoming()->desk().incoming();
                    return page ? page->signalId() : QString();
                }
                return QString();
            });
        };
        auto toasts = std::make_shared<FakeToastOps::Record>();
        c.startup.makeToastOps = [toasts] { return std::make_unique<FakeToastOps>(toasts); };
        c.setUp(backend->baseUrl());
        const int port = freeLoopbackPort({kSweepHere, kSweepPeer});
        if (port == 0) return false;
        c.startup.session.lanOptions = loopbackOptions(kSweepHere, port);
        // The second attempt comes at once: the rows do not wait a second for it.
        c.startup.connect.retryDelay = std::chrono::milliseconds(0);
        if (start != SweepStart::signingIn) {
            if (!c.storeSignedIn(backend->baseUrl(), QString::fromLatin1(backend::testing::TestOffice::ownerA)))
                return false;
            services::KnownEmergencyIdsStore(c.prefs).add(sweepEmergencyChannel());
        }
        if (start == SweepStart::cloudDown)
            backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), backend::RouteRule::forceStatus(503));
        other =
            std::make_unique<SweepOtherComputer>(*backend, withLan ? std::optional<int>(port) : std::nullopt, &c.ring);
        follower.setInterval(5);
        QObject::connect(&follower, &QTimer::timeout, [this] {
            if (screens::MainScreen* m = mainScreen()) other->follow(m->lan());
        });
        if (withLan) follower.start();
        return true;
    }

    void open() { c.open(); }

    screens::MainScreen* mainScreen() const {
        return c.app ? qobject_cast<screens::MainScreen*>(c.current()) : nullptr;
    }

    static services::EmergencyCatchUp* catchUpOf(screens::MainScreen* m) {
        return m ? m->pageService().findChild<services::EmergencyCatchUp*>() : nullptr;
    }

    // A main screen on top and at rest, its session's question asked and answered, and no
    // session of the computer's past still hearing.
    bool settledOn(bool wantCloud) const {
        screens::MainScreen* m = mainScreen();
        if (!m || c.nav()->isAnimating() || m->startedWithoutCloud() == wantCloud) return false;
        services::EmergencyCatchUp* catchUp = catchUpOf(m);
        if (!catchUp || (wantCloud && !catchUp->settled())) return false;
        return !c.app->emergencyCarry()->departing();
    }

    // The emergency the top main screen shows in its takeover, at rest; empty when none.
    QString takeover() const {
        screens::MainScreen* m = mainScreen();
        if (!m || c.nav()->isAnimating() || !m->incoming()->takeoverView()->isVisible()) return {};
        const auto& page = m->incoming()->desk().incoming();
        return page ? page->signalId() : QString();
    }

    // A real click where the user sees Acknowledge.
    bool clickAcknowledge() {
        screens::MainScreen* m = mainScreen();
        if (!m) return false;
        ui::ThemedButton* button = m->incoming()->takeoverView()->takeover()->acknowledgeButton();
        if (!waitUntil([&] { return button->isVisible() && button->isEnabled(); })) return false;
        const QPoint point = button->mapTo(c.app.get(), button->rect().center());
        QWidget* hit = c.app->childAt(point);
        if (hit != button && !button->isAncestorOf(hit)) return false;
        QTest::mouseClick(c.app->windowHandle(), Qt::LeftButton, {}, point);
        return true;
    }

    int acknowledgementsPostedHere(const QString& signalId) const {
        int n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/command")))
            if (r.messageName() == u"AcknowledgeSignal" && r.body.contains(signalId.toUtf8()) &&
                !r.body.contains(kSweepPeerDevice.toUtf8()))
                ++n;
        return n;
    }

    bool alarmSounds() const {
        screens::MainScreen* m = mainScreen();
        auto* player = m ? dynamic_cast<SweepPlayer*>(&m->audioPlayer()) : nullptr;
        return player && player->sounding && player->looping;
    }

    // Quits as the application does: the run's last work (the sessions' disposal) ends too.
    void close() {
        follower.stop();
        EXPECT_TRUE(c.quit()) << "the run ends with nothing left running";
        settle();
        other.reset();
        settle();
    }
};

}  // namespace corvane::testing
