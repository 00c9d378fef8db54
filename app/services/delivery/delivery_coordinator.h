#pragma once

#include "models/signals/signal_notification.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>

namespace corvane::services {

// Keeps the last few ids seen and says whether an id is among them. Empty ids
// are never recorded, so items without an id always pass. Given a time to keep,
// ids also stay that long (up to a hard cap), so a copy that arrives many pages
// after the first one on a busy day is still recognised.
class RecentIdWindow {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit RecentIdWindow(int capacity) : _capacity(capacity), _cap(capacity) {}
    RecentIdWindow(int capacity, std::chrono::milliseconds keepFor, int cap, Clock clock = {});
    // True when the id was seen within the window; otherwise records it.
    bool seenBefore(const QString& id);
    int size() const { return static_cast<int>(_order.size()); }

private:
    struct Entry {
        QString id;
        std::chrono::steady_clock::time_point at;
    };
    std::chrono::steady_clock::time_point _now() const;

    int _capacity;
    std::chrono::milliseconds _keepFor{0};
    int _cap;
    Clock _clock;
    std::deque<Entry> _order;  // oldest first
    QSet<QString> _set;
};

// The single entry for pages and acknowledgements arriving from the hub and from
// peers on the local network: lets the first copy through, refuses the second,
// and sorts status signals from alerting pages. Listeners hear of each arrival
// in a later turn of the event loop, never inside the deliver call.
class DeliveryCoordinator final : public QObject {
    Q_OBJECT

public:
    // Each window covers at least this many ids (pages and acknowledgements apart).
    static constexpr int kWindowSize = 30;
    // Page ids also stay this long, at most kPageIdCap of them: the hub's copy can
    // come minutes and hundreds of pages after the local network's.
    static constexpr std::chrono::minutes kPageIdKeep{15};
    static constexpr int kPageIdCap = 4000;

    explicit DeliveryCoordinator(QObject* parent = nullptr, RecentIdWindow::Clock clock = {});

    void deliverSignal(const models::NotifySignalBroadcasted& signal);
    void deliverAck(const models::NotifySignalAcknowledged& ack);

    void sendToPeers(const models::NotifySignalBroadcasted& signal);
    void sendAckToPeers(const models::NotifySignalAcknowledged& ack);

    // Closes the three streams; completes once what was already accepted has
    // reached the listeners. Later arrivals are counted and dropped.
    QCoro::Task<void> dispose();
    bool isDisposed() const { return _closed; }

    int duplicates() const { return _duplicates; }
    int duplicateAcks() const { return _duplicateAcks; }
    int droppedSignals() const { return _droppedSignals; }
    int droppedAcks() const { return _droppedAcks; }

    // Test seam: with the check off every copy goes through, so a check that
    // counts alerts can show that it would see a repeat.
    void setDuplicateCheckForTesting(bool on) { _duplicateCheck = on; }

    // Bound by the start-up screens to the transport; absent when none runs.
    std::function<void(const models::NotifySignalBroadcasted&)> onSendToPeers;
    std::function<void(const models::NotifySignalAcknowledged&)> onSendAckToPeers;

signals:
    void pages(const corvane::models::NotifySignalBroadcasted& signal);
    void roomStates(const corvane::models::NotifySignalBroadcasted& signal);
    void acks(const corvane::models::NotifySignalAcknowledged& ack);
    void drained();
    // Every page offered, at once and before any listener hears of it: whether
    // this copy was let through. For measuring the two paths.
    void signalOffered(const QString& signalId, bool accepted);

private:
    template <typename Emit>
    void _publishLater(Emit emitNow);
    void _reportDrop(const char* kind, const QString& signalId);

    bool _closed = false;
    int _pending = 0;
    int _droppedSignals = 0;
    int _droppedAcks = 0;
    RecentIdWindow _recentSignalIds;
    int _duplicates = 0;
    RecentIdWindow _recentAckIds{kWindowSize};
    int _duplicateAcks = 0;
    bool _duplicateCheck = true;
};

}  // namespace corvane::services
