#pragma once

// Hears the hub's "ReceiveMessage" pushes from the session's hub link (it subscribes
// itself), decodes and dispatches them: pages and acknowledgements to the delivery
// coordinator, the connection's server-side ids to the session, and the device, layout
// and channel notices to whoever owns those caches. Bad messages are skipped with a
// line; nothing reaches the hub.

#include "models/core/json_read.h"
#include "services/hub/hub_session_port.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::models {
class NotifySignalBroadcasted;
}

namespace corvane::services {

class DeliveryCoordinator;
class DeviceRegistration;
class HubConnectionService;

// A "NotifyDeviceChanged" or "NotifyDeviceSignedIn" as read.
struct DeviceEcho {
    QString messageName;
    QStringList selected;
    QStringList assigned;
    QString activeChannelId;
    QString emergencyChannelId;
    QString masterChannelId;
    QString accountChannelId;
    QString deviceId;  // the self hash of the device it describes
    QString originDeviceId;
    QString name;
    bool isSelf = false;  // its device id is this device's self hash

    static DeviceEcho fromJson(const models::Json& message, const QString& messageName);
};

// A "NotifyChannelChanged" as read (keys matched without regard to case).
struct ChannelChange {
    QString channelId;
    QString layoutId;
    QString originDeviceId;
};

class HubMessageHandler final : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString& line)>;

    // Listens to `hub`'s messages from here on. `registration` may be null (no
    // registration, for a session without commands).
    HubMessageHandler(HubConnectionService& hub, HubSessionPort session, DeliveryCoordinator& coordinator,
                      DeviceRegistration* registration, Log log, Log console = {}, QObject* parent = nullptr);

    // The arguments of one "ReceiveMessage" invocation; the hub link's messages come here.
    void onReceiveMessage(const models::Json& arguments);

    void handleConnectionCreated(const models::Json& message);
    void handleBroadcast(const models::Json& message);
    void handleAcknowledged(const models::Json& message);
    void handleLayoutChanged(const models::Json& message);
    void handleChannelCreated(const models::Json& message);

    // The account the server named differs from the one asserted at connect: pages
    // will not reach this device. Cleared by a later matching connect.
    bool accountMismatch() const { return _accountMismatch; }
    // This device's self hash for the session's device, account and tenant; none
    // while the device or the account is unknown.
    std::optional<QString> selfHash();

    // A key's value as text, the key matched without regard to case; "" when absent or null.
    static QString payloadStr(const models::Json& message, std::string_view key);
    // A list's non-empty texts (null elements as ""); anything else gives an empty list.
    static QStringList strList(const models::Json* value);

signals:
    void accountMismatchChanged(bool mismatch);
    // After the session took the ids: registration has started; channel names may load.
    void connectionCreated(const corvane::services::HubConnectionIds& ids);
    // An accepted page, before it goes to the coordinator: the sender to name.
    void pageAccepted(const QString& senderDeviceId);
    void deviceEcho(const corvane::services::DeviceEcho& echo);
    void layoutChanged(const QString& layoutId);
    void channelChanged(const corvane::services::ChannelChange& change);
    void channelCreated(const QString& channelId);

private:
    void _dispatch(const QString& name, const models::Json& message);
    void _setAccountMismatch(bool mismatch);

    HubSessionPort _session;
    DeliveryCoordinator& _coordinator;
    DeviceRegistration* _registration;
    Log _log;
    Log _console;
    bool _accountMismatch = false;
    std::optional<QString> _selfHashValue;
    QString _selfHashKey;
};

}  // namespace corvane::services
