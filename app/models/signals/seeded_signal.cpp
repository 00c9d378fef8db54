#include "models/signals/seeded_signal.h"

#include "models/signals/signal_readers.h"

namespace corvane::models {

// Named one by one: a using-directive would make the two LayoutItems ambiguous in a unity batch.
using notifications::readDate;
using notifications::readInt;
using notifications::readObjects;
using notifications::readText;
using notifications::readTextList;

QList<notifications::LayoutItem> composedItems(const Json* value) {
    return readObjects<notifications::LayoutItem>(value, [](const Json& item) {
        return notifications::LayoutItem(readInt(exact(item, "sortOrder")), readText(exact(item, "value")),
                                         readText(exact(item, "sound")), readText(exact(item, "tag")));
    });
}

SeededSignal SeededSignal::fromSignalListItem(const Json& item) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = readText(exact(item, "signalId"));
    f.originAccountId = readText(exact(item, "accountId"));
    f.created = readDate(exact(item, "created"));
    f.version = readInt(exact(item, "version"));
    f.createdByUser = readText(exact(item, "createdByUserId"));
    f.createdOnDevice = readText(exact(item, "deviceId"));
    f.message = readText(exact(item, "message"));
    f.composedMessage = composedItems(exact(item, "composedMessage"));
    if (const QString channel = readText(exact(item, "channelId")); !channel.isEmpty()) f.channels = {channel};

    const QString ackDevice = readText(exact(item, "acknowledgedWithDeviceId"));
    const QString ackName = readText(exact(item, "acknowledgedWithDeviceName"));
    const auto ackAt = readDate(exact(item, "acknowledgedWithTimestamp"));
    // The backend writes its minimum date (year 1) for "never".
    const bool ackedAtRealTime = ackAt && ackAt->toLocalTime().date().year() > 1;
    const bool acknowledged = !ackDevice.isEmpty() || !ackName.isEmpty() || ackedAtRealTime;

    const QString id = f.signalId;
    return SeededSignal(NotifySignalBroadcasted(std::move(f), id), acknowledged, ackName);
}

QList<SeededSignal> parseSignalListItems(const Json& answer) {
    QList<SeededSignal> out;
    if (!answer.is_object()) return out;
    const Json* items = exact(answer, "items");
    if (!items || items->is_null()) items = exact(answer, "Items");
    if (!items || !items->is_array()) return out;
    for (const auto& element : *items)
        if (element.is_object()) out.append(SeededSignal::fromSignalListItem(element));
    return out;
}

}  // namespace corvane::models
