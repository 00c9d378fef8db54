#include "services/page/page_service.h"

#include "platform/net_time_client.h"
#include "platform/unawaited_task.h"
#include "services/app/attribution.h"
#include "services/auth/account_service.h"
#include "services/page/page_log.h"
#include "services/page/send_channel_rules.h"

#include <QCoroTimer>
#include <QDeadlineTimer>

#include <algorithm>

namespace corvane::services {

namespace {

// The query client gives up after this long.
constexpr std::chrono::milliseconds kQueryTimeout{10000};

// How long disposal waits for aborted requests to reach their callers.
constexpr std::chrono::milliseconds kDisposeDrainStep{10};
constexpr int kDisposeDrainTurns = 200;

}  // namespace

QCoro::Task<void> SignalRPageService::timerDelay(std::chrono::milliseconds wait) { co_await QCoro::sleepFor(wait); }

std::chrono::milliseconds SignalRPageService::defaultRetryWait(int attempt) {
    return attempt == 1 ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(3000);
}

SignalRPageService::SignalRPageService(std::unique_ptr<DeliveryCoordinator> coordinator,
                                       std::unique_ptr<Session> session, platform::PreferenceStore& prefs,
                                       PageServiceEnvironment environment, QObject* parent)
    : QObject(parent),
      _health(environment.healthClock, {}, environment.hub.timers),
      _session(session ? std::move(session) : std::make_unique<Session>()),
      _hubUrl(environment.apiBase.resolved(QUrl(QStringLiteral("/messagehub"))).toString()),
      _netTime(environment.netTime ? environment.netTime : std::make_shared<platform::NetTime>()),
      _commands(environment.apiBase, std::make_shared<platform::NetTimeClient>(_netTime)),
      _prefs(prefs),
      _queryClient(std::make_shared<platform::NetTimeClient>(_netTime)),
      _queries(std::make_unique<QueryService>(environment.apiBase, _queryClient, environment.refusal)),
      _coordinator(coordinator ? std::move(coordinator) : std::make_unique<DeliveryCoordinator>()),
      _refusals(prefs),
      _knownEmergencyStore(prefs),
      _quickReplyCache(prefs),
      _account(environment.account),
      _selection(_link(), _prefs),
      _senders(_link()),
      _layouts(
          _link(), *_queries,
          {[this] { return !_closed; }, [this](const QString& layoutId) { _events.publishLayoutUpdate(layoutId); }}),
      _channelAdmin(_link(), _layouts, *_queries, _prefs, [this](const QString& name) { _deviceName = name; }),
      _settingsLayouts(_link(), *_queries, _layouts, _quickReplyCache),
      _settingsSeeding(_link(), _settingsLayouts, _layouts, _prefs),
      _history(_link(), _layouts, *_queries, _refusals) {
    static_assert(kQueryTimeout == QueryService::kTimeout);
    _settingsSeeding.wait = [this](std::chrono::milliseconds wait) {
        return _waits.delay ? _waits.delay(wait) : timerDelay(wait);
    };
    // An action whose work stopped short is named once, with why.
    _commands.inFlight().onGivenUp([this](const GivenUp& told) { _events.note(givenUpNote(told)); });
    // The backend refused this computer's own command: the session has ended, as an expired one
    // has (the main screen signs out to the login screen), and nothing is posted again.
    _commands.onSessionEnded([this] {
        _events.note(QStringLiteral("Session ended: the backend refused this computer's command (HTTP 403)."));
        _events.publishSessionExpired();
    });
    _hubWiring = std::make_unique<PageHubWiring>(*this, prefs, _netTime, std::move(environment.hub));
    // Names and system channel ids come from the cached channel list. The reconnect
    // re-seed is set once the first seed names its store.
    _hubWiring->setChannelList([this] { return _layouts.channelItems(); },
                               [this] { _layouts.invalidateChannelCache(); });
    // A channel created, renamed or deleted here is named and live here at once, not only
    // once the hub tells of it.
    _channelAdmin.reloadChannelNames = [this] {
        if (_hubWiring && !_closed) {
            platform::startUnawaited(_hubWiring->names().load(true), QStringLiteral("page service: channel names"));
        }
    };
    _history.passStarted = [this] {
        if (_hubWiring) _hubWiring->hub().seedStarted();
    };
    _history.passEnded = [this](bool ran) {
        if (_hubWiring) _hubWiring->hub().seedFinished(ran);
    };
}

SignalRPageService::~SignalRPageService() {
    // Sends still under way resume while the members go; they must find the service gone.
    _life.end();
    // Their waits end on the next turn rather than seconds later, so nothing is left suspended.
    _stopSends();
}

PageLink SignalRPageService::_link() {
    return PageLink{
        _life.watch(),
        *_session,
        _channels,
        _commands,
        *_coordinator,
        [this] { return _token(); },
        [this] { return _deviceName; },
        [this] { return _netNow(); },
        [this](const QString& line) { _events.note(line); },
        [this] { _events.publishChannelUpdates(); },
        [this](int attempt) { return _retryDelay(attempt); },
        [this] { return _closed; },
    };
}

models::Timestamp SignalRPageService::_netNow() const {
    return models::Timestamp::fromMicros(_netTime->now().time_since_epoch().count());
}

QCoro::Task<void> SignalRPageService::_retryDelay(int attempt) {
    if (_sendsStopped) co_return;
    const std::chrono::milliseconds wait = _waits.retryWait ? _waits.retryWait(attempt) : defaultRetryWait(attempt);
    if (_waits.delay)
        co_await _waits.delay(wait);
    else
        co_await _sendWait(wait);
}

QCoro::Task<void> SignalRPageService::_sendWait(std::chrono::milliseconds wait) {
    // The timer lives in this frame; the service only restarts it at zero to end the wait.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(wait);
    _sendWaits.push_back(&wake);
    const platform::LifeWatch life = _life.watch();
    co_await qCoro(&wake).waitForTimeout();
    if (!life.alive()) co_return;
    std::erase(_sendWaits, &wake);
}

void SignalRPageService::_stopSends() {
    _sendsStopped = true;
    for (QTimer* wake : _sendWaits) wake->start(0);
}

void SignalRPageService::adoptPreparedSession(QString accessToken, QString deviceId, QString deviceName) {
    _jwt = std::move(accessToken);
    _deviceId = deviceId;
    _session->deviceId = std::move(deviceId);
    _deviceName = std::move(deviceName);
}

void SignalRPageService::noteDeviceName(const QString& deviceId, const QString& name) {
    if (!deviceId.isEmpty()) _deviceNames.insert(deviceId, name);
}

std::optional<QString> SignalRPageService::sendChannelId() const { return sendChannelOf(*_session, _channels); }

QCoro::Task<bool> SignalRPageService::selectChannels(ActionPass pass, QStringList chosen) {
    return _selection.selectChannels(std::move(pass), std::move(chosen));
}

QCoro::Task<bool> SignalRPageService::setActiveChannel(ActionPass pass, QString channelId) {
    return _selection.setActiveChannel(std::move(pass), std::move(channelId));
}

QString SignalRPageService::senderLabel(const models::NotifySignalBroadcasted& page) const {
    const QString device = page.originDeviceId().isEmpty() ? page.createdOnDevice() : page.originDeviceId();
    const std::optional<models::AccountMe> me = _account ? _account->current() : std::nullopt;
    const QString name = _deviceNames.value(device);
    if (!device.isEmpty() && !name.isEmpty()) return attributionLabel(page.createdByUser(), name, me);
    if (!page.createdByUser().isEmpty()) return attributionLabel(page.createdByUser(), QString(), me);
    if (device.isEmpty()) return QStringLiteral("Unknown");
    if (device.size() <= 8) return device;
    return device.left(8) + QStringLiteral("…");
}

QCoro::Task<bool> SignalRPageService::broadcast(QStringList values, QString message,
                                                std::optional<QString> channelIdOverride, QStringList composedSounds,
                                                QStringList composedTags) {
    return _senders.broadcast(std::move(values), std::move(message), std::move(channelIdOverride),
                              std::move(composedSounds), std::move(composedTags));
}

QCoro::Task<PageSendResult> SignalRPageService::sendPage(PageRequest request) {
    return _senders.sendPage(std::move(request));
}

QCoro::Task<bool> SignalRPageService::broadcastEmergency(QString text) {
    return _senders.broadcastEmergency(std::move(text));
}

QCoro::Task<PageSendResult> SignalRPageService::sendEmergency(QString text, QString resendSignalId) {
    return _senders.sendEmergency(std::move(text), std::move(resendSignalId));
}

QCoro::Task<bool> SignalRPageService::broadcastPresence(std::optional<QString> roomStateChannelId,
                                                        models::Presence presence) {
    return _senders.broadcastPresence(std::move(roomStateChannelId), std::move(presence));
}

QCoro::Task<bool> SignalRPageService::broadcastRoomState(std::optional<QString> roomStateChannelId, QString room,
                                                         QString stateId, QString label, bool alerts) {
    return _senders.broadcastRoomState(std::move(roomStateChannelId), std::move(room), std::move(stateId),
                                       std::move(label), alerts);
}

QCoro::Task<bool> SignalRPageService::acknowledge(QString channelId, QString signalId, qint64 expectedVersion) {
    return _senders.acknowledge(std::move(channelId), std::move(signalId), expectedVersion);
}

QString SignalRPageService::ackChannelFor(const models::NotifySignalBroadcasted& signal) const {
    return _senders.ackChannelFor(signal);
}

QCoro::Task<void> SignalRPageService::seedSignalHistory(SignalStore* store) {
    // A reconnect re-seeds into this store from now on; before any seed there is nothing to re-seed.
    if (store && _hubWiring) _hubWiring->hub().setHistorySeed([this] { return _history.reseed(); });
    return _history.seedSignalHistory(store);
}

QString SignalRPageService::givenUpNote(const GivenUp& told) const {
    // What the account holds comes first: a cut that only confirmed it lost nothing.
    if (told.whole) return kDeliveredNote + told.action;
    QString why = kNotDeliveredNote;
    switch (told.reason) {
        case GiveUpReason::refused: why = kRefusedNote; break;
        case GiveUpReason::declined: why = kDeclinedNote; break;
        case GiveUpReason::unanswered: why = kUnansweredNote; break;
        case GiveUpReason::screenWent:
            // A screen that went as the session closes went with it.
            if (!_disposing) why = kScreenWentNote;
            break;
        case GiveUpReason::sessionClosed: break;
    }
    if (told.heldPart.isEmpty()) return why + told.action;
    // "Partly delivered: <action> (<part held>); the rest not taken by the account"
    why.chop(2);
    return kPartlyNote + told.action + QStringLiteral(" (") + told.heldPart + QStringLiteral("); the rest ") +
           why.left(1).toLower() + why.mid(1);
}

models::Json SignalRPageService::envelope(const QString& commandId, int messageType) const {
    return commandEnvelope(CommandIdentity::of(*_session), commandId, _netNow(), messageType);
}

QCoro::Task<QString> SignalRPageService::prepareSession(QString deviceId, QString fallbackAccount,
                                                        QString accessToken) {
    return _hubWiring->prepareSession(std::move(deviceId), std::move(fallbackAccount), std::move(accessToken));
}

QCoro::Task<void> SignalRPageService::connect(QString deviceId, QString email, QString fallbackAccount,
                                              QString accessToken) {
    return _hubWiring->connect(std::move(deviceId), std::move(email), std::move(fallbackAccount),
                               std::move(accessToken));
}

void SignalRPageService::checkExpiry() { _hubWiring->checkExpiry(); }

QCoro::Task<void> SignalRPageService::sendHeartbeat() { return _hubWiring->sendHeartbeat(); }

QCoro::Task<void> SignalRPageService::disconnect() {
    std::unique_ptr<PageHubLink> hub = std::move(_hub);
    if (hub) {
        try {
            co_await hub->stop();
        } catch (...) {
            // A hub that cannot be stopped is dropped all the same.
        }
    }
    _events.publishConnectionState(PageConnectionState::disconnected);
    _events.note(QStringLiteral("Disconnected."));
}

QCoro::Task<void> SignalRPageService::dispose() {
    if (_disposing) co_return;
    _disposing = true;
    const QDeadlineTimer grace(_waits.commandsGrace);
    _hubWiring->dispose();
    co_await disconnect();
    co_await _coordinator->dispose();
    _closed = true;
    _events.close();
    _health.dispose();
    // What the user already issued is finished before the clients close, bounded; what
    // is left is named, as nothing keeps it for a later session.
    if (!_commands.inFlight().empty())
        _events.note(QStringLiteral("Finishing before the session closes: ") +
                     _commands.inFlight().names().join(QStringLiteral(", ")));
    while (!_commands.inFlight().empty() && !grace.hasExpired()) co_await timerDelay(kDisposeDrainStep);
    for (const GivenUp& told : _commands.inFlight().takeActions()) _events.note(givenUpNote(told));
    // The requests those actions made, for the debug log only: the lines name the actions.
    if (const QStringList parts = _commands.inFlight().takeParts(); !parts.isEmpty())
        qCDebug(lcPageService).noquote() << "Requests cut as the session closed:" << parts.join(QStringLiteral(", "));
    // Requests still running are aborted now, and their callers (settings reads,
    // layout loads, sends between their posts) take the failure while this service
    // still exists (bounded).
    _queryClient->close();
    if (_commands.client()) _commands.client()->close();
    _stopSends();
    // The last activity upload counts too: it reads the run's stores, which wait for this disposal.
    const auto idle = [this] {
        return _queryClient->isIdle() && (!_commands.client() || _commands.client()->isIdle()) && _sendWaits.empty() &&
               !_hubWiring->lastUploadRunning();
    };
    for (int turn = 0; turn < kDisposeDrainTurns && !idle(); ++turn) co_await timerDelay(kDisposeDrainStep);
}

}  // namespace corvane::services
