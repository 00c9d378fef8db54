#include "services/page/command_envelope.h"

#include "services/app/ids.h"
#include "services/page/session.h"

namespace corvane::services {

using models::Json;
using models::toUtf8;

CommandIdentity CommandIdentity::of(const Session& session) {
    CommandIdentity who;
    who.tenant = session.tenantOrDefault();
    who.accountId = session.envelopeAccountId();
    who.userId = session.userId.value_or(QString());
    who.deviceId = session.deviceId.value_or(QString());
    return who;
}

QString newCommandId() { return QStringLiteral("cmd_") + newGuid(); }

Json commandEnvelope(const CommandIdentity& who, const QString& commandId, const models::Timestamp& created,
                     int messageType) {
    const std::string id = toUtf8(commandId);
    Json envelope = Json::object();
    envelope["Created"] = toUtf8(created.toIsoUtc());
    envelope["MessageId"] = id;
    envelope["CorrelationId"] = id;
    envelope["CausationId"] = id;
    envelope["TenantId"] = toUtf8(who.tenant);
    envelope["AccountId"] = toUtf8(who.accountId);
    envelope["UserId"] = toUtf8(who.userId);
    envelope["DeviceId"] = toUtf8(who.deviceId);
    envelope["Application"] = 0;
    envelope["Active"] = true;
    envelope["MessageType"] = messageType;
    Json account = Json::object();
    account["AccountId"] = toUtf8(who.accountId);
    account["TenantId"] = toUtf8(who.tenant);
    Json identity = Json::object();
    identity["DeviceId"] = toUtf8(who.deviceId);
    identity["Account"] = std::move(account);
    envelope["DeviceIdentity"] = std::move(identity);
    return envelope;
}

Json withEnvelope(Json own, const Json& envelope) {
    for (auto it = envelope.begin(); it != envelope.end(); ++it) own[it.key()] = it.value();
    return own;
}

Json composedItems(const QStringList& values, const QStringList& sounds, const QStringList& tags) {
    Json items = Json::array();
    for (qsizetype i = 0; i < values.size(); ++i) {
        Json item = Json::object();
        item["MessageName"] = "LayoutItem";
        item["SortOrder"] = static_cast<qint64>(i);
        item["Value"] = toUtf8(values[i]);
        item["Sound"] = toUtf8(i < sounds.size() ? sounds[i] : QStringLiteral("none"));
        item["Tag"] = toUtf8(i < tags.size() ? tags[i] : QString());
        item["Active"] = true;
        item["MessageType"] = 5;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace corvane::services
