#include "models/signals/seeded_signal.h"

#include "models/signals/signal_readers.h"

namespace corvane::models {

using namespace notifications;

QList<notifications::LayoutItem> _composed(const Json* value) {
    return _objList<notifications::LayoutItem>(value, [](const Json& item) {
        return notifications::LayoutItem(_int(exact(item, "sortOrder")), _str(exact(item, "value")),
                                         _str(exact(item, "sound")), _str(exact(item, "tag")));
    });
}

SeededSignal SeededSignal::fromSignalListItem(const Json& item) {
    SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = _str(exact(item, "signalId"));
    f.originAccountId = _str(exact(item, "accountId"));
    f.created = _date(exact(item, "created"));
    f.version = _int(exact(item, "version"));
    f.createdByUser = _str(exact(item, "createdByUserId"));
    f.createdOnDevice = _str(exact(item, "deviceId"));
    f.message = _str(exact(item, "message"));
    f.composedMessage = _composed(exact(item, "composedMessage"));
    if (const QString channel = _str(exact(item, "channelId")); !channel.isEmpty()) f.channels = {channel};

    const QString ackDevice = _str(exact(item, "acknowledgedWithDeviceId"));
    const QString ackName = _str(exact(item, "acknowledgedWithDeviceName"));
    const auto ackAt = _date(exact(item, "acknowledgedWithTimestamp"));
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
