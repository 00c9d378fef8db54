/*
 * Builds the local copy of an outgoing page and that of an acknowledgement from the command's own
 * data. Both builders start from the same sender and time fields, then add their version, signal
 * id and channel and move the finished fields into the notification. They send and store nothing;
 * the caller gets the record by value.
 */
#include "services/page/page_twins.h"

namespace corvane::services {

namespace {

models::SignalFields commonFields(const CommandIdentity& who, const QString& messageName, const QString& created,
                                  const models::Timestamp& now) {
    models::SignalFields f;
    f.messageName = messageName;
    f.originAccountId = who.accountId;
    f.originTenantId = who.tenant;
    f.originDeviceId = who.deviceId;
    f.createdOnDevice = who.deviceId;
    f.createdByUser = who.userId;
    // The command's own time is kept whenever it parses, so `now` only fills the gap and the field
    // is set either way.
    f.created = models::Timestamp::parse(created).value_or(now);
    return f;
}

}  // namespace

models::NotifySignalBroadcasted pageTwin(const CommandIdentity& who, const PageTwinInput& page,
                                         const models::Timestamp& now) {
    models::SignalFields f = commonFields(who, QStringLiteral("NotifySignalBroadcasted"), page.created, now);
    f.version = 0;
    f.signalId = page.signalId;
    f.message = page.message;
    // The values decide how many items there are. With three values and one sound, items 1 and 2
    // get "none"; with one value and three sounds, the last two sounds are not read.
    for (qsizetype i = 0; i < page.values.size(); ++i) {
        const QString sound = i < page.sounds.size() ? page.sounds[i] : QStringLiteral("none");
        const QString tag = i < page.tags.size() ? page.tags[i] : QString();
        f.composedMessage.append(models::notifications::LayoutItem(i, page.values[i], sound, tag));
    }
    f.channels = {page.channelId};
    return models::NotifySignalBroadcasted(std::move(f), page.signalId);
}

models::NotifySignalAcknowledged ackTwin(const CommandIdentity& who, const QString& signalId, const QString& channelId,
                                         qint64 expectedVersion, const QString& created, const QString& deviceName,
                                         const models::Timestamp& now) {
    models::SignalFields f = commonFields(who, QStringLiteral("NotifySignalAcknowledged"), created, now);
    f.version = expectedVersion;
    f.signalId = signalId;
    f.channels = {channelId};
    return models::NotifySignalAcknowledged(std::move(f), deviceName);
}

}  // namespace corvane::services
