#pragma once

// Keeps one activity event per page that reaches this computer, marks it with the
// first acknowledgement seen, persists the queue under "activity_queue_v1" and
// uploads it in batches: 60 s after start, then every 300 s from that same start.
//
// Made by the page service on its first successful hub connect; `flushAndDispose`
// is its last upload when the session disconnects.

#include "models/core/json_read.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "services/activity/activity_columns.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
class TimerSource;
}  // namespace corvane::platform

namespace corvane::services {

class DeliveryCoordinator;

class ActivityRecorder final : public QObject {
    Q_OBJECT
public:
    using Event = models::Json;
    using Post = std::function<QCoro::Task<bool>(QList<Event>)>;
    // Milliseconds since the epoch of the network-corrected clock.
    using Clock = std::function<qint64()>;

    static constexpr const char* kQueueKey = "activity_queue_v1";
    static constexpr int kBatchSize = 200;
    // The oldest events give way beyond this many, so an offline device keeps a bounded queue.
    static constexpr int kQueueCap = 2000;
    // How long an event uploaded without acknowledgement can still take a late one.
    static constexpr std::chrono::hours kSentKeep{3};
    // Uploaded events remembered for a late acknowledgement; a busy office forgets the oldest first.
    static constexpr int kSentCap = 2000;
    static constexpr std::chrono::seconds kFirstFlush{60};
    static constexpr std::chrono::seconds kFlushInterval{300};

    // Listens to the coordinator's pages and acknowledgements at once (it may be null).
    ActivityRecorder(DeliveryCoordinator* coordinator, platform::PreferenceStore& prefs, Post post,
                     std::shared_ptr<const ActivityColumns> columns, Clock clock,
                     std::shared_ptr<platform::TimerSource> timers = {}, QObject* parent = nullptr);
    ~ActivityRecorder() override;

    // Loads the stored queue, then arms the 60 s and the 300 s timers at the same moment.
    void start();
    // Uploads the queue in batches; never two at a time. Never throws.
    QCoro::Task<void> flush();
    // The last upload, then dispose.
    QCoro::Task<void> flushAndDispose();
    // Stops timers and listening; neither uploads nor saves.
    void dispose();
    bool isDisposed() const { return _disposed; }
    bool isFlushing() const { return _flushing; }

    // The event of one page, or none when it has no id.
    static std::optional<Event> eventFor(const models::NotifySignalBroadcasted& signal, const ActivityColumns& columns,
                                         qint64 nowMs);

    // Oldest first.
    QList<Event> queued() const;
    qsizetype queueSize() const { return _order.size(); }
    qsizetype sentSize() const { return _sentOrder.size(); }

public slots:
    void onPage(const corvane::models::NotifySignalBroadcasted& signal);
    void onAck(const corvane::models::NotifySignalAcknowledged& ack);

private:
    void _load();
    void _save();
    void _trim();
    void _append(const QString& id, Event event);
    void _removeQueued(const QString& id);
    void _pruneSent(qint64 nowMs);

    platform::PreferenceStore& _prefs;
    Post _post;
    std::shared_ptr<const ActivityColumns> _columns;
    Clock _clock;
    std::shared_ptr<platform::TimerSource> _timers;
    QList<QMetaObject::Connection> _subscriptions;
    // The queue: insertion order and the events by id.
    QStringList _order;
    QHash<QString, Event> _queue;
    // Uploaded without acknowledgement, with "sentAt"; memory only.
    QStringList _sentOrder;
    QHash<QString, Event> _sent;
    std::function<void()> _cancelFirst;
    std::function<void()> _cancelPeriodic;
    bool _loaded = false;
    bool _flushing = false;
    bool _disposed = false;
    platform::LifeToken _life;
};

}  // namespace corvane::services
