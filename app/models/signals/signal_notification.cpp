#include "models/signals/signal_notification.h"

#include "models/signals/signal_readers.h"

namespace corvane::models {

using namespace notifications;

SignalFields SignalNotification::fieldsFromJson(const Json& json) {
    SignalFields f;
    f.messageName = _str(exact(json, "MessageName"));
    f.originAccountId = _str(exact(json, "OriginAccountId"));
    f.originTenantId = _str(exact(json, "OriginTenantId"));
    f.originDeviceId = _str(exact(json, "OriginDeviceId"));
    f.created = _date(exact(json, "Created"));
    f.version = _int(exact(json, "Version"));
    f.signalId = _str(exact(json, "SignalId"));
    f.createdByUser = _str(exact(json, "CreatedByUser"));
    f.createdOnDevice = _str(exact(json, "CreatedOnDevice"));
    f.message = _str(exact(json, "Message"));
    f.composedMessage =
        _objList<notifications::LayoutItem>(exact(json, "ComposedMessage"), &notifications::LayoutItem::fromJson);
    f.channels = _stringList(exact(json, "Channels"));
    f.acknowledgments = _objList<Acknowledgement>(exact(json, "Acknowledgments"), &Acknowledgement::fromJson);
    return f;
}

NotifySignalBroadcasted NotifySignalBroadcasted::fromJson(const Json& json) {
    return NotifySignalBroadcasted(fieldsFromJson(json), _str(exact(json, "Id")));
}

NotifySignalAcknowledged NotifySignalAcknowledged::fromJson(const Json& json) {
    return NotifySignalAcknowledged(fieldsFromJson(json), _str(exact(json, "AcknowledgedFromDeviceName")));
}

}  // namespace corvane::models
