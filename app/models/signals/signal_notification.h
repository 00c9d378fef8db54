#pragma once

// Pages and acknowledgements: immutable records over a shared set of common
// fields. The hub's PascalCase keys are matched exactly.

#include "models/board/composed_item.h"
#include "models/core/json_read.h"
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
    bool operator==(const SignalFields&) const = default;
};

class SignalNotification {
public:
    const SignalFields& fields() const { return *f_; }
    const QString& messageName() const { return f_->messageName; }
    const QString& originAccountId() const { return f_->originAccountId; }
    const QString& originTenantId() const { return f_->originTenantId; }
    const QString& originDeviceId() const { return f_->originDeviceId; }
    const std::optional<Timestamp>& created() const { return f_->created; }
    qint64 version() const { return f_->version; }
    const QString& signalId() const { return f_->signalId; }
    const QString& createdByUser() const { return f_->createdByUser; }
    const QString& createdOnDevice() const { return f_->createdOnDevice; }
    const QString& message() const { return f_->message; }
    const QList<notifications::LayoutItem>& composedMessage() const { return f_->composedMessage; }
    const QStringList& channels() const { return f_->channels; }
    const QList<Acknowledgement>& acknowledgments() const { return f_->acknowledgments; }

protected:
    SignalNotification() : f_(std::make_shared<const SignalFields>()) {}
    explicit SignalNotification(SignalFields fields) : f_(std::make_shared<const SignalFields>(std::move(fields))) {}
    // Reads the common fields of a hub message.
    static SignalFields fieldsFromJson(const Json& json);
    bool sameFields(const SignalNotification& other) const { return f_ == other.f_; }

private:
    std::shared_ptr<const SignalFields> f_;
};

// One page.
class NotifySignalBroadcasted : public SignalNotification {
public:
    NotifySignalBroadcasted() = default;
    NotifySignalBroadcasted(SignalFields fields, QString id)
        : SignalNotification(std::move(fields)), id_(std::move(id)) {}

    static NotifySignalBroadcasted fromJson(const Json& json);

    // The message's own id ("Id"); equal to signalId in the pages this system makes.
    const QString& id() const { return id_; }

    bool isSameAs(const NotifySignalBroadcasted& other) const { return sameFields(other) && id_ == other.id_; }
    friend bool operator==(const NotifySignalBroadcasted& a, const NotifySignalBroadcasted& b) {
        return a.id_ == b.id_ && a.fields() == b.fields();
    }

private:
    QString id_;
};

// One acknowledgement; its signalId is the acknowledged page's id.
class NotifySignalAcknowledged : public SignalNotification {
public:
    NotifySignalAcknowledged() = default;
    NotifySignalAcknowledged(SignalFields fields, QString ackedBy)
        : SignalNotification(std::move(fields)), ackedBy_(std::move(ackedBy)) {}

    static NotifySignalAcknowledged fromJson(const Json& json);

    // The acknowledging device's name ("AcknowledgedFromDeviceName").
    const QString& ackedBy() const { return ackedBy_; }
    const QString& acknowledgedFromDeviceName() const { return ackedBy_; }

    bool isSameAs(const NotifySignalAcknowledged& other) const {
        return sameFields(other) && ackedBy_ == other.ackedBy_;
    }
    friend bool operator==(const NotifySignalAcknowledged& a, const NotifySignalAcknowledged& b) {
        return a.ackedBy_ == b.ackedBy_ && a.fields() == b.fields();
    }

private:
    QString ackedBy_;
};

}  // namespace corvane::models
