/*
 * Builds page and acknowledgement records from the hub's JSON. Each fromJson fills the shared
 * SignalFields by walking kSignalFieldList, where a member's type picks the readHubValue overload,
 * and then reads the one text its own kind adds. A listed field of a type without an overload does
 * not compile.
 */
#include "models/signals/signal_notification.h"

#include "models/signals/signal_field_list.h"
#include "models/signals/signal_readers.h"

namespace corvane::models {

// Named one by one: a using-directive would make the two LayoutItems ambiguous in a unity batch.
using notifications::readDate;
using notifications::readInt;
using notifications::readObjects;
using notifications::readText;
using notifications::readTextList;

namespace {

// The hub's lenient reading of one field, by its type.
void readHubValue(QString& out, const Json* value) { out = readText(value); }
void readHubValue(std::optional<Timestamp>& out, const Json* value) { out = readDate(value); }
void readHubValue(qint64& out, const Json* value) { out = readInt(value); }
void readHubValue(QStringList& out, const Json* value) { out = readTextList(value); }
void readHubValue(QList<notifications::LayoutItem>& out, const Json* value) {
    // Elements that are not objects are skipped, so the list can be shorter than the JSON array.
    out = readObjects<notifications::LayoutItem>(value, &notifications::LayoutItem::fromJson);
}
void readHubValue(QList<Acknowledgement>& out, const Json* value) {
    out = readObjects<Acknowledgement>(value, &Acknowledgement::fromJson);
}

}  // namespace

SignalFields SignalNotification::_fieldsFromJson(const Json& json) {
    SignalFields f;
    forEachSignalField([&](const auto& field) {
        // OwnField rows have a getter and no member, so they must be discarded at compile time. A
        // missing key reads as null and leaves the reader's default.
        if constexpr (requires { field.member; }) readHubValue(f.*field.member, exact(json, field.hubKey));
    });
    return f;
}

NotifySignalBroadcasted NotifySignalBroadcasted::fromJson(const Json& json) {
    return NotifySignalBroadcasted(_fieldsFromJson(json),
                                   readText(exact(json, ownField<NotifySignalBroadcasted>().hubKey)));
}

NotifySignalAcknowledged NotifySignalAcknowledged::fromJson(const Json& json) {
    return NotifySignalAcknowledged(_fieldsFromJson(json),
                                    readText(exact(json, ownField<NotifySignalAcknowledged>().hubKey)));
}

}  // namespace corvane::models
