#include "services/alerts/emergency_catch_up.h"

#include "models/signals/incoming_rules.h"
#include "platform/unawaited_task.h"
#include "services/alerts/alerts_log.h"
#include "services/alerts/emergency_carry.h"
#include "services/cloud/query_service.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_events.h"
#include "services/page/page_service.h"
#include "services/page/session.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <utility>

namespace corvane::services {

using models::NotifySignalBroadcasted;
using models::SeededSignal;
using models::Timestamp;

namespace {

constexpr qint64 kReachMs = std::chrono::milliseconds(EmergencyCarry::kReach).count();

qint64 wholeSecondsUp(qint64 ms) { return (std::max<qint64>(ms, 0) + 999) / 1000; }

}  // namespace

EmergencyCatchUp::EmergencyCatchUp(SignalRPageService& service, SignalStore* store, EmergencyCarry* carry)
    : QObject(&service), _service(service), _store(store), _carry(carry) {
    setObjectName(QStringLiteral("emergencyCatchUp"));
    connect(&service.events(), &PageEvents::connectionState, this, &EmergencyCatchUp::_onConnectionState);
    // The emergency channel becomes known (the device's echo, the channel list).
    connect(&service.events(), &PageEvents::channelUpdates, this, &EmergencyCatchUp::_askIfOwed);
    connect(&service.coordinator(), &DeliveryCoordinator::pages, this, &EmergencyCatchUp::_onPage);
    // What this session hears answered, no later session raises again.
    connect(&service.coordinator(), &DeliveryCoordinator::acks, this,
            [this](const models::NotifySignalAcknowledged& ack) {
                if (_carry) _carry->answeredId(ack.signalId());
            });
    if (_carry) {
        connect(_carry, &EmergencyCarry::carried, this, &EmergencyCatchUp::_onCarried);
        // A session whose screen left no longer hears for this computer, though its hub may
        // still be open while it closes.
        connect(_carry, &EmergencyCarry::sessionLeft, this, [this](const QObject* session) {
            if (session != &_service) return;
            _left = true;
            if (!std::exchange(_hearing, false)) return;
            _carry->cloudStops();
        });
    }
}

EmergencyCatchUp::~EmergencyCatchUp() {
    _life.end();
    if (_hearing && _carry) _carry->cloudStops();
}

QString EmergencyCatchUp::_accountId() const { return _service.session().accountId.value_or(QString()); }

bool EmergencyCatchUp::_isEmergency(const NotifySignalBroadcasted& page) const {
    const QString emergency = _service.session().emergencyChannelId.value_or(QString());
    return !emergency.isEmpty() && page.channels().contains(emergency);
}

bool EmergencyCatchUp::_answered(const QString& signalId) const {
    return (_carry && _carry->isAnswered(signalId)) || (_store && _store->isAcked(signalId));
}

void EmergencyCatchUp::_onPage(const NotifySignalBroadcasted& page) {
    if (!_isEmergency(page) || !page.created()) return;
    if (!_newestEmergency || *_newestEmergency < *page.created()) _newestEmergency = page.created();
}

void EmergencyCatchUp::_onConnectionState(PageConnectionState state) {
    if (_left) return;
    if (state == PageConnectionState::connected) {
        if (_hearing) return;
        _hearing = true;
        if (!_carry) return;
        // A road routed away hands over to the newest session once it hears.
        if (_carry->isNewest(&_service)) _carry->handOver();
        if (const std::optional<qint64> since = _carry->cloudHears()) {
            _owedSinceMs = _owedSinceMs ? std::min(*_owedSinceMs, *since) : *since;
        }
        _askIfOwed();
        return;
    }
    if (state == PageConnectionState::connecting || !_hearing) return;
    _hearing = false;
    if (_carry) _carry->cloudStops();
}

void EmergencyCatchUp::localNetworkStarted() {
    // A session that hears the hub asks first; one that does not cannot ask.
    if (_left || _hearing || _carryLooked) return;
    _handOver({}, 0);
}

void EmergencyCatchUp::_askIfOwed() {
    if (!_hearing || _asking || !_carry) return;
    const bool carrying = !_carryLooked && _carry->isNewest(&_service);
    if (!_owedSinceMs && !carrying) {
        if (!_carryLooked) {
            _carryLooked = true;
            emit settledChanged();
        }
        return;
    }
    // Asked once the channel is known: the device's echo names it when nothing stored did.
    if (_service.session().emergencyChannelId.value_or(QString()).isEmpty()) return;
    _asking = true;
    platform::startUnawaited(_ask(), QStringLiteral("Emergency window"));
}

QCoro::Task<void> EmergencyCatchUp::_ask() {
    const platform::LifeWatch life = _life.watch();
    const QPointer<EmergencyCarry> carry = _carry;
    const qint64 now = carry ? carry->nowMs() : 0;
    const qint64 windowMs = _owedSinceMs ? std::min(now - *_owedSinceMs, kReachMs) : 0;
    _owedSinceMs.reset();
    // The question reaches back to a carried emergency too, so its answer is seen.
    const bool carrying = !_carryLooked && carry && carry->isNewest(&_service) && carry->holds();
    const qint64 reachMs = carrying ? kReachMs : windowMs;
    const Session& session = _service.session();
    const QString emergency = session.emergencyChannelId.value_or(QString());
    const QString token = _service.jwt().value_or(QString());
    const QString envelopeAccount = session.envelopeAccountId();
    QList<SeededSignal> answer;
    if (reachMs > 0 && !token.isEmpty() && !envelopeAccount.isEmpty()) {
        const qint64 seconds = std::min(wholeSecondsUp(reachMs) + kSlackSeconds, kReachMs / 1000);
        qCInfo(lcCarry).noquote()
            << QStringLiteral("[EmergencyWindow] asking for the emergencies of the last %1 s").arg(seconds);
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        QCoro::Task<QList<SeededSignal>> asking = _service._queryService().querySignalList(
            envelopeAccount, emergency, kAskCount, token, session.tenantOrDefault(), seconds);
        answer = co_await std::move(asking);
        if (!life.alive()) co_return;
    }
    _asking = false;
    _handOver(answer, windowMs);
    // Owed again meanwhile (the hub went and came back): asked again.
    _askIfOwed();
}

void EmergencyCatchUp::_handOver(const QList<SeededSignal>& answer, qint64 windowMs) {
    const Timestamp windowStart = _service.netNow().addMSecs(-(windowMs + kSlackSeconds * 1000));
    std::optional<NotifySignalBroadcasted> newest;
    const auto consider = [&](const NotifySignalBroadcasted& page) {
        if (_answered(page.signalId()) || (_carry && _carry->endedHere(page))) return;
        if (!newest || models::sentLater(page, *newest)) newest = page;
    };
    for (const SeededSignal& item : answer) {
        if (item.acknowledged()) {
            // Answered elsewhere while no road heard: neither the window nor a carry raises it.
            if (_carry) _carry->answeredId(item.signal().signalId());
            continue;
        }
        const auto& created = item.signal().created();
        if (windowMs > 0 && created && !(*created < windowStart)) consider(item.signal());
    }
    std::optional<EmergencyCarry::Carried> carried;
    if (!_carryLooked && _carry && _carry->isNewest(&_service)) {
        _carryLooked = true;
        carried = _carry->take(_accountId());
    }
    _carryLooked = true;
    if (carried && carried->emergency) consider(*carried->emergency);
    if (newest) _deliver(*newest, QStringLiteral("sent while this computer had no road"));
    if (carried && carried->waiting && carried->emergency && newest &&
        newest->signalId() == carried->emergency->signalId() && !_answered(carried->waiting->signalId()))
        _deliver(*carried->waiting, QStringLiteral("behind the carried emergency"));
    // Heard by the departing session with no emergency before it: it shows unless one took over.
    if (carried && carried->waiting && !carried->emergency && !newest && !_answered(carried->waiting->signalId()))
        _deliver(*carried->waiting, QStringLiteral("heard by the departing session"));
    emit settledChanged();
}

void EmergencyCatchUp::_onCarried() {
    // Before the session could tell, what is carried waits for its question.
    if (!_carryLooked || !_carry || !_carry->isNewest(&_service)) return;
    const std::optional<EmergencyCarry::Carried> carried = _carry->take(_accountId());
    if (!carried) return;
    // Heard by the departing session while this one hears: what is still unanswered comes on.
    if (carried->emergency && !_answered(carried->emergency->signalId()) && !_carry->endedHere(*carried->emergency))
        _deliver(*carried->emergency, QStringLiteral("carried from the departing session"));
    if (carried->waiting && !_answered(carried->waiting->signalId()))
        _deliver(*carried->waiting, carried->emergency ? QStringLiteral("behind the carried emergency")
                                                       : QStringLiteral("heard by the departing session"));
}

void EmergencyCatchUp::_deliver(const NotifySignalBroadcasted& page, const QString& why) {
    if (_isEmergency(page) && page.created()) {
        // A newer emergency came meanwhile: the older one is ended by it, as on screen.
        if (_newestEmergency && *page.created() < *_newestEmergency) return;
        _newestEmergency = page.created();
    }
    qCInfo(lcCarry).noquote()
        << QStringLiteral("[EmergencyWindow] handed to this session (%1): signalId=%2").arg(why, page.signalId());
    _service.coordinator().deliverSignal(page);
}

}  // namespace corvane::services
