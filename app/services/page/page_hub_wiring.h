#pragma once

// Joins the page service to the real-time hub and to what runs while it is
// connected: the connection and its reports, the hub's messages and their effect
// on the session and the channel caches, device registration, channel and device
// names, the heartbeat and the activity upload. The page service owns one and
// stays a thin owner; everything here reaches it through its public emitters.

#include "models/signals/channel_item.h"
#include "platform/json_http.h"
#include "services/activity/activity_columns.h"
#include "services/device/device_store.h"
#include "services/hub/channel_name_loader.h"
#include "services/hub/device_name_book.h"
#include "services/hub/device_registration.h"
#include "services/hub/hub_connection_service.h"
#include "services/hub/hub_message_handler.h"

#include "app_build_info.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class NetTime;
class PreferenceStore;
class TimerSource;
}  // namespace corvane::platform

namespace corvane::services {

class ActivityRecorder;
class HeartbeatDriver;
class HeartbeatService;
class SignalRPageService;
class TokenRefresher;

// What the hub side of the page service takes from the application root.
struct PageHubEnvironment {
    // The account service: heartbeat and activity upload.
    QString accountBase = QString::fromLatin1(build::kAccountHost);
    // Reports this computer; null: no heartbeat.
    HeartbeatService* heartbeat = nullptr;
    // Keeps the access token fresh; null: the token given at connect stays.
    TokenRefresher* refresher = nullptr;
    // Timers of the heartbeat and the activity upload; null: Qt timers.
    std::shared_ptr<platform::TimerSource> timers;
    // Milliseconds of a clock that only moves forward, for the heartbeat's spacing; null: real time.
    std::function<qint64()> monotonicMs;
    // Which board buttons name who, what and where; null: a table of its own.
    std::shared_ptr<ActivityColumns> activityColumns;
    // Started after each heartbeat, not awaited; null: nothing.
    std::function<void(std::optional<QString> account, QString token)> refreshAccount;
    std::function<bool()> needsIssuedKey;
    std::function<void(std::optional<QString> account, QString token)> provisionKey;
    // Adjusts the hub client's settings before each connect (tests shorten bounds).
    HubConnectionService::HubTuning hubTuning;
};

class PageHubWiring final : public QObject {
    Q_OBJECT
public:
    using ChannelFetch = std::function<QCoro::Task<QList<models::ChannelItem>>()>;

    PageHubWiring(SignalRPageService& service, platform::PreferenceStore& prefs,
                  std::shared_ptr<platform::NetTime> netTime, PageHubEnvironment environment,
                  QObject* parent = nullptr);
    ~PageHubWiring() override;

    // Where channel names and system channel ids come from, and how a cached list is
    // dropped after a remote change. By default the channel-list query itself, uncached.
    void setChannelList(ChannelFetch fetch, std::function<void()> invalidate);

    // Token, stored selection, owned flag, device name and channel names; then the
    // account (claim, else fallback). Throws MissingAccountConnectException without one.
    QCoro::Task<QString> prepareSession(QString deviceId, QString fallbackAccount, QString token);
    // Prepares, opens the hub, then arms the heartbeat and the activity upload.
    QCoro::Task<void> connect(QString deviceId, QString email, QString fallbackAccount, QString token);
    // Heartbeat stopped, the activity's last upload started, the hub stopped; publishes nothing.
    void stop();
    // Ends a channel-name load, also one waiting between attempts, and stops what runs.
    void dispose();

    void checkExpiry() { _hub.checkExpiry(); }
    QCoro::Task<void> sendHeartbeat();
    // The refresher's new token: commands, queries, heartbeats and later hub attempts use it.
    void onTokenRefreshed(const QString& token);
    std::optional<QString> selfHash() { return _handler.selfHash(); }

    // The hub's device echo, channel notices and the channel steps they run.
    void handleDeviceChannels(const DeviceEcho& echo);
    void handleChannelChanged(const ChannelChange& change);
    void handleChannelCreated();
    void applyChannelNames(const ChannelNames& names);
    QCoro::Task<void> ensureSystemChannelIds();
    void maybeStripAccountOnce();
    void rememberEmergencyId();

    HubConnectionService& hub() { return _hub; }
    HubMessageHandler& messages() { return _handler; }
    DeviceRegistration& registration() { return _registration; }
    ChannelNameLoader& names() { return _names; }
    DeviceNameBook& deviceNames() { return _deviceNames; }
    HeartbeatDriver* heartbeat() const { return _heartbeat.get(); }
    ActivityRecorder* activity() const { return _activity.get(); }
    ActivityColumns& activityColumns() { return *_columns; }
    bool accountUnpinMigrated() const { return _accountUnpinMigrated; }
    // A disconnected session's last activity upload is still under way (it touches the
    // preference store when it ends, so owners of short-lived stores wait for it).
    bool lastUploadRunning() const { return *_lastUploads > 0; }

private:
    void _forwardState(HubLinkState state);
    void _armActivity();
    void _storeSelection();
    QString _token() const;
    HubSessionPort _sessionPort();

    // First, so the collaborators made below can hold watches of it.
    platform::LifeToken _life;
    SignalRPageService& _service;
    platform::PreferenceStore& _prefs;
    std::shared_ptr<platform::NetTime> _netTime;
    PageHubEnvironment _env;
    std::shared_ptr<ActivityColumns> _columns;
    ChannelFetch _fetchChannels;
    std::function<void()> _invalidateChannels;
    DeviceStore _store;
    HubConnectionService _hub;
    DeviceRegistration _registration;
    // Listens to `_hub` from its construction on.
    HubMessageHandler _handler;
    ChannelNameLoader _names;
    DeviceNameBook _deviceNames;
    std::unique_ptr<HeartbeatDriver> _heartbeat;
    std::unique_ptr<ActivityRecorder> _activity;
    platform::HttpClientPtr _activityClient;
    std::shared_ptr<int> _lastUploads = std::make_shared<int>(0);
    bool _accountUnpinMigrated = false;
    bool _refreshListening = false;
    // While this service stops the hub itself: its reports are not the page service's.
    bool _quiet = false;
    bool _disposed = false;
};

}  // namespace corvane::services
