#include "services/alerts/emergency_carry.h"

#include "models/signals/emergency_order.h"
#include "services/alerts/alerts_log.h"

#include <QLoggingCategory>

#include <algorithm>
#include <utility>

namespace corvane::services {

using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;

namespace {

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

QCoro::Task<void> EmergencyCarry::Departure::handedOver() { co_await _handedOver.wait(); }

QCoro::Task<void> EmergencyCarry::Departure::closed() { co_await _closed.wait(); }

EmergencyCarry::EmergencyCarry(QObject* parent, MonotonicMs clock)
    : QObject(parent), _clock(clock ? std::move(clock) : MonotonicMs(&steadyMs)) {
    setObjectName(QStringLiteral("emergencyCarry"));
    // The run starts without a road: what is sent from now on is owed to this computer.
    _cloudSilentSince = nowMs();
}

EmergencyCarry::~EmergencyCarry() {
    // The run ends: departing roads close now, and nobody waits for them any more.
    if (const std::shared_ptr<Departure> departure = std::exchange(_departure, nullptr)) {
        departure->_handedOver.release();
        departure->_closed.release();
    }
}

qint64 EmergencyCarry::nowMs() const { return _clock(); }

void EmergencyCarry::carryEmergency(const QString& accountId, const NotifySignalBroadcasted& page) {
    if (isAnswered(page.signalId())) return;
    // An older emergency than the one carried (the backend received it first) is ended by
    // it, as on screen; otherwise the one heard last is the newer.
    if (_carried.emergency && _carried.accountId == accountId && !models::comesAfter(page, *_carried.emergency)) return;
    if (_carried.accountId != accountId) _carried = Carried{};
    // Ordinary pages heard before any emergency are replaced by it, as on screen.
    if (!_carried.emergency) {
        _carried.waiting.reset();
        _carried.earlier.clear();
    }
    _carried.accountId = accountId;
    _carried.emergency = page;
    // A screen taken away while it showed it: it is still unanswered, and may come up again.
    if (const qsizetype at = _tookOver.indexOf(page.signalId()); at >= 0) {
        _tookOver.removeAt(at);
        _tookOverAtMs.removeAt(at);
    }
    _carried.heardAtMs = nowMs();
    // What came behind the older emergency waits behind this one as it would on screen.
    qCInfo(lcCarry).noquote()
        << QStringLiteral("[EmergencyCarry] emergency kept for the next session: signalId=%1").arg(page.signalId());
    emit carried();
}

void EmergencyCarry::carryWaiting(const QString& accountId, const NotifySignalBroadcasted& page) {
    if (isAnswered(page.signalId())) return;
    if (_carried.accountId != accountId) _carried = Carried{};
    _carried.accountId = accountId;
    const QString id = page.signalId();
    if (_carried.waiting && _carried.waiting->signalId() == id) return;
    if (std::any_of(_carried.earlier.cbegin(), _carried.earlier.cend(),
                    [&](const HeardPage& h) { return h.page.signalId() == id; }))
        return;
    // Without an emergency each page comes up in turn, as on a screen that listened; behind
    // one only the newest waits, as on screen.
    if (!_carried.emergency && _carried.waiting) {
        _carried.earlier.append({*_carried.waiting, _carried.waitingHeardAtMs});
        if (_carried.earlier.size() > kPagesKept) _carried.earlier.removeFirst();
    }
    _carried.waiting = page;
    _carried.waitingHeardAtMs = nowMs();
    qCInfo(lcCarry).noquote()
        << QStringLiteral("[EmergencyCarry] page kept for the next session: signalId=%1").arg(page.signalId());
    emit carried();
}

void EmergencyCarry::_rememberAnswered(const QString& id) {
    if (id.isEmpty()) return;
    if (!_answered.contains(id)) {
        _answered << id;
        if (_answered.size() > kAnsweredMemory) _answered.removeFirst();
    }
    if (_carried.emergency && _carried.emergency->signalId() == id) _carried.emergency.reset();
    if (_carried.waiting && _carried.waiting->signalId() == id) _carried.waiting.reset();
    _carried.earlier.removeIf([&](const HeardPage& h) { return h.page.signalId() == id; });
}

void EmergencyCarry::answered(const NotifySignalAcknowledged& ack) {
    if (ack.signalId().isEmpty()) return;
    _rememberAnswered(ack.signalId());
    emit acknowledged(ack);
}

void EmergencyCarry::answeredId(const QString& signalId) { _rememberAnswered(signalId); }

void EmergencyCarry::tookOver(const NotifySignalBroadcasted& page) {
    const QString id = page.signalId();
    // Ends what the backend received before it, as on screen; a sender's stamp ends nothing.
    if (page.received() && (!_newestTookOverReceived || *_newestTookOverReceived < *page.received()))
        _newestTookOverReceived = page.received();
    if (id.isEmpty() || _tookOver.contains(id)) return;
    _tookOver << id;
    _tookOverAtMs << nowMs();
    if (_tookOver.size() > kAnsweredMemory) {
        _tookOver.removeFirst();
        _tookOverAtMs.removeFirst();
    }
}

std::optional<qint64> EmergencyCarry::oldestUnansweredTakeoverMs() const {
    for (qsizetype i = 0; i < _tookOver.size(); ++i)
        if (!isAnswered(_tookOver.at(i))) return _tookOverAtMs.at(i);
    return std::nullopt;
}

bool EmergencyCarry::tookOverHere(const QString& signalId) const {
    return !signalId.isEmpty() && _tookOver.contains(signalId);
}

bool EmergencyCarry::endedHere(const NotifySignalBroadcasted& page) const {
    if (tookOverHere(page.signalId())) return true;
    return page.received() && _newestTookOverReceived && *page.received() < *_newestTookOverReceived;
}

bool EmergencyCarry::isAnswered(const QString& signalId) const {
    return !signalId.isEmpty() && _answered.contains(signalId);
}

std::optional<EmergencyCarry::Carried> EmergencyCarry::take(const QString& accountId) {
    if (!holds()) return std::nullopt;
    Carried taken = std::exchange(_carried, Carried{});
    if (taken.accountId != accountId) {
        qCInfo(lcCarry).noquote() << "[EmergencyCarry] dropped: the next session is another account's.";
        return std::nullopt;
    }
    // Alone, an ordinary page that would have gone from a screen by now is not shown late.
    const qint64 reach = std::chrono::milliseconds(kWaitingReach).count();
    if (taken.waiting && !taken.emergency && nowMs() - taken.waitingHeardAtMs > reach) taken.waiting.reset();
    taken.earlier.removeIf([&](const HeardPage& h) { return nowMs() - h.heardAtMs > reach; });
    if (!taken.emergency && !taken.waiting && taken.earlier.isEmpty()) return std::nullopt;
    if (taken.emergency && nowMs() - taken.heardAtMs > std::chrono::milliseconds(kReach).count()) {
        qCInfo(lcCarry).noquote() << QStringLiteral("[EmergencyCarry] dropped: heard too long ago, signalId=%1")
                                         .arg(taken.emergency->signalId());
        return std::nullopt;
    }
    return taken;
}

void EmergencyCarry::sessionBuilt(const QObject* session) { _newest = session; }

void EmergencyCarry::sessionDeparts(const QObject* session) {
    if (_newest == session) _newest = nullptr;
    emit sessionLeft(session);
}

std::optional<qint64> EmergencyCarry::cloudHears() {
    ++_hearing;
    return std::exchange(_cloudSilentSince, std::nullopt);
}

void EmergencyCarry::cloudStops() {
    if (_hearing > 0) --_hearing;
    if (_hearing == 0 && !_cloudSilentSince) _cloudSilentSince = nowMs();
}

std::shared_ptr<EmergencyCarry::Departure> EmergencyCarry::departs() {
    if (!_departure) _departure = std::make_shared<Departure>();
    ++_departure->_open;
    return _departure;
}

void EmergencyCarry::departed(const std::shared_ptr<Departure>& departure) {
    if (!departure) return;
    if (departure->_open > 0) --departure->_open;
    if (departure->_open > 0) return;
    if (_departure == departure) _departure.reset();
    // Held by the caller: the waiters resumed here may drop the carry's last reference.
    departure->_handedOver.release();
    departure->_closed.release();
}

void EmergencyCarry::handOver() {
    if (const std::shared_ptr<Departure> departure = _departure) departure->_handedOver.release();
}

QCoro::Task<void> EmergencyCarry::departingClosed() {
    const std::shared_ptr<Departure> departure = _departure;
    if (!departure) co_return;
    departure->_handedOver.release();
    co_await departure->closed();
}

}  // namespace corvane::services
