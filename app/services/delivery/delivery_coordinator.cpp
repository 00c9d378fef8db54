/*
 * Takes in pages and acknowledgements, refuses copies by id, and passes the first copy on to
 * listeners in a later turn of the event loop. A deliver call checks for closing, then asks a
 * RecentIdWindow, then queues the emission through _publishLater, which counts it in _pending.
 * dispose sets _closed and waits for that count to reach zero, so work accepted earlier still goes
 * out while later arrivals are only counted and logged. The sendToPeers pair is separate: it calls
 * the bound hooks directly and keeps their exceptions from the caller.
 */
#include "services/delivery/delivery_coordinator.h"

#include "models/rooms/room_signals.h"
#include "services/delivery/delivery_log.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace corvane::services {

using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;

// The cap is raised to at least the capacity, since the trimming in seenBefore never goes below
// the capacity by age.
RecentIdWindow::RecentIdWindow(int capacity, std::chrono::milliseconds keepFor, int cap, Clock clock)
    : _capacity(capacity), _keepFor(keepFor), _cap(std::max(cap, capacity)), _clock(std::move(clock)) {}

std::chrono::steady_clock::time_point RecentIdWindow::_now() const {
    return _clock ? _clock() : std::chrono::steady_clock::now();
}

// A repeat does not renew an id: its place and time stay those of the first sighting. _order and
// _set must change together, or an evicted id would still count as seen.
bool RecentIdWindow::seenBefore(const QString& id) {
    if (id.isEmpty()) return false;
    // With capacity 30 and cap 4000, the 31st oldest id goes only once its time has passed, while
    // at 4000 entries the front goes whatever its age.
    const auto at = _now();
    // The newest ids always stay; older ones go when past their time or over the cap.
    while (static_cast<int>(_order.size()) > _capacity &&
           (static_cast<int>(_order.size()) >= _cap || at - _order.front().at > _keepFor)) {
        _set.remove(_order.front().id);
        _order.pop_front();
    }
    if (_set.contains(id)) return true;
    _set.insert(id);
    _order.push_back({id, at});
    // Matters when cap equals capacity: the loop above then removes nothing, so the 31st id of a
    // 30-id window pushes out the first here.
    if (static_cast<int>(_order.size()) > _cap) {
        _set.remove(_order.front().id);
        _order.pop_front();
    }
    return false;
}

DeliveryCoordinator::DeliveryCoordinator(QObject* parent, RecentIdWindow::Clock clock)
    : QObject(parent), _recentSignalIds(kWindowSize, kPageIdKeep, kPageIdCap, std::move(clock)) {}

template <typename Emit>
void DeliveryCoordinator::_publishLater(Emit emitNow) {
    ++_pending;
    // Passing this as the context object cancels the call if the coordinator is destroyed first.
    QTimer::singleShot(0, this, [this, emitNow = std::move(emitNow)] {
        emitNow();
        // Counted down only after the listeners ran, so drained cannot come before the last
        // emission has finished.
        if (--_pending == 0 && _closed) emit drained();
    });
}

void DeliveryCoordinator::deliverSignal(const NotifySignalBroadcasted& signal) {
    if (_closed) {
        ++_droppedSignals;
        _reportDrop("signal", signal.signalId());
        return;
    }
    // The window is asked first so that ids are recorded even while the duplicate check is off.
    if (_recentSignalIds.seenBefore(signal.signalId()) && _duplicateCheck) {
        ++_duplicates;
        emit signalOffered(signal.signalId(), false);
        qCInfo(lcDelivery).noquote() << QStringLiteral(
                                            "[DeliveryCoordinator] duplicate refused: signalId=%1 duplicates=%2")
                                            .arg(signal.signalId())
                                            .arg(_duplicates);
        return;
    }
    emit signalOffered(signal.signalId(), true);
    if (models::isStatusSignal(signal)) {
        _publishLater([this, signal] { emit roomStates(signal); });
        // An alerting status signal is published twice, as a room state and as a page, and so adds
        // two to _pending.
        if (!models::isAlertingStatusSignal(signal)) return;
    }
    _publishLater([this, signal] { emit pages(signal); });
}

void DeliveryCoordinator::deliverAck(const NotifySignalAcknowledged& ack) {
    if (_closed) {
        ++_droppedAcks;
        _reportDrop("ack", ack.signalId());
        return;
    }
    if (_recentAckIds.seenBefore(ack.signalId())) {
        ++_duplicateAcks;
        qCInfo(lcDelivery).noquote() << QStringLiteral(
                                            "[DeliveryCoordinator] duplicate ack refused: signalId=%1 duplicateAcks=%2")
                                            .arg(ack.signalId())
                                            .arg(_duplicateAcks);
        return;
    }
    _publishLater([this, ack] { emit acks(ack); });
}

void DeliveryCoordinator::_reportDrop(const char* kind, const QString& signalId) {
    qCInfo(lcDelivery).noquote()
        << QStringLiteral(
               "[DeliveryCoordinator] DROPPED %1 after dispose: signalId=%2 droppedSignals=%3 droppedAcks=%4")
               .arg(QLatin1String(kind), signalId)
               .arg(_droppedSignals)
               .arg(_droppedAcks);
}

void DeliveryCoordinator::sendToPeers(const NotifySignalBroadcasted& signal) {
    if (!onSendToPeers) return;
    try {
        onSendToPeers(signal);
    } catch (const std::exception& e) {
        qCWarning(lcDelivery).noquote() << "[DeliveryCoordinator] peer send failed:" << e.what();
    } catch (...) {
        qCWarning(lcDelivery).noquote() << "[DeliveryCoordinator] peer send failed: unknown error";
    }
}

void DeliveryCoordinator::sendAckToPeers(const NotifySignalAcknowledged& ack) {
    if (!onSendAckToPeers) return;
    try {
        onSendAckToPeers(ack);
    } catch (const std::exception& e) {
        qCWarning(lcDelivery).noquote() << "[DeliveryCoordinator] peer ack send failed:" << e.what();
    } catch (...) {
        qCWarning(lcDelivery).noquote() << "[DeliveryCoordinator] peer ack send failed: unknown error";
    }
}

QCoro::Task<void> DeliveryCoordinator::dispose() {
    // Closed before the count is read, so no new arrival can raise it. With nothing pending,
    // drained would not be emitted, hence no wait.
    _closed = true;
    if (_pending > 0) co_await qCoro(this, &DeliveryCoordinator::drained);
}

}  // namespace corvane::services
