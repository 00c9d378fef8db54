#pragma once

#include "models/seeded_signal.h"
#include "models/signal_notification.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvane::services {

class DeliveryCoordinator;

// The recent pages of each channel and who acknowledged them, filled from live
// arrivals and the history seed. Every change notifies once through `changed`.
class SignalStore final : public QObject {
    Q_OBJECT

public:
    // Pages kept per channel.
    static constexpr int kCapPerChannel = 30;
    using EmergencyChannelId = std::function<QString()>;

    // Listens to the coordinator's pages and acknowledgements. The emergency
    // channel id is read at each filing: it is learned after the connect.
    SignalStore(DeliveryCoordinator* coordinator, EmergencyChannelId emergencyChannelId, QObject* parent = nullptr);

    void seed(const QList<models::SeededSignal>& entries);
    // Every channel's pages, each signal once, newest first.
    QList<models::NotifySignalBroadcasted> recent(std::optional<int> limit = std::nullopt) const;
    QList<models::NotifySignalBroadcasted> signalsFor(const QString& channelId) const;
    bool isAcked(const QString& signalId) const;
    std::optional<QString> ackerName(const QString& signalId) const;
    void dispose();

signals:
    void changed();

private:
    void onSignal(const models::NotifySignalBroadcasted& signal);
    void onAck(const models::NotifySignalAcknowledged& ack);
    // Files a page under its channels; gives the channels that took it.
    QStringList file(const models::NotifySignalBroadcasted& signal, const QString& emergency);
    void capChannel(const QString& channelId);
    void sortChannel(const QString& channelId);
    bool createdDescLess(const models::NotifySignalBroadcasted& a, const models::NotifySignalBroadcasted& b) const;

    EmergencyChannelId _emergencyChannelId;
    QHash<QString, QList<models::NotifySignalBroadcasted>> _byChannel;
    QStringList _channelOrder;  // channels in the order they were first filled
    QHash<QString, QString> _ackedBy;
    qint64 _arrivalCounter = 0;
    QHash<QString, qint64> _arrivalOrder;
    QMetaObject::Connection _pagesSubscription;
    QMetaObject::Connection _acksSubscription;
    bool _disposed = false;
};

}  // namespace corvane::services
