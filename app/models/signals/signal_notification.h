#pragma once

// Pages and acknowledgements: immutable records over a shared set of common
// fields. The hub's PascalCase keys are matched exactly.

#include "models/board/composed_item.h"
#include "models/core/json_read.h"
#include "models/core/shared_record.h"
#include "models/core/timestamp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace corvane::models {

// The fields a page and an acknowledgement share, in the hub's order.
struct SignalFields {
    QString messageName;
    QString originAccountId;
    QString originTenantId;
    QString originDeviceId;
    std::optional<Timestamp> created;
    qint64 version = 0;
    QString signalId;
    QString createdByUser;
    QString createdOnDevice;
    QString message;
    QList<notifications::LayoutItem> composedMessage;
    QStringList channels;
    QList<Acknowledgement> acknowledgments;
    // When the backend received the page, on its clock; none on a copy that never passed
    // through it (the local network's twin) or from a backend that does not say.
    std::optional<Timestamp> received;
    bool operator==(const SignalFields&) const = default;
};

// Protected: the payload's identity and equality leave out what each kind adds.
class SignalNotification : protected SharedRecord<SignalFields> {
public:
    const SignalFields& fields() const { return _d(); }
    const QString& messageName() const { return _d().messageName; }
    const QString& originAccountId() const { return _d().originAccountId; }
    const QString& originTenantId() const { return _d().originTenantId; }
    const QString& originDeviceId() const { return _d().originDeviceId; }
    const std::optional<Timestamp>& created() const { return _d().created; }
    qint64 version() const { return _d().version; }
    const QString& signalId() const { return _d().signalId; }
    const QString& createdByUser() const { return _d().createdByUser; }
    const QString& createdOnDevice() const { return _d().createdOnDevice; }
    const QString& message() const { return _d().message; }
    const QList<notifications::LayoutItem>& composedMessage() const { return _d().composedMessage; }
    const QStringList& channels() const { return _d().channels; }
    const QList<Acknowledgement>& acknowledgments() const { return _d().acknowledgments; }
    const std::optional<Timestamp>& received() const { return _d().received; }

protected:
    SignalNotification() = default;
    explicit SignalNotification(SignalFields fields) : SharedRecord(std::move(fields)) {}
    // Reads the common fields of a hub message.
    static SignalFields _fieldsFromJson(const Json& json);
    bool _sameFields(const SignalNotification& other) const { return SharedRecord::isSameAs(other); }
};

// One page.
class NotifySignalBroadcasted : public SignalNotification {
public:
    NotifySignalBroadcasted() = default;
    NotifySignalBroadcasted(SignalFields fields, QString id)
        : SignalNotification(std::move(fields)), _id(std::move(id)) {}

    static NotifySignalBroadcasted fromJson(const Json& json);

    // The message's own id ("Id"); equal to signalId in the pages this system makes.
    const QString& id() const { return _id; }

    bool isSameAs(const NotifySignalBroadcasted& other) const { return _sameFields(other) && _id == other._id; }
    friend bool operator==(const NotifySignalBroadcasted& a, const NotifySignalBroadcasted& b) {
        return a._id == b._id && a.fields() == b.fields();
    }

private:
    QString _id;
};

// One acknowledgement; its signalId is the acknowledged page's id.
class NotifySignalAcknowledged : public SignalNotification {
public:
    NotifySignalAcknowledged() = default;
    NotifySignalAcknowledged(SignalFields fields, QString ackedBy)
        : SignalNotification(std::move(fields)), _ackedBy(std::move(ackedBy)) {}

    static NotifySignalAcknowledged fromJson(const Json& json);

    // The acknowledging device's name ("AcknowledgedFromDeviceName").
    const QString& ackedBy() const { return _ackedBy; }
    const QString& acknowledgedFromDeviceName() const { return _ackedBy; }

    bool isSameAs(const NotifySignalAcknowledged& other) const {
        return _sameFields(other) && _ackedBy == other._ackedBy;
    }
    friend bool operator==(const NotifySignalAcknowledged& a, const NotifySignalAcknowledged& b) {
        return a._ackedBy == b._ackedBy && a.fields() == b.fields();
    }

private:
    QString _ackedBy;
};

}  // namespace corvane::models
