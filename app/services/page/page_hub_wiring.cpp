/*
 * Joins the hub connection, message handler, device registration, heartbeat and activity recorder
 * to the page service. The constructor builds the lasting parts and connects their signals;
 * connect() loads stored choices into the session through prepareSession, starts the hub, hands
 * the page service a link for stopping it and arms the recorder. Hub messages travel back through
 * the handler into the session, the preference store and PageEvents. stop() ends the connected
 * part and leaves a later connect free to arm a new recorder, while dispose() marks the end. Code
 * that touches this object after a wait checks a life watch first.
 */
#include "services/page/page_hub_wiring.h"

#include "platform/net_time_client.h"
#include "platform/unawaited_task.h"
#include "services/activity/activity_recorder.h"
#include "services/activity/activity_upload.h"
#include "services/auth/token_refresher.h"
#include "services/heartbeat/heartbeat_driver.h"
#include "services/heartbeat/heartbeat_wiring.h"
#include "services/page/command_envelope.h"
#include "services/page/page_hub_link.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"

#include <QPointer>

namespace corvane::services {

using models::Json;

namespace {

// Wraps a token already at hand in a task, so the heartbeat hook has the same shape with or
// without a refresher.
QCoro::Task<std::optional<QString>> readyToken(std::optional<QString> token) { co_return token; }

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<QList<models::ChannelItem>> queryChannelList(SignalRPageService* service, QueryService* queries) {
    // Account and token are read before the wait and the service is not touched after it, which is
    // why no life watch is passed in.
    const QString account = service->session().envelopeAccountId();
    const QString token = service->jwt().value_or(QString());
    QCoro::Task<QList<models::ChannelItem>> query = queries->channelItems(account, token);
    QList<models::ChannelItem> list = co_await std::move(query);
    co_return list;
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<QString> lookUpDeviceName(SignalRPageService* service, QueryService* queries, platform::LifeWatch life,
                                      QString deviceId) {
    const Session& session = service->session();
    const QString account = session.envelopeAccountId();
    const QString tenant = session.tenantOrDefault();
    const QString token = service->jwt().value_or(QString());
    QCoro::Task<QString> query = queries->deviceName(account, deviceId, token, tenant);
    QString name = co_await std::move(query);
    // The page service names senders from its own map; the book only decides when to ask.
    if (life.alive() && !name.isEmpty()) service->noteDeviceName(deviceId, name);
    co_return name;
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<bool> postDeviceCommand(SignalRPageService* service, CommandService* commands, Json own, int messageType,
                                    int application) {
    // The envelope and the token are both taken from the service before the wait, so the command
    // carries the session as it was when the call was made.
    Json envelope = service->envelope(newCommandId(), messageType);
    envelope["Application"] = application;
    Json command = withEnvelope(std::move(own), envelope);
    const QString token = service->jwt().value_or(QString());
    QCoro::Task<bool> posting = commands->post(std::move(command), token);
    const bool ok = co_await std::move(posting);
    co_return ok;
}

// The last upload of a recorder that was taken off the session; both go when it ends.
QCoro::Task<void> finishRecorder(std::unique_ptr<ActivityRecorder> recorder, platform::HttpClientPtr client,
                                 std::shared_ptr<int> running) {
    // The count is raised for as long as a last upload runs. It is shared because the upload can
    // outlast the wiring that started it.
    ++*running;
    QCoro::Task<void> flushing = recorder->flushAndDispose();
    co_await std::move(flushing);
    // The recorder goes before the client, since its post function was made with that client.
    recorder.reset();
    client.reset();
    --*running;
}

// No hub state maps to idle, in line with the rule that idle is never published. A value outside
// the enum reads as disconnected.
PageConnectionState pageStateOf(HubLinkState state) {
    switch (state) {
        case HubLinkState::connecting: return PageConnectionState::connecting;
        case HubLinkState::connected: return PageConnectionState::connected;
        case HubLinkState::reconnecting: return PageConnectionState::reconnecting;
        case HubLinkState::disconnected: return PageConnectionState::disconnected;
        case HubLinkState::failed: return PageConnectionState::failed;
    }
    return PageConnectionState::disconnected;
}

// What the page service stops at `disconnect`: the whole connected part of the session.
class WiredHubLink final : public PageHubLink {
public:
    explicit WiredHubLink(PageHubWiring* wiring) : _wiring(wiring) {}
    QCoro::Task<void> stop() override {
        // The page service owns this link and may keep it longer than the wiring lives; the
        // QPointer then makes stop() do nothing.
        if (_wiring) _wiring->stop();
        co_return;
    }

private:
    QPointer<PageHubWiring> _wiring;
};

}  // namespace

// Many callbacks handed out here hold a plain pointer to the service, so they may run only while
// it lives; the session port checks for that itself.
PageHubWiring::PageHubWiring(SignalRPageService& service, platform::PreferenceStore& prefs,
                             std::shared_ptr<platform::NetTime> netTime, PageHubEnvironment environment,
                             QObject* parent)
    : QObject(parent),
      _service(service),
      _prefs(prefs),
      _netTime(std::move(netTime)),
      _env(std::move(environment)),
      _columns(_env.activityColumns ? _env.activityColumns : std::make_shared<ActivityColumns>()),
      _store(prefs),
      _hub(service.health(), std::make_shared<platform::NetTimeClient>(_netTime), QUrl(service.hubUrl()),
           _env.refresher,
           [this](const QString& line) {
               // The page service writes its own line when it stops the hub.
               if (!_quiet) _service.events().note(line);
           }),
      _registration(
          _sessionPort(), _store, service.telemetry(),
          [s = &service, c = &service._commandService()](Json own, int type, int application) {
              return postDeviceCommand(s, c, std::move(own), type, application);
          },
          [this] { return _token(); }, [s = &service](const QString& line) { s->events().note(line); }),
      _handler(_hub, _sessionPort(), service.coordinator(), &_registration,
               [s = &service](const QString& line) { s->events().note(line); }),
      _names([this] { return _fetchChannels(); },
             [this] { return !_token().isEmpty() && !_service.session().envelopeAccountId().isEmpty(); },
             [this] {
                 if (_invalidateChannels) _invalidateChannels();
             }),
      _deviceNames([s = &service, q = &service._queryService(), life = _life.watch()](
                       QString deviceId) { return lookUpDeviceName(s, q, life, std::move(deviceId)); },
                   [this] { return !_token().isEmpty() && !_service.session().envelopeAccountId().isEmpty(); }) {
    // The name loader and ensureSystemChannelIds look this function up when they need it, so
    // setChannelList can replace the source later without rebuilding the loader.
    _fetchChannels = [s = &service, q = &service._queryService()] { return queryChannelList(s, q); };
    if (_env.hubTuning) _hub.setHubTuning(_env.hubTuning);

    QObject::connect(&_hub, &HubConnectionService::stateReported, this, &PageHubWiring::_forwardState);
    // This signal carries no reason, so the default one, expired, is used. PageEvents lets
    // signedInElsewhere from sessionEnded win, whichever of the two signals comes first.
    QObject::connect(&_hub, &HubConnectionService::sessionExpired, this,
                     [this] { _service.events().publishSessionExpired(); });
    QObject::connect(&_hub, &HubConnectionService::sessionEnded, this,
                     [this](SessionEndReason reason) { _service.events().publishSessionExpired(reason); });
    QObject::connect(&_hub, &HubConnectionService::reconnected, this, [this] {
        if (_heartbeat) _heartbeat->onReconnected();
    });
    QObject::connect(&_handler, &HubMessageHandler::connectionCreated, this, [this] {
        platform::startUnawaited(_names.load(), QStringLiteral("page hub wiring: channel names"));
    });
    QObject::connect(&_handler, &HubMessageHandler::accountMismatchChanged, this,
                     [this](bool mismatch) { _service.events().publishAccountMismatch(mismatch); });
    QObject::connect(&_handler, &HubMessageHandler::pageAccepted, this, [this](const QString& device) {
        platform::startUnawaited(_deviceNames.resolve(device), QStringLiteral("page hub wiring: resolve"));
    });
    QObject::connect(&_handler, &HubMessageHandler::deviceEcho, this, &PageHubWiring::handleDeviceChannels);
    QObject::connect(&_handler, &HubMessageHandler::layoutChanged, this,
                     [this](const QString& layout) { _service.events().publishLayoutUpdate(layout); });
    QObject::connect(&_handler, &HubMessageHandler::channelChanged, this, &PageHubWiring::handleChannelChanged);
    QObject::connect(&_handler, &HubMessageHandler::channelCreated, this, &PageHubWiring::handleChannelCreated);
    QObject::connect(&_names, &ChannelNameLoader::loaded, this, &PageHubWiring::applyChannelNames);
    // Device names have no event of their own, so a changed one goes out as a channel update.
    QObject::connect(&_deviceNames, &DeviceNameBook::changed, this,
                     [this] { _service.events().publishChannelUpdates(); });

    // Without a heartbeat configuration _heartbeat stays null, and the other methods test it
    // before use.
    if (_env.heartbeat) {
        const platform::LifeWatch life = _life.watch();
        HeartbeatDriver::Hooks hooks;
        // The hooks may be called after the wiring has gone. They then answer with no value
        // instead of reading through a dead pointer.
        auto currentJwt = [this, life]() -> std::optional<QString> {
            return !life.alive() ? std::nullopt : _service.jwt();
        };
        // With a refresher, a fresh token is handed back to onTokenRefreshed so that the service
        // and the hub learn of it. Without one, the heartbeat gets the token the service holds at
        // that moment.
        if (_env.refresher) {
            hooks.freshToken =
                refresherTokenProvider(*_env.refresher, _prefs, currentJwt, [this, life](const QString& fresh) {
                    if (life.alive()) onTokenRefreshed(fresh);
                });
        } else {
            hooks.freshToken = [currentJwt] { return readyToken(currentJwt()); };
        }
        hooks.selfHash = [this, life]() -> std::optional<QString> {
            return !life.alive() ? std::nullopt : _handler.selfHash();
        };
        hooks.telemetry = [s = &service] { return s->telemetry().gather(); };
        hooks.refreshAccount = _env.refreshAccount;
        hooks.needsIssuedKey = _env.needsIssuedKey;
        hooks.provisionKey = _env.provisionKey;
        hooks.log = [s = &service](const QString& line) { s->events().note(line); };
        _heartbeat =
            std::make_unique<HeartbeatDriver>(*_env.heartbeat, _prefs, std::move(hooks), _env.monotonicMs, _env.timers);
    }
}

PageHubWiring::~PageHubWiring() {
    // Ended first, so callbacks set off by the disposals below, and coroutines that resume later,
    // already find the wiring gone.
    _life.end();
    _names.dispose();
    if (_activity) _activity->dispose();
}

HubSessionPort PageHubWiring::_sessionPort() {
    // The port leaves this function: once the service is gone it reads nothing and keeps nothing.
    const QPointer<SignalRPageService> s(&_service);
    HubSessionPort port;
    // A missing id and a missing service both read as empty text, so users of the port test for
    // emptiness and need not tell the two apart.
    port.deviceId = [s] { return s ? s->session().deviceId.value_or(QString()) : QString(); };
    port.accountId = [s] { return s ? s->session().accountId.value_or(QString()) : QString(); };
    port.serverAccountId = [s] { return s ? s->session().serverAccountId.value_or(QString()) : QString(); };
    port.connectionId = [s] { return s ? s->session().connectionId.value_or(QString()) : QString(); };
    port.tenantId = [s] { return s ? s->session().tenantId.value_or(QString()) : QString(); };
    port.selection = [s] { return s ? s->session().selectedChannels() : QStringList(); };
    port.emergencyChannelId = [s] { return s ? s->session().emergencyChannelId.value_or(QString()) : QString(); };
    port.applyConnectionCreated = [s](const HubConnectionIds& ids) {
        if (s) s->session().applyConnectionCreated(ids.account, ids.connection, ids.device, ids.tenant, ids.user);
    };
    return port;
}

void PageHubWiring::setChannelList(ChannelFetch fetch, std::function<void()> invalidate) {
    SignalRPageService* s = &_service;
    QueryService* q = &_service._queryService();
    // An empty fetch puts back the default query to the backend.
    _fetchChannels = fetch ? std::move(fetch) : ChannelFetch([s, q] { return queryChannelList(s, q); });
    // May be empty as well; it is tested before each call.
    _invalidateChannels = std::move(invalidate);
}

QString PageHubWiring::_token() const { return _service.jwt().value_or(QString()); }

void PageHubWiring::_forwardState(HubLinkState state) {
    // _quiet is set only while stop() starts the hub's disconnect, so states reported in that
    // stretch are not published.
    if (!_quiet) _service.events().publishConnectionState(pageStateOf(state));
}

QCoro::Task<QString> PageHubWiring::prepareSession(QString deviceId, QString fallbackAccount, QString token) {
    const platform::LifeWatch life = _life.watch();
    // This runs at every connect, so the flag keeps the refresher connected once. A second
    // connection would deliver each new token twice.
    if (!_refreshListening && _env.refresher) {
        _refreshListening = true;
        QObject::connect(_env.refresher, &TokenRefresher::currentChanged, this, &PageHubWiring::onTokenRefreshed);
    }
    Session& session = _service.session();
    const auto selection = co_await _store.selectedChannels();
    // The empty text returned once the wiring has gone is not an account. connect() checks its own
    // life watch before it uses the result.
    if (!life.alive()) co_return QString();
    // A failed read or an empty stored list leaves the session's present selection alone.
    if (selection.ok() && !selection.value().isEmpty()) session.setSelectedChannels(selection.value());
    const auto storedName = co_await _store.deviceName();
    if (!life.alive()) co_return QString();
    const QString deviceName = storedName.valueOr(QString());
    const auto owned = co_await _store.selectionOwned();
    if (!life.alive()) co_return QString();
    session.selectionOwned = owned.valueOr(false);
    const auto migrated = co_await _store.accountUnpinMigrated();
    if (!life.alive()) co_return QString();
    // A failed read counts as not migrated, so the account channel may be stripped from the
    // selection once more.
    _accountUnpinMigrated = migrated.valueOr(false);
    const auto names = co_await _store.channelNames();
    if (!life.alive()) co_return QString();
    if (names.ok() && !names.value().isEmpty()) {
        session.channelNames = names.value();
        _service.events().publishChannelUpdates();
    }
    // The emergency channel this computer met before: its pages pass the filter from the
    // first moment, not only once the hub's echo of this device names it.
    if (!session.emergencyChannelId || session.emergencyChannelId->isEmpty()) {
        const QSet<QString> known = KnownEmergencyIdsStore(_prefs).read();
        // Used only when exactly one id is known. With two, nothing here tells which belongs to
        // this account, so the id stays unset until the hub or the channel list names it.
        if (known.size() == 1) session.emergencyChannelId = *known.cbegin();
    }
    // Throws MissingAccountConnectException when neither the token nor the caller names an account.
    const QString account = _hub.prepareSession(deviceId, fallbackAccount, token);
    // The account and token are adopted only after the call above has returned, so its exception
    // leaves them unchanged. The selection and names loaded earlier stay in the session.
    session.accountId = account;
    _service.adoptPreparedSession(token, deviceId, deviceName);
    co_return account;
}

QCoro::Task<void> PageHubWiring::connect(QString deviceId, QString email, QString fallbackAccount, QString token) {
    const platform::LifeWatch life = _life.watch();
    QCoro::Task<QString> preparing = prepareSession(deviceId, fallbackAccount, token);
    const QString account = co_await std::move(preparing);
    if (!life.alive()) co_return;
    QCoro::Task<void> starting = _hub.connect(deviceId, email, account);
    co_await std::move(starting);
    if (!life.alive()) co_return;
    if (_disposed) {
        // Disposed while the hub was starting: nobody would stop it later.
        stop();
        co_return;
    }
    // Reached only when the start did not throw. A failed start attaches no link, tells the
    // heartbeat nothing and arms no recorder.
    _service.attachHub(std::make_unique<WiredHubLink>(this));
    if (_heartbeat) _heartbeat->onConnected();
    _armActivity();
}

void PageHubWiring::_armActivity() {
    // A second connect without a stop() between keeps the running recorder and what it has
    // gathered.
    if (_activity) return;
    const platform::LifeWatch life = _life.watch();
    // The recorder gets a client of its own, so stop() can move the pair out together for the last
    // upload.
    _activityClient = std::make_shared<platform::NetTimeClient>(_netTime);
    ActivityIdentity identity;
    // The last upload can still run after this object has gone, so both identity hooks check the
    // watch before reading anything.
    identity.accessToken = [this, life]() -> std::optional<QString> {
        return !life.alive() ? std::nullopt : _service.jwt();
    };
    identity.selfHash = [this, life]() -> std::optional<QString> {
        return !life.alive() ? std::nullopt : _handler.selfHash();
    };
    _activity = std::make_unique<ActivityRecorder>(
        &_service.coordinator(), _prefs, activityPostFunction(_activityClient, _env.accountBase, identity, _prefs),
        _columns, netClockMillis(_netTime), _env.timers);
    _activity->start();
}

void PageHubWiring::stop() {
    if (_heartbeat) _heartbeat->onDisconnected();
    if (_activity) {
        // Ownership moves into the coroutine, which lets stop() return, and even the wiring be
        // destroyed, while the recorder is still flushing.
        platform::startUnawaited(finishRecorder(std::move(_activity), std::move(_activityClient), _lastUploads),
                                 QStringLiteral("page hub wiring: finishRecorder"));
    }
    _activity.reset();
    _activityClient.reset();
    // The disconnect task runs at once up to its first suspension, and this flag mutes the lines
    // and states the hub reports in that stretch. Whatever it reports after the flag is cleared is
    // passed on as usual.
    _quiet = true;
    platform::startUnawaited(_hub.disconnect(), QStringLiteral("page hub wiring: disconnect"));
    _quiet = false;
}

void PageHubWiring::dispose() {
    // The hub is not stopped here. A connect() still under way sees this mark when the start
    // completes and stops the hub itself.
    _disposed = true;
    _names.dispose();
    if (_heartbeat) _heartbeat->dispose();
}

QCoro::Task<void> PageHubWiring::sendHeartbeat() {
    // Completes at once when no heartbeat was configured.
    if (!_heartbeat) co_return;
    QCoro::Task<void> sending = _heartbeat->sendHeartbeat();
    co_await std::move(sending);
}

void PageHubWiring::onTokenRefreshed(const QString& fresh) {
    // A refresh that arrives when the service holds no token is ignored, so a late answer cannot
    // bring a token back. Both the refresher's signal and the heartbeat's hook lead here, so the
    // same token may come twice.
    if (fresh.isEmpty() || !_service.jwt()) return;
    _service.adoptToken(fresh);
    _hub.onTokenRefreshed(fresh);
}

void PageHubWiring::_storeSelection() {
    // Takes the selection from the session at the time of the call, so callers must change the
    // session first. The write is not awaited.
    platform::startUnawaited(_store.setSelectedChannels(_service.session().selectedChannels()),
                             QStringLiteral("page hub wiring: store the selection"));
}

void PageHubWiring::rememberEmergencyId() {
    const auto& emergency = _service.session().emergencyChannelId;
    // prepareSession reads this set at the next connect. Once it holds a second id, that step no
    // longer picks one.
    if (emergency && !emergency->isEmpty()) KnownEmergencyIdsStore(_prefs).add(*emergency);
}

void PageHubWiring::maybeStripAccountOnce() {
    Session& session = _service.session();
    // Until the account channel's id is known the migration stays open. An echo without that id
    // returns here, and ensureSystemChannelIds tries again after it has filled the id in.
    if (_accountUnpinMigrated || !session.accountChannelId || session.accountChannelId->isEmpty()) return;
    const bool removed = session.removeAccountFromSelection();
    _storeSelection();
    // Set even when nothing was removed, so an account channel selected later is left alone. The
    // flag in memory changes at once, which keeps a second call from repeating the work while the
    // stored one is still being written.
    _accountUnpinMigrated = true;
    platform::startUnawaited(_store.setAccountUnpinMigrated(),
                             QStringLiteral("page hub wiring: setAccountUnpinMigrated"));
    _service.events().note(QStringLiteral("Account-unpin migration: %1 (selected=%2).")
                               .arg(removed ? QStringLiteral("removed") : QStringLiteral("nothing to remove"))
                               .arg(session.selectedChannels().size()));
}

void PageHubWiring::handleDeviceChannels(const DeviceEcho& echo) {
    Session& session = _service.session();
    // The ids must be in the session before the next steps, since rememberEmergencyId and
    // maybeStripAccountOnce both read them from there.
    session.applyAccountChannelIds(echo.accountChannelId, echo.emergencyChannelId, echo.masterChannelId);
    rememberEmergencyId();
    if (!echo.originDeviceId.isEmpty() && !echo.name.isEmpty()) {
        _service.noteDeviceName(echo.originDeviceId, echo.name);
        _deviceNames.learnFromEcho(echo.originDeviceId, echo.name);
    }
    maybeStripAccountOnce();
    // Only this device's own echo may set the active channel and the selection. Echoes of other
    // devices still bring system channel ids and a sender name.
    if (echo.isSelf) {
        session.applyDeviceLocalChannels(echo.activeChannelId, echo.selected);
        _storeSelection();
    }
    _service.events().note(
        QStringLiteral("%1 self=%2 dev=%3 selected=%4 assigned=%5 pinned=%6")
            .arg(echo.messageName, echo.isSelf ? QStringLiteral("true") : QStringLiteral("false"), echo.deviceId)
            .arg(session.selectedChannels().size())
            .arg(echo.assigned.size())
            .arg(session.pinnedChannelIds().size()));
    _service.events().publishChannelUpdates();
    platform::startUnawaited(_names.load(), QStringLiteral("page hub wiring: channel names"));
    // Fills in system ids the echo left empty; it ends at once when all three are known.
    platform::startUnawaited(ensureSystemChannelIds(), QStringLiteral("page hub wiring: ensureSystemChannelIds"));
}

void PageHubWiring::handleChannelChanged(const ChannelChange& change) {
    PageLayouts& layouts = _service.layouts();
    // The override goes only when the hub names the same layout. With an override of L2 on channel
    // C, a change to L2 clears it, while a change to L1 leaves it standing.
    if (!change.channelId.isEmpty() && !change.layoutId.isEmpty() &&
        layouts.layoutOverride(change.channelId) == change.layoutId) {
        layouts.clearLayoutOverride(change.channelId);
        _service.events().note(
            QStringLiteral("NotifyChannelChanged: fork override for %1 converged → cleared.").arg(change.channelId));
    }
    // Comes after the override check, because the notice of this device's own change is also what
    // confirms the override. The emptiness test matters: a missing origin would otherwise equal a
    // missing device id.
    if (!change.originDeviceId.isEmpty() && change.originDeviceId == _service.session().deviceId.value_or(QString())) {
        _service.events().note(QStringLiteral("NotifyChannelChanged (own fork) — converged, no re-pull."));
        return;
    }
    // Called before the load, so a fetch that keeps a copy of the list has been told to drop it by
    // then.
    if (_invalidateChannels) _invalidateChannels();
    platform::startUnawaited(_names.load(true), QStringLiteral("page hub wiring: channel names"));
    // Listeners are told of a rebound only for the channel now used for sending, and without
    // waiting for the names to load.
    if (!change.channelId.isEmpty() && change.channelId == _service.sendChannelId()) {
        _service.events().note(
            QStringLiteral("NotifyChannelChanged ⇐ channel=%1 layout=%2 (remote) — send channel rebound, "
                           "re-resolving main layout.")
                .arg(change.channelId, change.layoutId));
        _service.events().publishSendChannelRebound(change.channelId);
    }
}

void PageHubWiring::handleChannelCreated() {
    // No origin is looked at here, so a channel created on this device reloads the names as well.
    if (_invalidateChannels) _invalidateChannels();
    platform::startUnawaited(_names.load(true), QStringLiteral("page hub wiring: channel names"));
}

void PageHubWiring::applyChannelNames(const ChannelNames& names) {
    // Names and live ids are both in place before the update is published, since listeners may
    // read them straight away. The stored copy lets the next prepareSession show names before the
    // hub has answered.
    _service.session().channelNames = names.names;
    _service.channels().setLiveChannelIds(names.live);
    platform::startUnawaited(_store.setChannelNames(names.names), QStringLiteral("page hub wiring: setChannelNames"));
    _service.events().note(names.line());
    _service.events().publishChannelUpdates();
}

QCoro::Task<void> PageHubWiring::ensureSystemChannelIds() {
    const platform::LifeWatch life = _life.watch();
    auto filled = [](const std::optional<QString>& id) { return id && !id->isEmpty(); };
    {
        // The session is looked up in a scope of its own and again after the wait, because an echo
        // can fill in ids while the list is being fetched.
        const Session& session = _service.session();
        if (filled(session.accountChannelId) && filled(session.masterChannelId) && filled(session.emergencyChannelId))
            co_return;
    }
    // A copy in the coroutine's frame keeps the function and its captures until the fetch ends,
    // even if setChannelList replaces the member or the wiring goes.
    ChannelFetch fetch = _fetchChannels;
    QCoro::Task<QList<models::ChannelItem>> fetching = fetch();
    const QList<models::ChannelItem> list = co_await std::move(fetching);
    // An empty list, whether the backend has none or gave none, leaves the ids as they are.
    if (!life.alive() || list.isEmpty()) co_return;
    Session& session = _service.session();
    // Takes the first match in list order and passes over entries without an id.
    auto firstOfType = [&list](qint64 type) -> std::optional<QString> {
        for (const auto& channel : list)
            if (channel.type() == type && !channel.channelId().isEmpty()) return channel.channelId();
        return std::nullopt;
    };
    // Ids are tested again here, so one that arrived during the fetch is not looked up in the
    // list. With account and emergency known and two master channels M1 and M2 listed, the values
    // passed on are none, none and M1.
    const auto account = filled(session.accountChannelId) ? std::nullopt : firstOfType(1);
    const auto emergency =
        filled(session.emergencyChannelId) ? std::nullopt : firstOfType(models::ChannelItem::kEmergencyType);
    const auto master = filled(session.masterChannelId) ? std::nullopt : firstOfType(models::ChannelItem::kMasterType);
    session.setSystemChannelIds(account, emergency, master);
    // The same steps as after an echo: the emergency id is remembered for the next connect, and
    // the strip gets its chance now that the account id may be known.
    rememberEmergencyId();
    maybeStripAccountOnce();
    _storeSelection();
    _service.events().publishChannelUpdates();
}

}  // namespace corvane::services
