#include "services/incoming/arrivals_desk.h"

#include "models/signals/emergency_order.h"
#include "models/signals/incoming_rules.h"
#include "models/signals/signal_rules.h"
#include "platform/unawaited_task.h"
#include "services/alerts/dismiss_countdown.h"
#include "services/alerts/emergency_carry.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/incoming/arrival_notes.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_alerts.h"
#include "services/incoming/incoming_log.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/incoming/incoming_read_pass.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace corvane::services {

using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;

ArrivalsDesk::ArrivalsDesk(ArrivalsDeskDeps deps, QObject* parent)
    : QObject(parent), _d(std::move(deps)), _notes(std::make_shared<ArrivalNotes>()) {
    _d.timers = platform::timerSourceOr(_d.timers);
    _countdown = std::make_unique<DismissCountdown>(_d.timers, [this] { return _nowMs(); });
    connect(_countdown.get(), &DismissCountdown::progressChanged, this, &ArrivalsDesk::dismissProgressChanged);
    connect(_countdown.get(), &DismissCountdown::finished, this, &ArrivalsDesk::_onDismissFinished);

    IncomingAlertDeps alertDeps;
    alertDeps.pageService = _d.pageService;
    alertDeps.prefs = _d.prefs;
    alertDeps.player = _d.player;
    alertDeps.primer = _d.primer;
    alertDeps.toastOps = std::move(_d.toastOps);
    alertDeps.window = _d.window;
    alertDeps.timers = _d.timers;
    alertDeps.touchLook = _d.touchLook;
    _alerts = std::make_unique<IncomingAlerts>(*this, std::move(alertDeps));

    _acks = std::make_unique<IncomingAcks>(*this, _d.pageService, _d.signalStore, _notes);
    connect(_acks.get(), &IncomingAcks::ackStateChanged, this, &ArrivalsDesk::ackStateChanged);
    // Answered here, even when the backend could not be told: no later session raises it again.
    connect(_acks.get(), &IncomingAcks::ackStateChanged, this, [this](const QString& signalId) {
        if (_d.carry && _acks->stateOf(signalId)) _d.carry->answeredId(signalId);
    });

    _replies =
        std::make_unique<IncomingQuickReplies>(*this, *_acks, _d.pageService, _notes, [this] { return _nowMs(); });
    connect(_replies.get(), &IncomingQuickReplies::quickRepliesChanged, this, &ArrivalsDesk::quickRepliesChanged);

    ReadPassDeps passDeps;
    passDeps.pageService = _d.pageService;
    passDeps.timers = _d.timers;
    passDeps.replyIntents = _d.replyIntents;
    passDeps.jitter = _d.readPassJitter;
    passDeps.mayEditQuickReplies = [this] { return _mayEditQuickReplies; };
    _readPass = std::make_unique<IncomingReadPass>(*this, *_replies, std::move(passDeps));
    _inTurn = std::make_unique<HeardPagesInTurn>(
        _d.timers, [this](const HeardPagesInTurn::Page& heard) { return _raiseHeardPage(heard); });

    if (_d.carry) {
        // A departing session heard the answer of a page handed over here.
        connect(_d.carry, &EmergencyCarry::acknowledged, this, [this](const NotifySignalAcknowledged& ack) {
            const QString id = ack.signalId();
            const bool ours =
                (_incoming && _incoming->signalId() == id) || (_waiting && _waiting->page.signalId() == id);
            if (mounted() && ours) platform::startUnawaited(onIncomingAck(ack), logIncomingStepFailure);
        });
    }
}

void ArrivalsDesk::setOnStack(bool onStack) {
    _onStack = onStack;
    // The hand-over puts the screen on the stack: what its session heard before comes up.
    if (onStack) _raiseHeardBeforeStart();
}

void ArrivalsDesk::leftStack() { _onLeftStack(); }

void ArrivalsDesk::lendSpeaker(platform::AlertPlayer* player, AudioPrimer* primer) {
    if (_mounted) _alerts->setSpeaker(player, primer);
}

void ArrivalsDesk::setDesktopView(bool showsPanel, bool fullDesktop) {
    _showsPanel = showsPanel;
    _fullDesktop = fullDesktop;
}

ArrivalsDesk::~ArrivalsDesk() {
    _life.end();
    dispose();
}

QCoro::Task<void> ArrivalsDesk::start() {
    const platform::LifeWatch life = _life.watch();
    // Taken before anything waits: from here on the screen hears pages itself.
    if (_d.signalStore) {
        QList<Waiting> heard;
        for (const SignalStore::Heard& h : _d.signalStore->heardLive()) heard.append({h.page, _nowMs() - h.agoMs});
        _heardBeforeStart = std::move(heard);
    }
    if (_d.pageService) {
        DeliveryCoordinator& coordinator = _d.pageService->coordinator();
        _subscriptions << connect(&coordinator, &DeliveryCoordinator::pages, this, &ArrivalsDesk::onIncomingPage);
        _subscriptions << connect(&coordinator, &DeliveryCoordinator::acks, this,
                                  [this](const NotifySignalAcknowledged& ack) {
                                      platform::startUnawaited(onIncomingAck(ack), logIncomingStepFailure);
                                  });
    }
    _alerts->startToasts();
    co_await loadKnownEmergencyIds();
    if (!life.alive()) co_return;
    _heardReadable = true;
    _raiseHeardBeforeStart();
    if (!_d.prefs) co_return;
    DeviceStore device(*_d.prefs);
    const platform::PrefResult<QString> id = co_await device.deviceId();
    if (!life.alive()) co_return;
    if (id.ok()) _myDeviceId = id.value();
    const models::SoundPack pack = co_await SoundStore(*_d.prefs).pack();
    if (!life.alive()) co_return;
    _alerts->setSoundPack(pack);
    const models::ThemePack theme = co_await ThemeStore(*_d.prefs).pack();
    if (!life.alive()) co_return;
    _replies->setThemePack(theme);
    const bool shown = co_await device.quickRepliesShown();
    if (!life.alive()) co_return;
    _replies->setQuickRepliesShown(shown);
    co_await _replies->loadQuickReplies();
    if (!life.alive()) co_return;
    _readPass->schedule();
}

void ArrivalsDesk::dispose() {
    // The session keeps the desk past its screen: work under way stops here, not at its end.
    _life.end();
    if (!_mounted) return;
    _mounted = false;
    for (const auto& c : _subscriptions) disconnect(c);
    _subscriptions.clear();
    _readPass->cancel();
    _countdown->cancel();
    _inTurn->cancel();
    if (takeoverShowing()) _alerts->stopAlert();
    _alerts->dispose();
    const bool held = std::exchange(_backBlocked, false);
    const bool lingered = std::exchange(_lingering, false);
    if (held) emit holdChanged(false);
    if (lingered) emit lingerChanged(false);
    _waiting.reset();
}

void ArrivalsDesk::_onLeftStack() {
    if (_left || !_mounted) return;
    // What is carried from now on goes to a newer session, never back into this one.
    if (_d.carry && _d.pageService) _d.carry->sessionDeparts(_d.pageService);
    if (_d.carry && takeoverShowing() && !(_d.signalStore && _d.signalStore->isAcked(_incoming->signalId()))) {
        // Taken away unanswered (only a new root does that): the next session shows it.
        const QString account = _accountId();
        _d.carry->carryEmergency(account, *_incoming);
        if (_waiting) _d.carry->carryWaiting(account, _waiting->page);
    }
    _carryWhatStillArrives();
    _left = true;
    dispose();
}

void ArrivalsDesk::_carryWhatStillArrives() {
    if (!_d.carry || !_d.pageService) return;
    // The session lives on until its disposal has drained the coordinator: every page it
    // accepted until then reaches the carry, with the judgement this screen had.
    DeliveryCoordinator& coordinator = _d.pageService->coordinator();
    const QPointer<EmergencyCarry> carry = _d.carry;
    const QPointer<SignalRPageService> service = _d.pageService;
    const QPointer<SignalStore> store = _d.signalStore;
    const QSet<QString> known = _knownEmergencyIds;
    const QString account = _accountId();
    connect(&coordinator, &DeliveryCoordinator::pages, &coordinator,
            [carry, service, store, known, account](const NotifySignalBroadcasted& page) {
                if (!carry || (store && store->isAcked(page.signalId()))) return;
                const QString emergency =
                    service ? service->session().emergencyChannelId.value_or(QString()) : QString();
                if (models::isEmergencySignal(page, emergency, known))
                    carry->carryEmergency(account, page);
                else
                    carry->carryWaiting(account, page);
            });
    connect(&coordinator, &DeliveryCoordinator::acks, &coordinator, [carry](const NotifySignalAcknowledged& ack) {
        if (carry) carry->answered(ack);
    });
}

void ArrivalsDesk::_raiseHeardBeforeStart() {
    if (!mounted() || !_heardReadable || !_heardBeforeStart) return;
    // Raised only once the screen is on the stack: before that it could not hold the window.
    if (!_onStack) return;
    const QList<Waiting> heard = *std::exchange(_heardBeforeStart, std::nullopt);
    // Only the newest emergency counts, as on screen (in the order the backend received
    // them, else the order they arrived); once answered it raises nothing.
    qsizetype newest = -1;
    for (qsizetype i = 0; i < heard.size(); ++i)
        if (isEmergency(heard.at(i).page) &&
            (newest < 0 || models::comesAfter(heard.at(i).page, heard.at(newest).page)))
            newest = i;
    if (newest < 0) {
        _raiseOrdinaryHeard(heard);
        return;
    }
    const NotifySignalBroadcasted& emergency = heard.at(newest).page;
    const bool acked = _d.signalStore && _d.signalStore->isAcked(emergency.signalId());
    if (acked || (_incoming && _incoming->signalId() == emergency.signalId())) return;
    qCInfo(lcIncoming).noquote()
        << QStringLiteral("emergency heard before the main screen listened: signalId=%1").arg(emergency.signalId());
    onIncomingPage(emergency);
    if (!takeoverShowing()) return;
    // The newest ordinary page after it waits behind it, from its own arrival.
    for (qsizetype i = heard.size() - 1; i > newest; --i) {
        const Waiting& page = heard.at(i);
        if (isEmergency(page.page)) continue;
        if (_nowMs() - page.arrivedAtMs >= _dismissLength(page.page).count()) break;
        onIncomingPage(page.page);
        if (_waiting && _waiting->page.signalId() == page.page.signalId()) _waiting->arrivedAtMs = page.arrivedAtMs;
        break;
    }
}

void ArrivalsDesk::_raiseOrdinaryHeard(const QList<Waiting>& heard) {
    // Each comes up in turn, sounding, as had the screen heard it (none older than one shown).
    if (heard.isEmpty() || _incoming) return;
    QList<HeardPagesInTurn::Page> pages;
    for (const Waiting& w : heard) pages.append({w.page, w.arrivedAtMs});
    _inTurn->start(std::move(pages));
}

bool ArrivalsDesk::_raiseHeardPage(const HeardPagesInTurn::Page& heard) {
    const NotifySignalBroadcasted& page = heard.page;
    if (!mounted() || (_d.signalStore && _d.signalStore->isAcked(page.signalId()))) return false;
    // One that would have gone from a screen by now is not shown late.
    if (_nowMs() - heard.arrivedAtMs >= _dismissLength(page).count()) return false;
    qCInfo(lcIncoming).noquote()
        << QStringLiteral("page heard before the main screen listened: signalId=%1").arg(page.signalId());
    _raisingInTurn = true;
    onIncomingPage(page);
    _raisingInTurn = false;
    // Its countdown counts from its arrival.
    if (_incoming && _incoming->signalId() == page.signalId()) _startDismissCountdown(page, heard.arrivedAtMs);
    return true;
}

QString ArrivalsDesk::_accountId() const {
    return _d.pageService ? _d.pageService->session().accountId.value_or(QString()) : QString();
}

qint64 ArrivalsDesk::_nowMs() const { return _d.nowMs ? _d.nowMs() : QDateTime::currentMSecsSinceEpoch(); }

// ---- Arrival ---------------------------------------------------------------

void ArrivalsDesk::_setIncoming(std::optional<NotifySignalBroadcasted> page) {
    std::optional<NotifySignalBroadcasted> previous = std::exchange(_incoming, std::move(page));
    const bool replaced = previous && (!_incoming || _incoming->signalId() != previous->signalId());
    std::optional<qint64> waitedSince;
    if (replaced && isEmergency(*previous)) {
        // The alarm belongs to the emergency on screen: answered, replaced or
        // dismissed, it stops, and the window goes back to the panel unless
        // another emergency takes its place.
        _alerts->stopAlert();
        // Ended, the emergency gives the screen to the page that waited behind it.
        if (!_incoming) {
            const std::optional<qint64> arrivedAt = _waiting ? std::optional(_waiting->arrivedAtMs) : std::nullopt;
            _incoming = _takeWaiting();
            if (_incoming) {
                waitedSince = arrivedAt;
                _cameUpAfterEmergency = _incoming->signalId();
            }
        }
        if (!_incoming || !isEmergency(*_incoming)) emit emergencyEnded(*previous);
    }
    _updateBackBlock();
    emit incomingChanged();
    if (!waitedSince || !_incoming) return;
    // Its countdown counts from its arrival; it alerts now, having sounded nothing yet.
    _startDismissCountdown(*_incoming, waitedSince);
    _alertFor(*_incoming);
}

void ArrivalsDesk::onIncomingPage(const NotifySignalBroadcasted& page) {
    if (!mounted()) return;
    // Its acknowledgement came first, by the other road: answered, it takes nothing over
    // and sounds nothing (the store shows it answered).
    if (_d.signalStore && _d.signalStore->isAcked(page.signalId())) {
        qCInfo(lcIncoming).noquote()
            << QStringLiteral("page already acknowledged, not raised: signalId=%1").arg(page.signalId());
        return;
    }
    const bool emergency = isEmergency(page);
    // Pages heard before the screen listened still come up in turn: an ordinary one joins them.
    if (!emergency && !_raisingInTurn && _inTurn->running()) {
        _inTurn->append({page, _nowMs()});
        return;
    }
    if (emergency && !_mayTakeOver(page)) return;
    // Only an acknowledgement or a newer emergency ends an emergency: an ordinary page
    // waits behind it, sounds nothing over the alarm and starts no countdown yet.
    const bool waits = !emergency && takeoverShowing();
    if (waits)
        _waiting = Waiting{page, _nowMs()};
    else
        _setIncoming(page);
    _replies->noteArrival(page, !emergency && !models::isOwnSignal(page, _myDeviceId));
    // A page that waits alerts once it comes up.
    if (!waits) _alertFor(page);
    if (emergency) {
        _revealTakeover();
        _countdown->cancel();
        emit emergencyTookOver(page);
    } else if (!waits) {
        _startDismissCountdown(page);
    }
}

void ArrivalsDesk::_alertFor(const NotifySignalBroadcasted& page) {
    platform::startUnawaited(_alerts->playAlert(page), logIncomingStepFailure);
    const bool emergency = isEmergency(page);
    const bool fullDesktop = _fullDesktop;
    const bool suppress = emergency && !_d.touchLook && (!fullDesktop || showsPanel());
    // No captures: a coroutine lambda's captures die at its first suspension.
    auto toastThenRaise = [](QPointer<IncomingAlerts> alerts, NotifySignalBroadcasted page,
                             bool suppress) -> QCoro::Task<void> {
        co_await alerts->maybeShowToast(page);
        if (!alerts) co_return;
        co_await alerts->maybeBringToFront(page, suppress);
    };
    platform::startUnawaited(toastThenRaise(QPointer<IncomingAlerts>(_alerts.get()), page, suppress),
                             logIncomingStepFailure);
}

bool ArrivalsDesk::_mayTakeOver(const NotifySignalBroadcasted& page) {
    const QString id = page.signalId();
    if (_endedByTakeover(page)) {
        qCInfo(lcIncoming).noquote()
            << QStringLiteral("emergency the backend received before the one on screen, not raised: signalId=%1")
                   .arg(id);
        return false;
    }
    if (_raisedBefore(page)) {
        qCInfo(lcIncoming).noquote() << QStringLiteral("emergency already raised here: signalId=%1").arg(id);
        return false;
    }
    _noteTakeover(page);
    return true;
}

bool ArrivalsDesk::_endedByTakeover(const NotifySignalBroadcasted& page) const {
    // The newest emergency wins, whatever road brought it first: one the backend received
    // before the one on screen, coming late, is ended by it as it would have been had it
    // come first. Without the backend's order, the one that arrived last is the newer.
    return takeoverShowing() && _incoming->signalId() != page.signalId() && !models::comesAfter(page, *_incoming);
}

bool ArrivalsDesk::_raisedBefore(const NotifySignalBroadcasted& page) const {
    // The same page heard again (the hub, the local network, the catch-up, a carry) takes
    // over once, on this screen or an earlier one of the run: known by its identity.
    const QString id = page.signalId();
    return (!id.isEmpty() && _tookOver.contains(id)) || (_d.carry && _d.carry->endedHere(page));
}

void ArrivalsDesk::_noteTakeover(const NotifySignalBroadcasted& page) {
    const QString id = page.signalId();
    if (!id.isEmpty()) {
        _tookOver.append(id);
        if (_tookOver.size() > kTookOverMemory) _tookOver.removeFirst();
    }
    if (_d.carry) _d.carry->tookOver(page);
}

std::optional<NotifySignalBroadcasted> ArrivalsDesk::waitingPage() const {
    return _waiting ? std::optional(_waiting->page) : std::nullopt;
}

std::optional<NotifySignalBroadcasted> ArrivalsDesk::_takeWaiting() {
    const std::optional<Waiting> waiting = std::exchange(_waiting, std::nullopt);
    if (!waiting) return std::nullopt;
    const bool expired = _nowMs() - waiting->arrivedAtMs >= _dismissLength(waiting->page).count();
    const bool acked = _d.signalStore && _d.signalStore->isAcked(waiting->page.signalId());
    if (expired || acked) return std::nullopt;
    return waiting->page;
}

bool ArrivalsDesk::ordinarySignalShowing() const { return _incoming && !isEmergency(*_incoming); }

QSet<QString> ArrivalsDesk::incomingStaffNames(const QStringList& staffNames) const {
    return models::incomingStaffNames(_incoming, staffNames);
}

std::optional<QString> ArrivalsDesk::incomingRoomName(const QStringList& roomNames) const {
    return models::incomingRoomName(_incoming, roomNames);
}

// ---- Countdown and taking down ----------------------------------------------

std::chrono::milliseconds ArrivalsDesk::_dismissLength(const NotifySignalBroadcasted& page) const {
    if (!_d.pageService) return DismissCountdown::kDefaultLength;
    return models::dismissDurationFor(_d.pageService->channels().channelExpiryMinutes(),
                                      _d.pageService->session().selectionSet(), page.channels());
}

void ArrivalsDesk::_startDismissCountdown(const NotifySignalBroadcasted& page, std::optional<qint64> startedAtMs) {
    _countdown->start(_dismissLength(page), startedAtMs);
}

double ArrivalsDesk::dismissProgress() const { return _countdown->progress(); }

std::chrono::milliseconds ArrivalsDesk::dismissAfter() const { return _countdown->length(); }

void ArrivalsDesk::_onDismissFinished() {
    if (!_mounted) return;
    if (_incoming && !isEmergency(*_incoming)) dismissIncoming();
}

void ArrivalsDesk::dismissIncoming() {
    _countdown->cancel();
    _alerts->cancelAlertRepeat();
    if (_incoming) _setIncoming(std::nullopt);
}

void ArrivalsDesk::takeDown(const NotifySignalBroadcasted& page) {
    if (!_incoming || _incoming->signalId() != page.signalId()) return;
    _alerts->stopAlert();
    _countdown->cancel();
    _alerts->cancelAlertRepeat();
    _setIncoming(std::nullopt);
}

// ---- Acknowledgements --------------------------------------------------------

QCoro::Task<void> ArrivalsDesk::onIncomingAck(NotifySignalAcknowledged ack) {
    if (!_mounted) co_return;
    const QString signalId = ack.signalId();
    _acks->echoArrived(signalId);
    if (_waiting && _waiting->page.signalId() == signalId) _waiting.reset();
    if (_incoming && _incoming->signalId() == signalId) takeDown(*_incoming);
    if (!showsPanel())
        _notes->show(models::acknowledgedByText(ack), std::chrono::seconds(2), ArrivalNote::Tone::acknowledged);
}

bool ArrivalsDesk::acking() const { return _incoming && _acks->ackBlocked(*_incoming); }

QCoro::Task<void> ArrivalsDesk::acknowledge() {
    if (!_incoming || _acks->ackBlocked(*_incoming)) co_return;
    const NotifySignalBroadcasted page = *_incoming;
    co_await _acks->acknowledgeSignal(page);
}

QCoro::Task<bool> ArrivalsDesk::typedAnswerSent(NotifySignalBroadcasted page, QString message) {
    _replies->clearTypedAnswerPage();
    if (_incoming && _incoming->signalId() == page.signalId()) dismissIncoming();
    platform::startUnawaited(_replies->followPage(page, message), QStringLiteral("Follow page"));
    if (_d.signalStore && _d.signalStore->isAcked(page.signalId())) co_return true;
    const bool acked = co_await _acks->ackPost(page);
    co_return acked;
}

bool ArrivalsDesk::acknowledgeInsteadOfReplies() const {
    return ordinarySignalShowing() && !_replies->repliesOffered();
}

bool ArrivalsDesk::quickReplyMode() const {
    return ordinarySignalShowing() && _replies->repliesOffered() && !_replies->isReplyPage(*_incoming);
}

// ---- Emergencies ------------------------------------------------------------

bool ArrivalsDesk::isEmergency(const NotifySignalBroadcasted& page) const {
    const QString emergency =
        _d.pageService ? _d.pageService->session().emergencyChannelId.value_or(QString()) : QString();
    return models::isEmergencySignal(page, emergency, _knownEmergencyIds);
}

bool ArrivalsDesk::takeoverShowing() const { return _incoming && isEmergency(*_incoming); }

QCoro::Task<void> ArrivalsDesk::loadKnownEmergencyIds() {
    if (!_d.prefs) co_return;
    const QSet<QString> read = KnownEmergencyIdsStore(*_d.prefs).read();
    if (!_mounted) co_return;
    if (read == _knownEmergencyIds) co_return;
    _knownEmergencyIds = read;
    _updateBackBlock();
    emit emergencyIdsChanged();
}

void ArrivalsDesk::_revealTakeover() { emit revealWanted(); }

void ArrivalsDesk::_updateBackBlock() {
    if (!_incoming || _incoming->signalId() != _cameUpAfterEmergency) _cameUpAfterEmergency.clear();
    // Before the hold goes, so a route change that waited for the answer waits on for it.
    const bool linger = mounted() && !_cameUpAfterEmergency.isEmpty();
    if (linger != _lingering) {
        _lingering = linger;
        emit lingerChanged(linger);
    }
    const bool block = mounted() && takeoverShowing();
    if (block == _backBlocked) return;
    _backBlocked = block;
    // Nothing opens over the takeover, whatever started it and whenever its answer comes.
    emit holdChanged(block);
}

}  // namespace corvane::services
