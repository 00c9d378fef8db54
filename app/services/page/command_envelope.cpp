/*
 * Builds the JSON of backend commands from two halves: the command's own keys, and a shared
 * envelope of ids, creation time and sender. A sender takes a CommandIdentity from the session,
 * makes a command id, builds the envelope from both and merges it over the own keys with
 * withEnvelope. For a page, pageCommandKeys derives the own keys from the signal field list, and
 * the commandValue overloads decide how each field type is written.
 */
#include "services/page/command_envelope.h"

#include "models/signals/signal_field_list.h"
#include "services/app/ids.h"
#include "services/page/session.h"

namespace corvane::services {

using models::Json;
using models::toUtf8;

// A copy of the session's ids at this moment: later changes to the session do not reach a command
// already being built. A missing user or device id becomes an empty string, so the envelope keeps
// the same keys.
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
    // Filled from the same identity as the top-level keys, so the nested ids and the outer ones
    // cannot differ.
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
    // The envelope wins where both have a key: an own "Active" of false would end up true.
    for (auto it = envelope.begin(); it != envelope.end(); ++it) own[it.key()] = it.value();
    return own;
}

QList<models::notifications::LayoutItem> composedItems(const QStringList& values, const QStringList& sounds,
                                                       const QStringList& tags) {
    // The values alone set the length, and surplus sounds or tags are dropped. Values [a, b, c]
    // with sounds [x] and no tags give sounds x, none, none and three empty tags.
    QList<models::notifications::LayoutItem> items;
    for (qsizetype i = 0; i < values.size(); ++i)
        items.append(models::notifications::LayoutItem(i, values[i],
                                                       i < sounds.size() ? sounds[i] : QStringLiteral("none"),
                                                       i < tags.size() ? tags[i] : QString()));
    return items;
}

namespace {

// A field's value as the command carries it, by its type. Every type of the field
// list has one, so giving a field a command key is the only edit.
Json commandValue(const QString& value) { return toUtf8(value); }
Json commandValue(qint64 value) { return value; }
// An unset time is written as null, so its key is present either way.
Json commandValue(const std::optional<models::Timestamp>& value) {
    return value ? Json(toUtf8(value->toIsoUtc())) : Json(nullptr);
}
Json commandValue(const QStringList& values) {
    Json list = Json::array();
    for (const QString& value : values) list.push_back(toUtf8(value));
    return list;
}
Json commandValue(const QList<models::notifications::LayoutItem>& items) {
    Json list = Json::array();
    for (const auto& item : items) {
        Json entry = Json::object();
        entry["MessageName"] = "LayoutItem";
        entry["SortOrder"] = item.sortOrder();
        entry["Value"] = toUtf8(item.value());
        entry["Sound"] = toUtf8(item.sound());
        entry["Tag"] = toUtf8(item.tag());
        entry["Active"] = true;
        // The backend's number for a composed item.
        entry["MessageType"] = 5;
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

Json pageCommandKeys(const models::SignalFields& page) {
    Json own = Json::object();
    own["MessageName"] = "BroadcastSignal";
    // The member's type picks the commandValue overload. The key is tested at run time, so even a
    // field without one needs an overload that accepts its type, or this does not compile. List
    // entries that are not a SignalField go to the second, empty lambda.
    models::forEachSignalField(models::SignalFieldVisit{[&]<typename Value>(const models::SignalField<Value>& field) {
                                                            if (!field.commandKey.empty())
                                                                own[std::string(field.commandKey)] =
                                                                    commandValue(page.*field.member);
                                                        },
                                                        [](const auto&) {}});
    return own;
}

}  // namespace corvane::services
