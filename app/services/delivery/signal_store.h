#pragma once

#include "models/signals/seeded_signal.h"
#include "models/signals/signal_notification.h"

#include <QElapsedTimer>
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
    // Acknowledgements of pages the store no longer holds (or not yet) are
    // remembered for the newest this many; held pages keep theirs.
    static constexpr int kAckMemory = 1000;
    // Live arrivals remembered, emergencies included, for a main screen that mounts after
    // them; the newest unanswered emergency among them is never pushed out.
    static constexpr int kHeardMemory = 30;
    using EmergencyChannelId = std::function<QString()>;

    struct Heard {
        models::NotifySignalBroadcasted page;
        qint64 agoMs = 0;  // how long ago it arrived
    };

    // Listens to the coordinator's pages and acknowledgements. The emergency
    // channel id is read at each filing: it is learned after the connect.
    SignalStore(DeliveryCoordinator* coordinator, EmergencyChannelId emergencyChannelId, QObject* parent = nullptr);

    void seed(const QList<models::SeededSignal>& entries);
    // Every channel's pages, each signal once, newest first.
    QList<models::NotifySignalBroadcasted> recent(std::optional<int> limit = std::nullopt) const;
    QList<models::NotifySignalBroadcasted> signalsFor(const QString& channelId) const;
    bool isAcked(const QString& signalId) const;
    // The pages heard live (not seeded), oldest first: what came before the main screen
    // listened, such as an emergency published while the boot screen handed over.
    QList<Heard> heardLive() const;
    // The page is among those heard live.
    bool wasHeard(const QString& signalId) const;
    std::optional<QString> ackerName(const QString& signalId) const;
    void dispose();

    // How many signals have an arrival number, and how many acknowledgements
    // are remembered: both stay bounded however long the store runs.
    int trackedSignals() const { return int(_arrivalOrder.size()); }
    int rememberedAcks() const { return int(_ackedBy.size()); }

signals:
    void changed();

private:
    void _onSignal(const models::NotifySignalBroadcasted& signal);
    void _onAck(const models::NotifySignalAcknowledged& ack);
    // Files a page under its channels; gives the channels that took it.
    QStringList _file(const models::NotifySignalBroadcasted& signal, const QString& emergency);
    void _capChannel(const QString& channelId);
    // Which heard page goes when the list is full: the oldest but the newest unanswered
    // emergency on `emergency`.
    qsizetype _heardToForget(const QString& emergency) const;
    // One channel list no longer holds the signal; forgets its arrival number
    // when none does.
    void _release(const QString& signalId);
    void _rememberAck(const QString& signalId, const QString& name);
    void _pruneAcks();
    void _sortChannel(const QString& channelId);
    bool _createdDescLess(const models::NotifySignalBroadcasted& a, const models::NotifySignalBroadcasted& b) const;

    EmergencyChannelId _emergencyChannelId;
    QHash<QString, QList<models::NotifySignalBroadcasted>> _byChannel;
    QStringList _channelOrder;  // channels in the order they were first filled
    QHash<QString, QString> _ackedBy;
    qint64 _arrivalCounter = 0;
    QHash<QString, qint64> _arrivalOrder;
    QHash<QString, int> _heldIn;  // signal id -> channel lists holding it
    QStringList _ackOrder;        // _ackedBy's ids, oldest first
    struct Arrival {
        models::NotifySignalBroadcasted page;
        qint64 atMs = 0;
    };
    QList<Arrival> _heard;  // oldest first
    QElapsedTimer _clock;
    QMetaObject::Connection _pagesSubscription;
    QMetaObject::Connection _acksSubscription;
    bool _disposed = false;
};

}  // namespace corvane::services
