#pragma once

// The application's single entry to the cloud backend for one signed-in session.
// A thin owner: the session, the channel knowledge, the command and query
// clients and the senders do the work; this class holds them, publishes what
// they learn as Qt signals and writes the service's diagnostic lines.

#include "models/signals/signal_notification.h"
#include "platform/json_http.h"
#include "platform/net_time.h"
#include "services/app/diagnostic_log.h"
#include "services/cloud/device_telemetry.h"
#include "services/cloud/query_service.h"
#include "services/cloud/reconnect_health.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/device/device_store.h"
#include "services/page/channel_admin.h"
#include "services/page/channel_book.h"
#include "services/page/channel_selection.h"
#include "services/page/command_service.h"
#include "services/page/history_seeding.h"
#include "services/page/page_connection_state.h"
#include "services/page/page_events.h"
#include "services/page/page_hub_link.h"
#include "services/page/page_hub_wiring.h"
#include "services/page/page_layouts.h"
#include "services/page/page_senders.h"
#include "services/page/session.h"
#include "services/page/settings_layouts.h"
#include "services/page/settings_seeding.h"
#include "services/page/user_actions.h"
#include "services/stores/device_choice_stores.h"
#include "services/stores/refusal_record_store.h"

#include "app_build_info.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::services {

class AccountCurrent;
class BackendRefusal;

// What the page service takes from the application root besides its session objects.
struct PageServiceEnvironment {
    std::shared_ptr<platform::NetTime> netTime;  // null: a clock of its own
    QUrl apiBase = QUrl(QString::fromLatin1(build::kApiHost));
    // The signed-in profile, for sender labels; may be null.
    const AccountCurrent* account = nullptr;
    // Told every query status; may be null.
    BackendRefusal* refusal = nullptr;
    // The hub side: heartbeat, token refresher, timers of the connected session
    // (the reconnect record's long-outage timer too).
    PageHubEnvironment hub;
    // The reconnect record's wall clock; null: the system's.
    ReconnectHealth::Clock healthClock;
};

class SignalRPageService final : public QObject {
    Q_OBJECT

public:
    using RetryWait = std::function<std::chrono::milliseconds(int attempt)>;
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // Waits between page posts: 1 s after the first failure, 3 s after any later one.
    static std::chrono::milliseconds defaultRetryWait(int attempt);
    // The production `delay`: a timer on the event loop.
    static QCoro::Task<void> timerDelay(std::chrono::milliseconds wait);

    // Opens no connection, reads no preference and starts no timer. The service owns
    // the coordinator and the session; the heartbeat joins with its own issue.
    SignalRPageService(std::unique_ptr<DeliveryCoordinator> coordinator, std::unique_ptr<Session> session,
                       platform::PreferenceStore& prefs, PageServiceEnvironment environment = {},
                       QObject* parent = nullptr);
    ~SignalRPageService() override;

    // What a prepared session knows; filled by the connect step.
    void adoptPreparedSession(QString accessToken, QString deviceId, QString deviceName);
    // The sending device's name learned from the backend; "" while a lookup runs.
    void noteDeviceName(const QString& deviceId, const QString& name);
    // Takes the live hub connection; `disconnect` stops it.
    void attachHub(std::unique_ptr<PageHubLink> hub) { _hub = std::move(hub); }
    bool hasHub() const { return static_cast<bool>(_hub); }

    // Fills the session from the token and the preference store; gives the account id.
    QCoro::Task<QString> prepareSession(QString deviceId, QString fallbackAccount, QString accessToken);
    // Prepares, then opens the hub; completes when it started, fails with the start's error.
    QCoro::Task<void> connect(QString deviceId, QString email, QString fallbackAccount, QString accessToken);
    // The token-expiry check (also when the application returns to the foreground).
    void checkExpiry();
    QCoro::Task<void> sendHeartbeat();
    PageHubWiring& hubWiring() { return *_hubWiring; }
    const std::optional<QString>& jwt() const { return _jwt; }
    // A refreshed token replaces the held one.
    void adoptToken(const QString& token) { _jwt = token; }
    DeviceTelemetry& telemetry() { return _telemetry; }

    // Session and channel selection.
    Session& session() { return *_session; }
    const Session& session() const { return *_session; }
    ChannelBook& channels() { return _channels; }
    const ChannelBook& channels() const { return _channels; }
    std::optional<QString> sendChannelId() const;
    // This device's channels, told to the backend for the user's action whose pass it takes.
    QCoro::Task<bool> selectChannels(ActionPass pass, QStringList chosen);
    QCoro::Task<bool> setActiveChannel(ActionPass pass, QString channelId);
    QString channelName(const QString& channelId) const { return _session->nameFor(channelId); }
    QString senderLabel(const models::NotifySignalBroadcasted& page) const;

    // Senders.
    QCoro::Task<bool> broadcast(QStringList values, QString message, std::optional<QString> channelIdOverride = {},
                                QStringList composedSounds = {}, QStringList composedTags = {});
    // The same as broadcast, answering the page's id; a request carrying the id of an
    // earlier failed page sends that page again (RETRY).
    QCoro::Task<PageSendResult> sendPage(PageRequest request);
    QCoro::Task<bool> broadcastEmergency(QString text);
    QCoro::Task<PageSendResult> sendEmergency(QString text, QString resendSignalId = {});
    QCoro::Task<bool> broadcastPresence(std::optional<QString> roomStateChannelId, models::Presence presence);
    QCoro::Task<bool> broadcastRoomState(std::optional<QString> roomStateChannelId, QString room, QString stateId,
                                         QString label, bool alerts = false);
    QCoro::Task<bool> acknowledge(QString channelId, QString signalId, qint64 expectedVersion);
    QString ackChannelFor(const models::NotifySignalBroadcasted& signal) const;

    // Seeds the history into `store`, which a reconnect then seeds again.
    QCoro::Task<void> seedSignalHistory(SignalStore* store);

    // The network-corrected time now, and the clock itself for clients of the same session.
    models::Timestamp netNow() const { return _netNow(); }
    const std::shared_ptr<platform::NetTime>& sharedNetTime() const { return _netTime; }

    // The collaborators that do the work: the channel list and layouts, channel
    // administration, the settings layouts and their seeding, the history.
    PageLayouts& layouts() { return _layouts; }
    ChannelAdmin& channelAdmin() { return _channelAdmin; }
    SettingsLayouts& settingsLayouts() { return _settingsLayouts; }
    SettingsSeeding& settingsSeeding() { return _settingsSeeding; }
    HistorySeeding& history() { return _history; }
    const HistorySeeding& history() const { return _history; }

    // The envelope keys for a command of this session.
    models::Json envelope(const QString& commandId, int messageType = 0) const;

    // Stops the hub and publishes `disconnected`; never fails.
    QCoro::Task<void> disconnect();
    // Disconnects, disposes the coordinator and closes the streams; later events are dropped.
    // A user's action counted in commands().inFlight() from its click is let finish first
    // (bounded) and named when it could not.
    QCoro::Task<void> dispose();
    inline static const QString kNotDeliveredNote = QStringLiteral("Not delivered before the session closed: ");
    inline static const QString kScreenWentNote = QStringLiteral("Given up as its screen went: ");
    inline static const QString kRefusedNote = QStringLiteral("Not taken by the account: ");
    inline static const QString kDeclinedNote = QStringLiteral("Not sent, refused here: ");
    inline static const QString kUnansweredNote = QStringLiteral("Not answered in time: ");
    // The account holds all the action asked for, though a confirming step was cut.
    inline static const QString kDeliveredNote = QStringLiteral("Delivered: ");
    // The account holds a part of it: "Partly delivered: <action> (<part>); the rest <why>".
    inline static const QString kPartlyNote = QStringLiteral("Partly delivered: ");
    // The line naming an action given up for this reason.
    QString givenUpNote(const GivenUp& told) const;
    bool isDisposed() const { return _closed; }

    DeliveryCoordinator& coordinator() { return *_coordinator; }
    // What is still on its way: the commands and the user's actions.
    const CommandsInFlight& inFlight() const { return _commands.inFlight(); }
    // Where the screens start the account writes the user asks for: each write takes
    // the pass of the action it is made for.
    UserActions& userActions() { return _userActions; }
    const std::optional<QString>& deviceId() const { return _deviceId; }
    const QString& hubUrl() const { return _hubUrl; }
    const QUrl& queryUrl() const { return _queries->endpoint(); }
    const QUrl& commandUrl() const { return _commands.endpoint(); }

    // What the service tells its listeners (connection state, channel and layout
    // changes, room states, an expired session), and its story lines.
    PageEvents& events() { return _events; }
    // How the hub's reconnects went, and the story lines the network health screen shows.
    ReconnectHealth& health() { return _health; }
    DiagnosticLog& diagnostics() { return _events.diagnostics(); }

    // The waits between page posts and how a wait is awaited; replaceable for tests.
    // Without `delay` a wait is the service's own timer, which its closing ends at once.
    struct Waits {
        RetryWait retryWait = &SignalRPageService::defaultRetryWait;
        Delay delay;
        // Commands the user issued (an acknowledgement, a page, a room state) get this long
        // from the start of the disposal to be answered before their requests are aborted:
        // within the quit's bound of five seconds, with room for the drain after it.
        std::chrono::milliseconds commandsGrace{2500};
    };
    Waits& waits() { return _waits; }

private:
    // The clients themselves: only the service's own collaborators reach them. Screens
    // read through the collaborators above and write through an action.
    friend class PageHubWiring;
    friend class EmergencyCatchUp;
    CommandService& _commandService() { return _commands; }
    QueryService& _queryService() { return *_queries; }

    PageEvents _events;
    ReconnectHealth _health;
    Waits _waits;
    PageLink _link();
    // Held only by this service; collaborators hold weak copies.
    platform::LifeToken _life;
    QString _token() const { return _jwt.value_or(QString()); }
    models::Timestamp _netNow() const;
    QCoro::Task<void> _retryDelay(int attempt);
    // A wait between page posts that ends early when the service closes.
    QCoro::Task<void> _sendWait(std::chrono::milliseconds wait);
    // Ends every wait between posts now and every later one at once, so sends in
    // flight finish (failed) instead of outliving the session.
    void _stopSends();
    std::vector<QTimer*> _sendWaits;
    bool _sendsStopped = false;

    std::unique_ptr<Session> _session;
    QString _hubUrl;
    std::shared_ptr<platform::NetTime> _netTime;
    CommandService _commands;
    UserActions _userActions{_commands.inFlight()};
    DeviceStore _prefs;
    platform::HttpClientPtr _queryClient;
    std::unique_ptr<QueryService> _queries;
    DeviceTelemetry _telemetry;
    std::unique_ptr<PageHubLink> _hub;
    std::optional<QString> _jwt;
    std::optional<QString> _deviceId;
    QHash<QString, QString> _deviceNames;
    ChannelBook _channels;
    std::unique_ptr<DeliveryCoordinator> _coordinator;
    RefusalRecordStore _refusals;
    KnownEmergencyIdsStore _knownEmergencyStore;
    QuickReplyCacheStore _quickReplyCache;
    QString _deviceName;
    const AccountCurrent* _account;
    ChannelSelection _selection;
    PageSenders _senders;
    bool _closed = false;
    bool _disposing = false;
    // Declared last: they are built over the members above.
    PageLayouts _layouts;
    ChannelAdmin _channelAdmin;
    SettingsLayouts _settingsLayouts;
    SettingsSeeding _settingsSeeding;
    HistorySeeding _history;
    // Last: goes first, before what it reaches.
    std::unique_ptr<PageHubWiring> _hubWiring;
};

}  // namespace corvane::services
