/*
 * Turns the backend's signal-list answer into the same page type that a live broadcast uses, each
 * with its acknowledged state. parseSignalListAnswer reads the clock and hands the entries to
 * parseSignalListItems, which builds one SeededSignal per object. The shared field list drives the
 * copying: each field names its key in the history entry and its member in SignalFields, and the
 * member's type picks the readHistoryValue overload.
 */
#include "models/signals/seeded_signal.h"

#include "models/signals/signal_field_list.h"
#include "models/signals/signal_readers.h"

namespace corvane::models {

// Named one by one: a using-directive would make the two LayoutItems ambiguous in a unity batch.
using notifications::readDate;
using notifications::readInt;
using notifications::readObjects;
using notifications::readText;

QList<notifications::LayoutItem> composedItems(const Json* value) {
    return readObjects<notifications::LayoutItem>(value, [](const Json& item) {
        return notifications::LayoutItem(readInt(exact(item, "sortOrder")), readText(exact(item, "value")),
                                         readText(exact(item, "sound")), readText(exact(item, "tag")));
    });
}

namespace {

// The history item's reading of one field, by its type.
void readHistoryValue(QString& out, const Json* value) { out = readText(value); }
void readHistoryValue(std::optional<Timestamp>& out, const Json* value) { out = readDate(value); }
void readHistoryValue(qint64& out, const Json* value) { out = readInt(value); }
void readHistoryValue(QList<notifications::LayoutItem>& out, const Json* value) { out = composedItems(value); }
// The one channel the item was listed for.
void readHistoryValue(QStringList& out, const Json* value) {
    // An empty channel leaves the list untouched, so a page does not end up with an empty string
    // as its channel.
    if (const QString channel = readText(value); !channel.isEmpty()) out = {channel};
}

}  // namespace

SeededSignal SeededSignal::fromSignalListItem(const Json& item) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    // A field without a history key has no counterpart in the entry and keeps the value
    // SignalFields gave it.
    const auto readField = [&]<typename Value>(const SignalField<Value>& field) {
        if (!field.historyKey.empty()) readHistoryValue(f.*field.member, exact(item, field.historyKey));
    };
    const auto readBackendField = [&]<typename Value>(const BackendField<Value>& field) {
        readHistoryValue(f.*field.member, exact(item, field.historyKey));
    };
    // The last visitor does nothing, so the remaining kinds of field in the list are passed over.
    forEachSignalField(SignalFieldVisit{readField, readBackendField, [](const auto&) {}});

    const QString ackDevice = readText(exact(item, "acknowledgedWithDeviceId"));
    const QString ackName = readText(exact(item, "acknowledgedWithDeviceName"));
    const auto ackAt = readDate(exact(item, "acknowledgedWithTimestamp"));
    // The backend writes its minimum date (year 1) for "never".
    const bool ackedAtRealTime = ackAt && ackAt->toLocalTime().date().year() > 1;
    // Any one sign is enough: a device id or name counts even when the timestamp is missing or the
    // minimum date.
    const bool acknowledged = !ackDevice.isEmpty() || !ackName.isEmpty() || ackedAtRealTime;

    // Copied before the move: argument order is not fixed, so reading f.signalId beside
    // std::move(f) could find it already emptied.
    const QString id = f.signalId;
    return SeededSignal(NotifySignalBroadcasted(std::move(f), id), acknowledged, ackName);
}

QList<SeededSignal> parseSignalListItems(const Json& answer) {
    QList<SeededSignal> out;
    if (!answer.is_object()) return out;
    const Json* items = exact(answer, "items");
    // The fallback applies when "items" is missing or null. An "items" of another type is not
    // replaced and ends as an empty list.
    if (!items || items->is_null()) items = exact(answer, "Items");
    if (!items || !items->is_array()) return out;
    for (const auto& element : *items)
        if (element.is_object()) out.append(SeededSignal::fromSignalListItem(element));
    return out;
}

SignalListAnswer parseSignalListAnswer(const Json& answer) {
    SignalListAnswer read;
    read.items = parseSignalListItems(answer);
    // Checked here as well because the clock is looked up directly; an answer that is not an
    // object gives no entries and no time.
    if (answer.is_object()) read.serverTime = readDate(exact(answer, "serverTime"));
    return read;
}

}  // namespace corvane::models
