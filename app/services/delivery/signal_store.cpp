/*
 * Keeps pages per channel, the acknowledgements known for them, and a separate short list of pages
 * heard live. Live pages arrive through _onSignal and history through seed; both file with _file
 * and then trim with _capChannel. _heldIn counts the channel lists holding each id, and when a
 * count falls to zero the arrival number goes too, which keeps the bookkeeping bounded. Pages on
 * the emergency channel are not filed there but do enter the live list. After dispose the store
 * takes nothing more in, yet what it holds can still be read.
 */
#include "services/delivery/signal_store.h"

#include "models/rooms/room_signals.h"
#include "models/signals/emergency_order.h"
#include "models/signals/incoming_rules.h"
#include "services/delivery/delivery_coordinator.h"

#include <QSet>

#include <algorithm>

namespace corvane::services {

using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;

SignalStore::SignalStore(DeliveryCoordinator* coordinator, EmergencyChannelId emergencyChannelId, QObject* parent)
    : QObject(parent), _emergencyChannelId(std::move(emergencyChannelId)) {
    // Started before any page can arrive, because arrival times and ages are both read from this
    // clock.
    _clock.start();
    // Without a coordinator the store is filled by seed alone.
    if (!coordinator) return;
    _pagesSubscription = connect(coordinator, &DeliveryCoordinator::pages, this, &SignalStore::_onSignal);
    _acksSubscription = connect(coordinator, &DeliveryCoordinator::acks, this, &SignalStore::_onAck);
}

// Puts the page at the front of each channel list that does not hold its id yet. A page for
// channels A and B that A already holds returns only B. Lists may exceed the cap here, so callers
// trim afterwards.
QStringList SignalStore::_file(const NotifySignalBroadcasted& signal, const QString& emergency) {
    QStringList taken;
    if (models::isStatusSignal(signal) && !models::isAlertingStatusSignal(signal)) return taken;
    for (const QString& channelId : signal.channels()) {
        if (channelId.isEmpty() || (!emergency.isEmpty() && channelId == emergency)) continue;
        if (!_byChannel.contains(channelId)) _channelOrder.append(channelId);
        QList<NotifySignalBroadcasted>& list = _byChannel[channelId];
        const bool held = std::any_of(list.cbegin(), list.cend(), [&](const NotifySignalBroadcasted& s) {
            return s.signalId() == signal.signalId();
        });
        if (held) continue;
        list.prepend(signal);
        ++_heldIn[signal.signalId()];
        // A page filed under several channels gets one number, at its first filing;
        // _createdDescLess breaks ties with it.
        if (!_arrivalOrder.contains(signal.signalId())) _arrivalOrder.insert(signal.signalId(), _arrivalCounter++);
        taken.append(channelId);
    }
    return taken;
}

void SignalStore::_capChannel(const QString& channelId) {
    auto it = _byChannel.find(channelId);
    if (it == _byChannel.end() || it->size() <= kCapPerChannel) return;
    // The ids must be released before the resize discards them. With 31 pages and a cap of 30, the
    // one at index 30 is released.
    for (qsizetype i = kCapPerChannel; i < it->size(); ++i) _release(it->at(i).signalId());
    it->resize(kCapPerChannel);
}

void SignalStore::_release(const QString& signalId) {
    auto held = _heldIn.find(signalId);
    if (held == _heldIn.end()) return;
    // Still in another channel's list, so its arrival number is needed for sorting.
    if (--*held > 0) return;
    _heldIn.erase(held);
    // Without this the numbers of every page ever seen pile up; a page that is
    // filed again later simply counts as a new arrival.
    _arrivalOrder.remove(signalId);
}

void SignalStore::_rememberAck(const QString& signalId, const QString& name) {
    _ackedBy.insert(signalId, name);
    _ackOrder.append(signalId);
    // Pruning waits for twice the limit so that the full walk is rare: at 2001 entries it tries to
    // remove 1001. Ids still held are passed over, so more than 1000 may remain.
    if (_ackedBy.size() > 2 * kAckMemory) _pruneAcks();
}

void SignalStore::_pruneAcks() {
    // The oldest acknowledgements of pages no longer (or never) held go first.
    QStringList kept;
    qsizetype excess = _ackedBy.size() - kAckMemory;
    for (const QString& id : std::as_const(_ackOrder)) {
        if (excess > 0 && !_heldIn.contains(id)) {
            _ackedBy.remove(id);
            --excess;
        } else {
            kept.append(id);
        }
    }
    _ackOrder = std::move(kept);
}

// Newer creation times come first, and pages with a time come before those without. Equal or
// missing times fall back to arrival, the later one first. Sorting relies on this being a
// consistent order.
bool SignalStore::_createdDescLess(const NotifySignalBroadcasted& a, const NotifySignalBroadcasted& b) const {
    const auto& ca = a.created();
    const auto& cb = b.created();
    if (ca && cb && *ca != *cb) return *cb < *ca;
    if (ca.has_value() != cb.has_value()) return ca.has_value();
    return _arrivalOrder.value(a.signalId(), -1) > _arrivalOrder.value(b.signalId(), -1);
}

void SignalStore::_sortChannel(const QString& channelId) {
    auto it = _byChannel.find(channelId);
    if (it == _byChannel.end()) return;
    std::stable_sort(it->begin(), it->end(), [this](const auto& a, const auto& b) { return _createdDescLess(a, b); });
}

void SignalStore::_onSignal(const NotifySignalBroadcasted& signal) {
    if (_disposed) return;
    const QString emergency = _emergencyChannelId ? _emergencyChannelId() : QString();
    if (!models::isStatusSignal(signal) || models::isAlertingStatusSignal(signal)) {
        // Remembered before filing, so an emergency page that _file leaves out is still found by
        // heardLive.
        _heard.append({signal, _clock.elapsed()});
        if (_heard.size() > kHeardMemory) _heard.removeAt(_heardToForget(emergency));
    }
    const QStringList taken = _file(signal, emergency);
    if (taken.isEmpty()) return;
    for (const QString& channelId : taken) _capChannel(channelId);
    emit changed();
}

// Merges history into the lists and emits changed at most once, however many entries it takes in.
void SignalStore::seed(const QList<models::SeededSignal>& entries) {
    if (_disposed) return;
    const QString emergency = _emergencyChannelId ? _emergencyChannelId() : QString();
    QSet<QString> touched;
    bool didChange = false;
    for (const models::SeededSignal& entry : entries) {
        const NotifySignalBroadcasted& signal = entry.signal();
        if (signal.channels().isEmpty()) continue;
        // Skips the whole entry, its acknowledgement included, even if it names other channels as
        // well; _file alone would skip just the emergency channel.
        if (!emergency.isEmpty() && signal.channels().contains(emergency)) continue;
        const QStringList taken = _file(signal, emergency);
        for (const QString& channelId : taken) touched.insert(channelId);
        if (!taken.isEmpty()) didChange = true;
        // An acknowledgement already known wins over the seeded one. It is recorded even if no
        // channel newly took the page.
        if (entry.acknowledged() && !signal.signalId().isEmpty() && !_ackedBy.contains(signal.signalId())) {
            _rememberAck(signal.signalId(), entry.ackedBy());
            didChange = true;
        }
    }
    for (const QString& channelId : std::as_const(touched)) {
        // Sorting must come before the cap, since filing puts each entry in front whatever its
        // age; otherwise newer pages could be cut and older ones kept.
        _sortChannel(channelId);
        _capChannel(channelId);
    }
    if (didChange) emit changed();
}

void SignalStore::_onAck(const NotifySignalAcknowledged& ack) {
    // The first acknowledgement of an id stands; a later one changes no name and emits nothing.
    if (_disposed || ack.signalId().isEmpty() || _ackedBy.contains(ack.signalId())) return;
    _rememberAck(ack.signalId(), ack.acknowledgedFromDeviceName());
    emit changed();
}

qsizetype SignalStore::_heardToForget(const QString& emergency) const {
    // The newest unanswered emergency stays, however many pages come after it: a main
    // screen that starts later still raises it.
    qsizetype kept = -1;
    for (qsizetype i = 0; i < _heard.size(); ++i) {
        const NotifySignalBroadcasted& page = _heard.at(i).page;
        if (emergency.isEmpty() || !page.channels().contains(emergency) || _ackedBy.contains(page.signalId())) continue;
        if (kept < 0 || models::comesAfter(page, _heard.at(kept).page)) kept = i;
    }
    // Index 1 is valid because the only caller asks when the list is over its limit of 30. If the
    // protected page sits anywhere but the front, the front goes.
    return kept == 0 ? 1 : 0;
}

QList<SignalStore::Heard> SignalStore::heardLive() const {
    QList<Heard> heard;
    const qint64 now = _clock.elapsed();
    for (const Arrival& a : _heard) heard.append({a.page, now - a.atMs});
    return heard;
}

bool SignalStore::wasHeard(const QString& signalId) const {
    return std::any_of(_heard.cbegin(), _heard.cend(), [&](const Arrival& a) { return a.page.signalId() == signalId; });
}

QList<NotifySignalBroadcasted> SignalStore::recent(std::optional<int> limit) const {
    QList<NotifySignalBroadcasted> result;
    QSet<QString> seen;
    for (const QString& channelId : _channelOrder) {
        for (const NotifySignalBroadcasted& signal : _byChannel.value(channelId)) {
            // A page filed under several channels appears in each of their lists, so it is taken
            // from the first one only.
            if (seen.contains(signal.signalId())) continue;
            seen.insert(signal.signalId());
            result.append(signal);
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [this](const auto& a, const auto& b) { return _createdDescLess(a, b); });
    // Cut after sorting, so the newest remain. A negative limit gives an empty list.
    if (limit && result.size() > *limit) result.resize(std::max(0, *limit));
    return result;
}

QList<NotifySignalBroadcasted> SignalStore::signalsFor(const QString& channelId) const {
    return _byChannel.value(channelId);
}

bool SignalStore::isAcked(const QString& signalId) const { return _ackedBy.contains(signalId); }

std::optional<QString> SignalStore::ackerName(const QString& signalId) const {
    const auto it = _ackedBy.constFind(signalId);
    // An acknowledgement without a device name gives no name here, though isAcked still answers
    // true.
    if (it == _ackedBy.constEnd() || it->isEmpty()) return std::nullopt;
    return *it;
}

void SignalStore::dispose() {
    if (_disposed) return;
    _disposed = true;
    disconnect(_pagesSubscription);
    disconnect(_acksSubscription);
}

}  // namespace corvane::services
