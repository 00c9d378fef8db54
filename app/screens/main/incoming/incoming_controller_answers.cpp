// Acknowledging an incoming page, answering it with a quick reply, the typed
// answer's target and the pass that classifies unread quick replies.

#include "models/signals/ack_attempts.h"
#include "models/signals/incoming_rules.h"
#include "screens/main/incoming/incoming_controller.h"

#include "services/alerts/ack_poster.h"
#include "services/alerts/alert_errors.h"
#include "services/delivery/signal_store.h"
#include "services/page/page_service.h"
#include "ui/bottom_bars.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

namespace corvane::screens {

namespace {

Q_LOGGING_CATEGORY(lcAnswers, "corvane.incoming")

using models::NotifySignalBroadcasted;

// An already finished result lets sendQuickReply await the acknowledgement half in the same way
// when there is no page to acknowledge.
QCoro::Task<bool> alreadyTrue() { co_return true; }

}  // namespace

// ---- Snack bars -------------------------------------------------------------

void IncomingController::showBar(const QString& text, std::chrono::milliseconds duration,
                                 std::optional<QColor> background) {
    if (!_d.messenger) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = duration;
    bar.background = background;
    _d.messenger->show(std::move(bar));
}

// `_d.bars` takes the failure when it is set, and the messenger shows it otherwise. With neither,
// nothing appears and `retry` is dropped without being run.
void IncomingController::showFailureBar(const QString& text, std::function<void()> retry, bool small) {
    if (!_d.messenger && !_d.bars) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = ui::kSnackBarPersistentDuration;
    bar.persist = true;
    bar.background = ui::sharedMarks().failure;
    bar.action = ui::SnackBarAction{QStringLiteral("RETRY"), std::move(retry)};
    if (small) bar.textPixelSize = 12;
    bar.key = QStringLiteral("incoming-failure-bar");
    if (_d.bars)
        _d.bars->showFailureBar(std::move(bar));
    else
        _d.messenger->show(std::move(bar));
}

void IncomingController::hideBar() {
    if (_d.messenger) _d.messenger->hideCurrent();
}

// ---- Acknowledgements -----------------------------------------------------------

bool IncomingController::ackBlocked(const NotifySignalBroadcasted& signal) const {
    return _acks->isBlocked(signal.signalId());
}

bool IncomingController::acking() const { return _incoming && ackBlocked(*_incoming); }

QCoro::Task<void> IncomingController::acknowledge() {
    if (!_incoming || ackBlocked(*_incoming)) co_return;
    // The copy is needed because ackPost can empty `_incoming` while this call is still running.
    const NotifySignalBroadcasted page = *_incoming;
    co_await acknowledgeSignal(page);
}

// Posts the acknowledgement for one page and reports the outcome in a bar. It works on its own
// copy of the signal, so RETRY can repeat it after the page has left the screen.
QCoro::Task<void> IncomingController::acknowledgeSignal(NotifySignalBroadcasted signal) {
    if (!_mounted) {
        qCInfo(lcAnswers).noquote() << "[MainScreen] _acknowledgeSignal ignored: this screen is gone. A failure bar "
                                       "outlived its session and its RETRY was pressed.";
        co_return;
    }
    if (ackBlocked(signal)) co_return;
    hideBar();
    const QPointer<IncomingController> self(this);
    const bool ok = co_await ackPost(signal);
    // The controller may be destroyed or unmounted during the post, so `self` is tested before any
    // member is read. While the panel shows, neither outcome brings up a bar here.
    if (!self || !_mounted || showsPanel()) co_return;
    if (ok) {
        showBar(QStringLiteral("Acknowledged"), std::chrono::seconds(1));
        co_return;
    }
    showFailureBar(QStringLiteral("Acknowledge failed. Not recorded on the server"), [self, signal] {
        if (!self || !self->mounted()) {
            qCInfo(lcAnswers).noquote() << "[MainScreen] _acknowledgeSignal ignored: this screen is gone. A failure "
                                           "bar outlived its session and its RETRY was pressed.";
            return;
        }
        self->runAndLog(self->acknowledgeSignal(signal));
    });
}

// Takes the page down first and posts afterwards, so the screen does not wait for the server. A
// QCoro task starts running when called, so the steps before the first suspension are done by the
// time the caller holds the task. A blocked signal gives false and one the store already holds as
// acknowledged gives true, both without a post.
QCoro::Task<bool> IncomingController::ackPost(NotifySignalBroadcasted signal, bool takeDown) {
    if (ackBlocked(signal)) co_return false;
    const QString signalId = signal.signalId();
    const bool already = _d.signalStore && _d.signalStore->isAcked(signalId);
    qCDebug(lcAnswers).noquote()
        << QStringLiteral("ACK USING: signalId=%1 (from page Id=%2 SignalId=%3)").arg(signalId, signal.id(), signalId);
    // Matching by signal id protects a newer page: if B is showing when A is acknowledged, the
    // alert, the countdown and `_incoming` are left alone.
    const bool isIncoming = takeDown && _incoming && _incoming->signalId() == signalId;
    if (isIncoming) {
        // Not awaited, so a slow stop cannot hold up the post below.
        runAndLog(stopAlert());
        cancelDismissCountdown();
        cancelAlertRepeat();
        if (isEmergency(signal) && _hooks.resumeMiniAfterEmergency) _hooks.resumeMiniAfterEmergency();
        setIncoming(std::nullopt);
    }
    // Checked after the takedown, so a page acknowledged earlier still leaves the screen and only
    // the post is skipped.
    if (already) co_return true;
    models::AckCommand command;
    command.signalId = signalId;
    command.channelId = _d.pageService ? _d.pageService->ackChannelFor(signal) : QString();
    command.expectedVersion = signal.version();
    const bool ok = co_await _acks->acknowledge(command);
    co_return ok;
}

// ---- Quick replies ------------------------------------------------------------

QCoro::Task<void> IncomingController::loadQuickReplies() {
    // Each load takes a new number, and a result is kept only if its number is still the latest.
    // If load 1 answers after load 2 has started, 1 no longer equals 2 and the older set is
    // dropped.
    const int generation = ++_quickRepliesGen;
    if (!_d.pageService) co_return;
    const QPointer<IncomingController> self(this);
    const models::QuickReplySet set = co_await _d.pageService->quickReplySet();
    if (!self || !_mounted || generation != _quickRepliesGen) co_return;
    _quickReplies = set;
    _loadedReplyLabels = set.replies();
    emit quickRepliesChanged();
}

QStringList IncomingController::quickReplyLabels() const {
    return models::quickReplyLabelsOr(_loadedReplyLabels, _themePack);
}

bool IncomingController::accountRepliesOffered() const {
    return models::accountRepliesOffered(_offerReplies, _quickReplies);
}

bool IncomingController::repliesOffered() const { return _quickRepliesShown && accountRepliesOffered(); }

// Unlike repliesOffered, this ignores `_quickRepliesShown`, so the sheet can list replies while
// quick-reply mode is off.
QStringList IncomingController::sheetReplyLabels() const {
    return accountRepliesOffered() ? quickReplyLabels() : QStringList();
}

bool IncomingController::acknowledgeInsteadOfReplies() const { return ordinarySignalShowing() && !repliesOffered(); }

// A page that is itself a reply gets neither form: with replies offered, both this and
// acknowledgeInsteadOfReplies are false for it. The dereference relies on ordinarySignalShowing
// being true only while `_incoming` holds a page.
bool IncomingController::quickReplyMode() const {
    return ordinarySignalShowing() && repliesOffered() && !isReplyPage(*_incoming);
}

bool IncomingController::isReplyPage(const NotifySignalBroadcasted& page) const {
    return models::isReplyPage(page, quickReplyLabels());
}

// Sends the reply and acknowledges the page it answers, then reports both results in one notice. A
// first try answers the page showing now and ignores `ackFor`; a retry uses `ackFor` alone, since
// another page may be showing by then. `send` is false when only the acknowledgement has to be
// repeated.
QCoro::Task<void> IncomingController::sendQuickReply(QString reply, std::optional<NotifySignalBroadcasted> ackFor,
                                                     bool retry, bool send) {
    if (!_mounted) {
        qCInfo(lcAnswers).noquote() << "[MainScreen] _sendQuickReply ignored: this screen is gone. A failure bar "
                                       "outlived its session and its RETRY was pressed.";
        co_return;
    }
    const QPointer<IncomingController> self(this);
    // Copied before ackPost runs, because the takedown there empties `_incoming`.
    const std::optional<NotifySignalBroadcasted> target = retry ? ackFor : _incoming;
    // Limited to the first try, so RETRY does not carry out a going answer a second time.
    if (!retry && send && target) runAndLog(followPage(*target, reply));
    // A first try clears the screen even with no target. A retry clears it only if its own page is
    // still up: retrying A while B is showing gives false, and B stays.
    const bool takeDown = !retry || (target && _incoming && _incoming->signalId() == target->signalId());
    // Both halves run at once: the acknowledgement starts before the reply is sent.
    QCoro::Task<bool> acking = target ? ackPost(*target, takeDown) : alreadyTrue();
    if (takeDown) dismissIncoming();
    bool sent = true;
    if (send && _d.pageService) {
        const QStringList noValues;
        const QString message = reply;
        sent = co_await _d.pageService->broadcast(noValues, message);
    }
    // Awaited even when the broadcast failed, because the notice and the retry both depend on the
    // two results.
    const bool acknowledged = co_await std::move(acking);
    if (!self || !_mounted) co_return;
    const bool undoBar = _hooks.undoBarLive && _hooks.undoBarLive();
    const bool panel = showsPanel();
    const std::optional<models::QuickReplyNotice> notice =
        models::quickReplyNotice(reply, sent, acknowledged, panel, undoBar);
    // With no notice to give, a bar that is already up is left as it is.
    if (!notice) co_return;
    hideBar();
    if (!notice->failure) {
        showBar(notice->text, std::chrono::seconds(2));
        co_return;
    }
    // Works out which half to repeat, so the half that succeeded is not done twice. When the
    // acknowledgement is not needed the retry carries no page: `target` is then empty, `takeDown`
    // is false and alreadyTrue stands in for the post.
    const models::QuickReplyRetry again = models::quickReplyRetry(sent, acknowledged);
    const std::optional<NotifySignalBroadcasted> retryTarget = again.acknowledge ? target : std::nullopt;
    showFailureBar(
        notice->text,
        [self, reply, retryTarget, again] {
            if (!self || !self->mounted()) {
                qCInfo(lcAnswers).noquote() << "[MainScreen] _sendQuickReply ignored: this screen is gone. A failure "
                                               "bar outlived its session and its RETRY was pressed.";
                return;
            }
            self->runAndLog(self->sendQuickReply(reply, retryTarget, true, again.send));
        },
        panel);
}

// Does nothing unless the loaded reply set counts this reply as going and the hook is filled in.
QCoro::Task<void> IncomingController::followPage(NotifySignalBroadcasted page, QString reply) {
    if (!_mounted || !_quickReplies.meansGoing(reply)) co_return;
    if (!_hooks.followTarget) co_return;
    co_await _hooks.followTarget(page);
}

// The page a typed answer would act on. It needs a remembered page with its arrival time, an
// answer window that is still open and a hook confirming the paged target; a missing hook counts
// as no target.
std::optional<NotifySignalBroadcasted> IncomingController::typedAnswerTarget() const {
    if (!_typedAnswerPage || !_typedAnswerPageAt) return std::nullopt;
    if (!models::typedAnswerOpen(*_typedAnswerPageAt, nowMs())) return std::nullopt;
    if (!_hooks.hasPagedTarget || !_hooks.hasPagedTarget(*_typedAnswerPage)) return std::nullopt;
    return _typedAnswerPage;
}

// ---- Reply read pass ------------------------------------------------------------

void IncomingController::scheduleReplyReadPass() {
    // `_readPassStop` doubles as the sign that a timer is pending, so repeated calls do not stack
    // timers.
    if (_readPassStop || _readPassRan || !_mounted) return;
    // The random bound is exclusive, giving 0 to 60 seconds on top of kReadPassDelay. The clamp
    // below holds a supplied jitter to the same range, so 75 becomes 60.
    const int jitter = _d.readPassJitter ? _d.readPassJitter() : int(QRandomGenerator::global()->bounded(61));
    const std::chrono::milliseconds delay = kReadPassDelay + std::chrono::seconds(std::clamp(jitter, 0, 60));
    const QPointer<IncomingController> self(this);
    _readPassStop = _d.timers->start(delay, false, [self] {
        if (!self) return;
        self->_readPassStop = {};
        self->runAndLog(self->runReplyReadPass());
    });
}

QCoro::Task<void> IncomingController::runReplyReadPass() {
    if (_readPassRan) co_return;
    // Set before the remaining checks and before any await, so a second call cannot start an
    // overlapping pass. A pass that stops at one of those checks also counts as run.
    _readPassRan = true;
    if (!_mounted || !_d.pageService || !_d.replyIntents) co_return;
    if (!_hooks.mayEditQuickReplies || !_hooks.mayEditQuickReplies()) co_return;
    if (services::ReplyReadPass::candidates(_quickReplies).isEmpty()) co_return;
    const QPointer<IncomingController> self(this);
    // The callbacks capture the service rather than the controller, so they still work if the
    // controller goes away mid-pass. The service itself must outlive the pass.
    services::SignalRPageService* service = _d.pageService;
    std::exception_ptr failure;
    try {
        services::ReplyReadPass::Access access;
        access.load = [service] { return service->quickReplySet(); };
        access.save = [service](QStringList replies, QMap<QString, bool> overrides, QSet<QString> read) {
            return service->saveQuickReplies(std::move(replies), std::move(overrides), std::move(read));
        };
        services::ReplyReadPass pass(std::move(access), _d.replyIntents);
        // The result is not used: the replies are reloaded either way, and the comparison below
        // decides whether a change is logged.
        const bool done = co_await pass.run();
        (void)done;
        if (!self || !_mounted) co_return;
        const models::QuickReplySet before = _quickReplies;
        co_await loadQuickReplies();
        // The reload suspends as well, so `self` has to be tested again before `_quickReplies` is
        // read.
        if (self && !(before == _quickReplies)) qCInfo(lcAnswers).noquote() << "[ReplyReadPass] replies reloaded";
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the error's type is logged, not its message, and the failure goes no further.
    if (failure)
        qCInfo(lcAnswers).noquote()
            << QStringLiteral("[ReplyReadPass] skipped (%1)").arg(services::describeAlertError(failure).type);
}

}  // namespace corvane::screens
