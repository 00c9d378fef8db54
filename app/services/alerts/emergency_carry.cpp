#include "services/alerts/emergency_carry.h"

#include "services/alerts/alerts_log.h"

#include <QLoggingCategory>

#include <utility>

namespace corvane::services {

using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;

EmergencyCarry::EmergencyCarry(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("emergencyCarry")); }

void EmergencyCarry::carryEmergency(const QString& accountId, const NotifySignalBroadcasted& page) {
    if (isAnswered(page.signalId())) return;
    if (_carried.accountId != accountId) _carried = Carried{};
    _carried.accountId = accountId;
    _carried.emergency = page;
    // What came behind the older emergency waits behind this one as it would on screen.
    qCInfo(lcCarry).noquote()
        << QStringLiteral("[EmergencyCarry] emergency kept for the next session: signalId=%1").arg(page.signalId());
    emit carried();
}

void EmergencyCarry::carryWaiting(const QString& accountId, const NotifySignalBroadcasted& page) {
    if (!_carried.emergency || _carried.accountId != accountId || isAnswered(page.signalId())) return;
    _carried.waiting = page;
    emit carried();
}

void EmergencyCarry::answered(const NotifySignalAcknowledged& ack) {
    const QString id = ack.signalId();
    if (id.isEmpty()) return;
    if (!_answered.contains(id)) {
        _answered << id;
        if (_answered.size() > kAnsweredMemory) _answered.removeFirst();
    }
    if (_carried.emergency && _carried.emergency->signalId() == id) _carried.emergency.reset();
    if (_carried.waiting && _carried.waiting->signalId() == id) _carried.waiting.reset();
    emit acknowledged(ack);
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
    return taken;
}

}  // namespace corvane::services
