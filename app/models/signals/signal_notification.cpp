#include "models/signals/signal_notification.h"

#include "models/signals/signal_readers.h"

namespace corvane::models {

// Named one by one: a using-directive would make the two LayoutItems ambiguous in a unity batch.
using notifications::readDate;
using notifications::readInt;
using notifications::readObjects;
using notifications::readText;
using notifications::readTextList;

SignalFields SignalNotification::_fieldsFromJson(const Json& json) {
    SignalFields f;
    f.messageName = readText(exact(json, "MessageName"));
    f.originAccountId = readText(exact(json, "OriginAccountId"));
    f.originTenantId = readText(exact(json, "OriginTenantId"));
    f.originDeviceId = readText(exact(json, "OriginDeviceId"));
    f.created = readDate(exact(json, "Created"));
    f.version = readInt(exact(json, "Version"));
    f.signalId = readText(exact(json, "SignalId"));
    f.createdByUser = readText(exact(json, "CreatedByUser"));
    f.createdOnDevice = readText(exact(json, "CreatedOnDevice"));
    f.message = readText(exact(json, "Message"));
    f.composedMessage =
        readObjects<notifications::LayoutItem>(exact(json, "ComposedMessage"), &notifications::LayoutItem::fromJson);
    f.channels = readTextList(exact(json, "Channels"));
    f.acknowledgments = readObjects<Acknowledgement>(exact(json, "Acknowledgments"), &Acknowledgement::fromJson);
    return f;
}

NotifySignalBroadcasted NotifySignalBroadcasted::fromJson(const Json& json) {
    return NotifySignalBroadcasted(_fieldsFromJson(json), readText(exact(json, "Id")));
}

NotifySignalAcknowledged NotifySignalAcknowledged::fromJson(const Json& json) {
    return NotifySignalAcknowledged(_fieldsFromJson(json), readText(exact(json, "AcknowledgedFromDeviceName")));
}

}  // namespace corvane::models
