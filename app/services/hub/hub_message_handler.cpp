/*
 * Turns each hub push into one action. onReceiveMessage parses the first argument and _dispatch
 * chooses by MessageName; what follows is a call to the coordinator or the session, a signal, or
 * only a log line. handleConnectionCreated hands the reported ids to the session, and selfHash
 * reads account and tenant back through the same port, so a device echo that comes earlier may be
 * judged by a hash of the asserted account.
 */
#include "services/hub/hub_message_handler.h"

#include "models/signals/channel_filter.h"
#include "models/signals/signal_notification.h"
#include "platform/unawaited_task.h"
#include "services/app/ids.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/hub/device_registration.h"
#include "services/hub/hub_connection_service.h"

#include <QDebug>
#include <QSet>

namespace corvane::services {

using models::Json;

namespace {

// Lists as the diagnostic lines have always shown them.
QString bracketed(const QStringList& ids) { return u'[' + ids.join(QStringLiteral(", ")) + u']'; }
QString braced(const QStringList& ids) { return u'{' + ids.join(QStringLiteral(", ")) + u'}'; }

// Matches the key by its exact spelling, unlike payloadStr, which ignores case.
QString textOrEmpty(const Json& map, std::string_view key) { return models::textOf(models::exact(map, key)); }

}  // namespace

DeviceEcho DeviceEcho::fromJson(const Json& message, const QString& messageName) {
    DeviceEcho echo;
    echo.messageName = messageName;
    // A missing list and an empty one both come out empty, so a listener cannot tell them apart.
    echo.selected = HubMessageHandler::strList(models::exact(message, "SelectedChannels"));
    echo.assigned = HubMessageHandler::strList(models::exact(message, "AssignedChannels"));
    echo.activeChannelId = textOrEmpty(message, "ActiveChannelId");
    echo.emergencyChannelId = textOrEmpty(message, "EmergencyChannelId");
    echo.masterChannelId = textOrEmpty(message, "MasterChannelId");
    echo.accountChannelId = textOrEmpty(message, "AccountChannelId");
    echo.deviceId = textOrEmpty(message, "DeviceId");
    echo.originDeviceId = textOrEmpty(message, "OriginDeviceId");
    echo.name = textOrEmpty(message, "Name");
    return echo;
}

HubMessageHandler::HubMessageHandler(HubConnectionService& hub, HubSessionPort session,
                                     DeliveryCoordinator& coordinator, DeviceRegistration* registration, Log log,
                                     Log console, QObject* parent)
    : QObject(parent),
      _session(std::move(session)),
      _coordinator(coordinator),
      _registration(registration),
      _log(std::move(log)),
      _console(std::move(console)) {
    // Only the console has a default; log is called as it is and must be callable.
    if (!_console) _console = [](const QString& line) { qInfo().noquote() << line; };
    // With this object as the receiver, Qt ends the connection when either side is destroyed.
    QObject::connect(&hub, &HubConnectionService::receiveMessage, this, &HubMessageHandler::onReceiveMessage);
}

QString HubMessageHandler::payloadStr(const Json& message, std::string_view key) {
    return models::textOf(models::ci(message, key));
}

QStringList HubMessageHandler::strList(const Json* value) {
    QStringList out;
    if (!value || !value->is_array()) return out;
    // Order and duplicates are kept: ["7", null, "", "9", "7"] gives 7, 9, 7.
    for (const QString& text : models::textList(value))
        if (!text.isEmpty()) out << text;
    return out;
}

void HubMessageHandler::onReceiveMessage(const Json& arguments) {
    if (!arguments.is_array() || arguments.empty()) {
        _log(QStringLiteral("ReceiveMessage with no arguments — skipped."));
        return;
    }
    // Exceptions are caught here because Qt does not support one leaving a slot, and one bad
    // message must not stop the next from being handled.
    try {
        const Json& first = arguments[0];
        // The payload may come as a string holding JSON or as a JSON value. A value is dumped to
        // text first, so both forms go through the same parse and the same object check.
        const QString text = first.is_string()
                                 ? models::toQString(first.get<std::string>())
                                 : models::toQString(first.dump(-1, ' ', false, Json::error_handler_t::replace));
        const auto message = models::parseJson(text);
        if (!message || !message->is_object()) {
            _log(QStringLiteral("Payload is not a JSON object — skipped."));
            return;
        }
        // A missing MessageName is dispatched as "" and ends at the unhandled line.
        _dispatch(textOrEmpty(*message, "MessageName"), *message);
    } catch (const std::exception& e) {
        _log(QStringLiteral("ERROR handling ReceiveMessage (skipped): ") + QString::fromUtf8(e.what()));
    } catch (...) {
        _log(QStringLiteral("ERROR handling ReceiveMessage (skipped): unknown error"));
    }
}

void HubMessageHandler::_dispatch(const QString& name, const Json& message) {
    if (name == u"NotifyConnectionCreated") return handleConnectionCreated(message);
    if (name == u"NotifySignalBroadcasted") return handleBroadcast(message);
    if (name == u"NotifySignalAcknowledged") return handleAcknowledged(message);
    if (name == u"NotifyDeviceChanged" || name == u"NotifyDeviceSignedIn") {
        DeviceEcho echo = DeviceEcho::fromJson(message, name);
        // The echo's device id is a hash, so it is compared with selfHash() and not with the
        // session's plain id. fromJson leaves isSelf false, so it has to be set before the signal
        // goes out.
        echo.isSelf = isSelfEcho(echo.deviceId, selfHash());
        emit deviceEcho(echo);
        return;
    }
    if (name == u"NotifyLayoutChanged") return handleLayoutChanged(message);
    if (name == u"NotifyChannelChanged") {
        // This device's own changes are passed on too, unlike own layout edits and own new
        // channels; the origin id goes along so that a listener can tell them apart.
        emit channelChanged(
            {payloadStr(message, "ChannelId"), payloadStr(message, "LayoutId"), payloadStr(message, "OriginDeviceId")});
        return;
    }
    if (name == u"NotifyChannelCreated") return handleChannelCreated(message);
    _log(QStringLiteral("Unhandled MessageName \"%1\" — skipped.").arg(name));
}

void HubMessageHandler::handleConnectionCreated(const Json& message) {
    const QString originAccount = textOrEmpty(message, "OriginAccountId");
    const QString originTenant = textOrEmpty(message, "OriginTenantId");
    const QString ownDevice = _session.read(_session.deviceId);
    const Json* connections = models::exact(message, "Connections");
    const Json* entry = nullptr;
    // Without a device id of our own nothing may match: an entry that lacks DeviceId reads as ""
    // and would otherwise equal it.
    if (connections && connections->is_array() && !ownDevice.isEmpty()) {
        for (const Json& c : *connections) {
            // Case is ignored for the device id, and the first matching entry wins.
            if (c.is_object() && textOrEmpty(c, "DeviceId").toLower() == ownDevice.toLower()) {
                entry = &c;
                break;
            }
        }
    }
    if (!entry) {
        _log(QStringLiteral("NotifyConnectionCreated for another device — ignored (not our DeviceId)."));
        return;
    }
    HubConnectionIds ids;
    const Json* account = models::exact(*entry, "AccountId");
    // Falls back to the message's own OriginAccountId only when the entry's value is absent or
    // null. An entry with AccountId "" keeps "", and the account check below then decides nothing.
    // The tenant follows the same rule.
    ids.account = account && !account->is_null() ? models::textOf(account) : originAccount;
    const Json* tenant = models::exact(*entry, "OriginTenantId");
    ids.tenant = tenant && !tenant->is_null() ? models::textOf(tenant) : originTenant;
    ids.user = textOrEmpty(*entry, "UserId");
    ids.connection = textOrEmpty(*entry, "ConnectionId");
    ids.device = ownDevice;
    // The session takes the ids before registration starts and before connectionCreated goes out,
    // so both find it up to date.
    if (_session.applyConnectionCreated) _session.applyConnectionCreated(ids);
    // One arg call with all the values fills the markers in a single pass, so a "%2" inside an id
    // is not taken for a marker.
    _log(QStringLiteral("NotifyConnectionCreated: AccountId=%1 TenantId=%2 UserId=%3 DeviceId=%4 ConnectionId=%5")
             .arg(ids.account, ids.tenant, ids.user, ids.device, ids.connection));

    const QString asserted = _session.read(_session.accountId);
    // Accounts are compared with case, unlike device ids: asserted "Ab1" against reported "ab1" is
    // a mismatch. When either side is empty neither branch runs, and the flag keeps its value from
    // the last connect.
    if (!asserted.isEmpty() && !ids.account.isEmpty() && asserted != ids.account) {
        _log(
            QStringLiteral(
                "⚠️⚠️⚠️ ACCOUNT MISMATCH: we asserted Account=\"%1\" but the server says AccountId=\"%2\". "
                "Group hashes will NOT line up — we will receive NOTHING. Fix the Account claim.")
                .arg(asserted, ids.account));
        _setAccountMismatch(true);
    } else if (!asserted.isEmpty() && asserted == ids.account) {
        _log(QStringLiteral("Account match OK (\"%1\") — group hash will line up. ✅").arg(ids.account));
        _setAccountMismatch(false);
    }
    // Registration is not awaited, so connectionCreated says nothing about whether it succeeded.
    if (_registration)
        platform::startUnawaited(_registration->registerDevice(),
                                 QStringLiteral("hub message handler: registerDevice"));
    emit connectionCreated(ids);
}

void HubMessageHandler::handleBroadcast(const Json& message) {
    const auto page = models::NotifySignalBroadcasted::fromJson(message);
    const QStringList selection = _session.selection ? _session.selection() : QStringList();
    const QString emergency = _session.read(_session.emergencyChannelId);
    // An empty emergency id is passed as no value, so that it is not taken for a channel id.
    const bool allowed = models::channelFilterAllows(
        page.channels(), emergency.isEmpty() ? std::nullopt : std::optional<QString>(emergency),
        QSet<QString>(selection.begin(), selection.end()));
    // Written before the verdict is acted on, so filtered pages leave an arrival line as well.
    _console(QStringLiteral("[arrival] transport=cloud outcome=%1 signalId=%2 channels=%3")
                 .arg(allowed ? QStringLiteral("delivered") : QStringLiteral("filtered"), page.signalId(),
                      bracketed(page.channels())));
    if (!allowed) {
        _log(QStringLiteral("PAGE dropped: channels=%1 selected=%2 emergency=%3")
                 .arg(bracketed(page.channels()), braced(selection),
                      emergency.isEmpty() ? QStringLiteral("null") : emergency));
        return;
    }
    _log(QStringLiteral("PAGE kept \"%1\" channels=%2").arg(page.message(), bracketed(page.channels())));
    // The creating device stands in when the page names no origin device. If both are empty the
    // signal carries "".
    emit pageAccepted(page.originDeviceId().isEmpty() ? page.createdOnDevice() : page.originDeviceId());
    _coordinator.deliverSignal(page);
}

// No channel filter applies here: an acknowledgement reaches the coordinator even when its page
// was dropped by handleBroadcast.
void HubMessageHandler::handleAcknowledged(const Json& message) {
    const auto ack = models::NotifySignalAcknowledged::fromJson(message);
    // The count needs an arg call of its own, since the form with several values takes strings
    // only. The first call uses up %1 and %2, which leaves %3 for the number.
    _log(QStringLiteral("ACK ⇐ signal=%1 from=\"%2\" acks=%3")
             .arg(ack.signalId(), ack.acknowledgedFromDeviceName())
             .arg(ack.acknowledgments().size()));
    _coordinator.deliverAck(ack);
}

void HubMessageHandler::handleLayoutChanged(const Json& message) {
    const QString origin = payloadStr(message, "OriginDeviceId");
    // Compares plain ids, with case. A notice without an origin counts as remote, so a change is
    // not missed for want of the field.
    if (!origin.isEmpty() && origin == _session.read(_session.deviceId)) {
        _log(QStringLiteral("NotifyLayoutChanged (own edit) — skipped."));
        return;
    }
    const QString layout = payloadStr(message, "LayoutId");
    if (layout.isEmpty()) {
        _log(QStringLiteral("NotifyLayoutChanged with no LayoutId — skipped."));
        return;
    }
    _log(QStringLiteral("NotifyLayoutChanged ⇐ layout=%1 (remote) — notifying screens.").arg(layout));
    emit layoutChanged(layout);
}

void HubMessageHandler::handleChannelCreated(const Json& message) {
    const QString origin = payloadStr(message, "OriginDeviceId");
    if (!origin.isEmpty() && origin == _session.read(_session.deviceId)) {
        _log(QStringLiteral("NotifyChannelCreated (own) — local cache already refreshed."));
        return;
    }
    const QString channel = payloadStr(message, "ChannelId");
    _log(QStringLiteral("NotifyChannelCreated ⇐ channel=%1 (remote) — refreshing channel name/live caches.")
             .arg(channel));
    // An empty ChannelId is still passed on, unlike an empty LayoutId, so listeners have to accept
    // "".
    emit channelCreated(channel);
}

// Keeps the last hash with the key it was made from. When the hub reports another account or
// tenant, the key differs at the next call and the hash is made again, so nobody has to clear it.
std::optional<QString> HubMessageHandler::selfHash() {
    const QString device = _session.read(_session.deviceId);
    const QString account = _session.effectiveAccount();
    if (device.isEmpty() || account.isEmpty()) return std::nullopt;
    QString tenant = _session.read(_session.tenantId);
    // Until the hub reports a tenant, the one HubIdentity sends is used: device D and account A
    // give the key "D.A.corvane".
    if (tenant.isEmpty()) tenant = QStringLiteral("corvane");
    const QString key = device + u'.' + account + u'.' + tenant;
    if (key != _selfHashKey || !_selfHashValue) {
        _selfHashValue = deviceSelfHash(account, device, tenant);
        _selfHashKey = key;
    }
    return _selfHashValue;
}

// Emits only on a change, so reconnects with the same outcome stay quiet. The field is set first,
// so a slot that asks accountMismatch() gets the new value.
void HubMessageHandler::_setAccountMismatch(bool mismatch) {
    if (_accountMismatch == mismatch) return;
    _accountMismatch = mismatch;
    emit accountMismatchChanged(mismatch);
}

}  // namespace corvane::services
