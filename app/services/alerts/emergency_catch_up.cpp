#include "services/alerts/emergency_catch_up.h"

#include "models/signals/emergency_order.h"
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

namespace {

constexpr qint64 kReachMs = std::chrono::milliseconds(EmergencyCarry::kReach).count();
constexpr qint64 kSlackMs = EmergencyCatchUp::kSlackSeconds * 1000;

qint64 wholeSecondsUp(qint64 ms) { return (std::max<qint64>(ms, 0) + 999) / 1000; }

}  // namespace

std::chrono::milliseconds EmergencyCatchUp::retryWait(int failures) {
    std::chrono::milliseconds wait = kFirstRetry;
    for (int i = 1; i < failures && wait < kLongestRetry; ++i) wait *= 2;
    return std::min(wait, kLongestRetry);
}

EmergencyCatchUp::EmergencyCatchUp(SignalRPageService& service, SignalStore* store, EmergencyCarry* carry,
                                   std::shared_ptr<platform::TimerSource> timers)
    : QObject(&service),
      _service(service),
      _store(store),
      _carry(carry),
      _timers(platform::timerSourceOr(std::move(timers))) {
    setObjectName(QStringLiteral("emergencyCatchUp"));
    connect(&service.events(), &PageEvents::connectionState, this, &EmergencyCatchUp::_onConnectionState);
    // The emergency channel becomes known (the device's echo, the channel list).
    connect(&service.events(), &PageEvents::channelUpdates, this, &EmergencyCatchUp::_askIfOwed);
    connect(&service.coordinator(), &DeliveryCoordinator::pages, this, &EmergencyCatchUp::_onPage);
    // The first page this session's roads offer (its hub may bring one before it counts as
    // hearing): the ordinary pages carried go through first, as they came before it.
    connect(&service.coordinator(), &DeliveryCoordinator::signalOffered, this, [this] {
        if (_left) return;
        _pagesFlow = true;
        _takeCarriedPages();
    });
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
            if (_retry) std::exchange(_retry, nullptr)();
            if (!std::exchange(_hearing, false)) return;
            _carry->cloudStops();
        });
    }
}

EmergencyCatchUp::~EmergencyCatchUp() {
    _life.end();
    if (_retry) std::exchange(_retry, nullptr)();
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
    if (!_isEmergency(page)) return;
    if (!_newestEmergency || models::comesAfter(page, *_newestEmergency)) _newestEmergency = page;
}

void EmergencyCatchUp::_onConnectionState(PageConnectionState state) {
    if (_left) return;
    if (state == PageConnectionState::connected) {
        if (_hearing) return;
        _hearing = true;
        if (!_carry) return;
        // A road routed away hands over to the newest session once it hears.
        if (_carry->isNewest(&_service)) _carry->handOver();
        _takeCarriedPages();
        if (const std::optional<qint64> since = _carry->cloudHears()) {
            // A gap that opened while a question is out is asked for once that one is answered.
            std::optional<qint64>& owed = _asking ? _owedNextMs : _owedSinceMs;
            owed = owed ? std::min(*owed, *since) : *since;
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
    if (!_hearing || _asking || _retry || !_carry) return;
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

qint64 EmergencyCatchUp::_reachMs(qint64 windowMs, bool carrying) const {
    // The question reaches back to a carried emergency too, so its answer is seen.
    if (carrying) return kReachMs;
    qint64 reach = windowMs;
    if (reach > 0 && _carry) {
        if (const std::optional<qint64> held = _carry->oldestUnansweredTakeoverMs())
            reach = std::max(reach, _carry->nowMs() - *held);
    }
    return std::min(reach, kReachMs);
}

QCoro::Task<void> EmergencyCatchUp::_ask() {
    const platform::LifeWatch life = _life.watch();
    const QPointer<EmergencyCarry> carry = _carry;
    const qint64 now = carry ? carry->nowMs() : 0;
    const qint64 windowMs = _owedSinceMs ? std::min(now - *_owedSinceMs, kReachMs) : 0;
    const bool carrying = !_carryLooked && carry && carry->isNewest(&_service) && carry->holds();
    const qint64 reachMs = _reachMs(windowMs, carrying);
    const Session& session = _service.session();
    const QString emergency = session.emergencyChannelId.value_or(QString());
    const QString token = _service.jwt().value_or(QString());
    const QString envelopeAccount = session.envelopeAccountId();
    std::optional<models::SignalListAnswer> answer = models::SignalListAnswer{};
    if (reachMs > 0 && !token.isEmpty() && !envelopeAccount.isEmpty()) {
        const qint64 seconds = std::min(wholeSecondsUp(reachMs) + kSlackSeconds, kReachMs / 1000);
        qCInfo(lcCarry).noquote()
            << QStringLiteral("[EmergencyWindow] asking for the emergencies of the last %1 s").arg(seconds);
        QCoro::Task<std::optional<models::SignalListAnswer>> asking = _service._queryService().querySignalWindow(
            envelopeAccount, emergency, kAskCount, token, session.tenantOrDefault(), seconds);
        answer = co_await std::move(asking);
        if (!life.alive()) co_return;
    }
    _asking = false;
    if (!answer) {
        _askedInVain();
        co_return;
    }
    _failures = 0;
    _owedSinceMs = std::exchange(_owedNextMs, std::nullopt);
    _handOver(*answer, windowMs);
    // Owed again meanwhile (the hub went and came back): asked again.
    _askIfOwed();
}

void EmergencyCatchUp::_askedInVain() {
    ++_failures;
    // The gap stays owed, with any that opened meanwhile.
    if (_owedNextMs) _owedSinceMs = _owedSinceMs ? std::min(*_owedSinceMs, *_owedNextMs) : *_owedNextMs;
    _owedNextMs.reset();
    const std::chrono::milliseconds wait = retryWait(_failures);
    qCInfo(lcCarry).noquote() << QStringLiteral(
                                     "[EmergencyWindow] the question failed (%1 in a row): asked again in %2 ms")
                                     .arg(_failures)
                                     .arg(wait.count());
    // What a departing session carried is unanswered as far as this session knows: it comes
    // up now, and an answer a later question learns takes it down.
    if (!_carryLooked) _handOver({}, 0);
    _retry = _timers->start(wait, false, [this] {
        _retry = nullptr;
        _askIfOwed();
    });
    emit settledChanged();
}

bool EmergencyCatchUp::_inWindow(const NotifySignalBroadcasted& page, const models::SignalListAnswer& answer,
                                 qint64 windowMs) const {
    if (windowMs <= 0) return false;
    // Counted back on the backend's clock, against when it received the page.
    if (answer.serverTime && page.received())
        return !(*page.received() < answer.serverTime->addMSecs(-(windowMs + kSlackMs)));
    // A backend that does not say: the sender's stamp against the network's clock.
    const auto& created = page.created();
    return created && !(*created < _service.netNow().addMSecs(-(windowMs + kSlackMs)));
}

void EmergencyCatchUp::_learnAnswer(const SeededSignal& item) {
    const NotifySignalBroadcasted& page = item.signal();
    const QString id = page.signalId();
    if (id.isEmpty()) return;
    // Held here: it took over a screen of this run, or this session heard it unanswered.
    const bool held = (_carry && _carry->tookOverHere(id) && !_carry->isAnswered(id)) ||
                      (_store && !_store->isAcked(id) && _store->wasHeard(id));
    if (_carry) _carry->answeredId(id);
    if (!held || (_store && _store->isAcked(id))) return;
    models::SignalFields f;
    f.messageName = QStringLiteral("NotifySignalAcknowledged");
    f.signalId = id;
    f.originAccountId = page.originAccountId();
    f.channels = page.channels();
    f.version = page.version();
    qCInfo(lcCarry).noquote()
        << QStringLiteral("[EmergencyWindow] answered elsewhere while no road heard: signalId=%1").arg(id);
    // As the hub would have told it: the screen takes the takeover and its alarm down.
    _service.coordinator().deliverAck(models::NotifySignalAcknowledged(std::move(f), item.ackedBy()));
}

void EmergencyCatchUp::_handOver(const models::SignalListAnswer& answer, qint64 windowMs) {
    std::optional<NotifySignalBroadcasted> newest;
    const auto consider = [&](const NotifySignalBroadcasted& page) {
        if (_answered(page.signalId()) || (_carry && _carry->endedHere(page))) return;
        if (!newest || models::comesAfter(page, *newest)) newest = page;
    };
    for (const SeededSignal& item : answer.items)
        if (item.acknowledged()) _learnAnswer(item);
    std::optional<EmergencyCarry::Carried> carried;
    if (!_carryLooked && _carry && _carry->isNewest(&_service)) {
        _carryLooked = true;
        carried = _carry->take(_accountId());
    }
    _carryLooked = true;
    // The carried one first: without the backend's order, the window's (its list is newest
    // first, so walked from its end) is the newer.
    if (carried && carried->emergency) consider(*carried->emergency);
    for (auto it = answer.items.crbegin(); it != answer.items.crend(); ++it)
        if (!it->acknowledged() && _inWindow(it->signal(), answer, windowMs)) consider(it->signal());
    if (newest) _deliver(*newest, QStringLiteral("sent while this computer had no road"));
    if (carried && carried->waiting && carried->emergency && newest &&
        newest->signalId() == carried->emergency->signalId() && !_answered(carried->waiting->signalId()))
        _deliver(*carried->waiting, QStringLiteral("behind the carried emergency"));
    // Heard by the departing session with no emergency before them: they show unless one took over.
    if (carried && !carried->emergency && !newest) _deliverPages(*carried);
    emit settledChanged();
}

void EmergencyCatchUp::_takeCarriedPages() {
    // Ordinary pages need no question: they come before anything this session's hub brings
    // after them. An emergency carried with them waits for the question, and they behind it.
    if (!_carry || !_carry->isNewest(&_service) || _carry->holdsEmergency()) return;
    if (const std::optional<EmergencyCarry::Carried> carried = _carry->take(_accountId())) _deliverPages(*carried);
}

void EmergencyCatchUp::_onCarried() {
    if ((_hearing || _pagesFlow) && !_left && _carry && !_carry->holdsEmergency()) {
        _takeCarriedPages();
        return;
    }
    // Before the session could tell, what is carried waits for its question.
    if (!_carryLooked || !_carry || !_carry->isNewest(&_service)) return;
    const std::optional<EmergencyCarry::Carried> carried = _carry->take(_accountId());
    if (!carried) return;
    // Heard by the departing session while this one hears: what is still unanswered comes on.
    if (carried->emergency && !_answered(carried->emergency->signalId()) && !_carry->endedHere(*carried->emergency))
        _deliver(*carried->emergency, QStringLiteral("carried from the departing session"));
    if (!carried->emergency) {
        _deliverPages(*carried);
    } else if (carried->waiting && !_answered(carried->waiting->signalId())) {
        _deliver(*carried->waiting, QStringLiteral("behind the carried emergency"));
    }
}

void EmergencyCatchUp::_deliverPages(const EmergencyCarry::Carried& carried) {
    // Each in the order heard: the screen brings them up in turn, as had it listened.
    for (const EmergencyCarry::HeardPage& heard : carried.earlier)
        if (!_answered(heard.page.signalId())) _deliver(heard.page, QStringLiteral("heard by the departing session"));
    if (carried.waiting && !_answered(carried.waiting->signalId()))
        _deliver(*carried.waiting, QStringLiteral("heard by the departing session"));
}

void EmergencyCatchUp::_deliver(const NotifySignalBroadcasted& page, const QString& why) {
    if (_isEmergency(page)) {
        // The backend received a newer one first, and it came meanwhile: the older is ended
        // by it, as on screen.
        if (_newestEmergency && _newestEmergency->signalId() != page.signalId() &&
            !models::comesAfter(page, *_newestEmergency))
            return;
        _newestEmergency = page;
    }
    qCInfo(lcCarry).noquote()
        << QStringLiteral("[EmergencyWindow] handed to this session (%1): signalId=%2").arg(why, page.signalId());
    _service.coordinator().deliverSignal(page);
}

}  // namespace corvane::services
