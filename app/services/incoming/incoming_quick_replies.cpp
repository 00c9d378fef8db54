/*
 * Sends a quick reply and acknowledges its page at the same time, then reports both results in one
 * note or one failure bar. The bar's RETRY comes back into sendQuickReply with the page of the
 * first attempt. The set of replies is loaded from the page service, and the labels, the offer and
 * the test for reply pages are worked out from it on demand. Separately, the last ordinary page
 * that arrived is remembered with its time, so a typed answer can complete it while its window is
 * open.
 */
#include "services/incoming/incoming_quick_replies.h"

#include "models/signals/incoming_rules.h"
#include "platform/unawaited_task.h"
#include "services/incoming/arrival_notes.h"
#include "services/incoming/incoming_acks.h"
#include "services/incoming/incoming_log.h"
#include "services/incoming/incoming_page_source.h"
#include "services/page/page_service.h"

#include <QDateTime>

namespace corvane::services {

using models::NotifySignalBroadcasted;

namespace {

// Stands in for the acknowledgement when there is no page, so that this half counts as done.
QCoro::Task<bool> alreadyTrue() { co_return true; }

void logReplyGone() {
    qCInfo(lcIncoming).noquote() << "[MainScreen] quick reply ignored: this screen is gone. A failure bar "
                                    "outlived its session and its RETRY was pressed.";
}

}  // namespace

IncomingQuickReplies::IncomingQuickReplies(IncomingPageSource& pages, IncomingAcks& acks,
                                           SignalRPageService* pageService, std::shared_ptr<ArrivalNotes> notes,
                                           std::function<qint64()> nowMs, QObject* parent)
    : QObject(parent),
      _pages(pages),
      _acks(acks),
      _pageService(pageService),
      _notes(std::move(notes)),
      _nowMs(std::move(nowMs)) {
    if (!_nowMs) _nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Ends the watches held by loads, sends and RETRY buttons, which can all outlast this object.
IncomingQuickReplies::~IncomingQuickReplies() { _life.end(); }

void IncomingQuickReplies::setThemePack(models::ThemePack pack) {
    _themePack = pack;
    emit quickRepliesChanged();
}

void IncomingQuickReplies::setQuickRepliesShown(bool shown) {
    _shown = shown;
    emit quickRepliesChanged();
}

void IncomingQuickReplies::setOfferReplies(bool offer) {
    _offer = offer;
    emit quickRepliesChanged();
}

QCoro::Task<void> IncomingQuickReplies::loadQuickReplies() {
    // Only the newest load may store its set. If a second load starts while the first waits, the
    // counter goes from 1 to 2 and the first drops its answer, however late it comes.
    const int generation = ++_generation;
    if (!_pageService) co_return;
    const platform::LifeWatch life = _life.watch();
    const models::QuickReplySet set = co_await _pageService->settingsLayouts().quickReplySet();
    if (!life.alive() || !_pages.mounted() || generation != _generation) co_return;
    _quickReplies = set;
    emit quickRepliesChanged();
}

QStringList IncomingQuickReplies::quickReplyLabels() const {
    return models::quickReplyLabelsOr(_quickReplies.replies(), _themePack);
}

bool IncomingQuickReplies::accountRepliesOffered() const {
    return models::accountRepliesOffered(_offer, _quickReplies);
}

bool IncomingQuickReplies::repliesOffered() const { return _shown && accountRepliesOffered(); }

// Unlike repliesOffered, this ignores whether the replies are shown on the page.
QStringList IncomingQuickReplies::sheetReplyLabels() const {
    return accountRepliesOffered() ? quickReplyLabels() : QStringList();
}

bool IncomingQuickReplies::isReplyPage(const NotifySignalBroadcasted& page) const {
    return models::isReplyPage(page, quickReplyLabels());
}

QCoro::Task<void> IncomingQuickReplies::sendQuickReply(QString reply, std::optional<NotifySignalBroadcasted> ackFor,
                                                       bool retry, bool send) {
    if (!_pages.mounted()) {
        logReplyGone();
        co_return;
    }
    const platform::LifeWatch life = _life.watch();
    // A retry keeps to the page it was given, even if that is none, so a page that arrived since
    // is not acknowledged by mistake. A first send takes the page on screen and ignores ackFor.
    const std::optional<NotifySignalBroadcasted> target = retry ? ackFor : _pages.incoming();
    // followPage has no await, so followWanted goes out before the page is taken down. A retry
    // does not ask the floor a second time.
    if (!retry && send && target) platform::startUnawaited(followPage(*target, reply), logIncomingStepFailure);
    const std::optional<NotifySignalBroadcasted> incoming = _pages.incoming();
    // On a retry the page leaves the screen only if it is still the one showing; a newer page
    // stays.
    const bool takeDown = !retry || (target && incoming && incoming->signalId() == target->signalId());
    // Both halves run at once: the acknowledgement starts before the reply is sent.
    QCoro::Task<bool> acking = target ? _acks.ackPost(*target, takeDown) : alreadyTrue();
    if (takeDown && incoming) _pages.takeDown(*incoming);
    // Stays true when nothing is to be sent, so a retry of the acknowledgement alone is not
    // reported as an unsent reply.
    bool sent = true;
    if (send && _pageService) {
        const QStringList noValues;
        const QString message = reply;
        sent = co_await _pageService->broadcast(noValues, message);
    }
    const bool acknowledged = co_await std::move(acking);
    if (!life.alive() || !_pages.mounted()) co_return;
    const bool panel = _pages.showsPanel();
    // The undo bar is the screen's: a note it would hide says so, and the screen decides.
    const std::optional<models::QuickReplyNotice> notice =
        models::quickReplyNotice(reply, sent, acknowledged, panel, false);
    if (!notice) co_return;
    if (!notice->failure) {
        ArrivalNote note;
        note.text = notice->text;
        note.duration = std::chrono::seconds(2);
        note.hideFirst = true;
        // The notice is worked out again as if the undo bar were up; if none results, the note
        // gives way to that bar.
        note.yieldsToUndoBar = !models::quickReplyNotice(reply, sent, acknowledged, panel, true);
        _notes->say(std::move(note));
        co_return;
    }
    _notes->hide();
    const models::QuickReplyRetry again = models::quickReplyRetry(sent, acknowledged);
    // Only the halves that quickReplyRetry names run again. Without a target the acknowledgement
    // counts as done.
    const std::optional<NotifySignalBroadcasted> retryTarget = again.acknowledge ? target : std::nullopt;
    _notes->showFailure(
        notice->text,
        [life, this, reply, retryTarget, again] {
            if (!life.alive() || !_pages.mounted()) {
                logReplyGone();
                return;
            }
            platform::startUnawaited(sendQuickReply(reply, retryTarget, true, again.send), logIncomingStepFailure);
        },
        panel);
}

QCoro::Task<void> IncomingQuickReplies::followPage(NotifySignalBroadcasted page, QString reply) {
    if (!_pages.mounted() || !_quickReplies.meansGoing(reply)) co_return;
    emit followWanted(page);
}

void IncomingQuickReplies::noteArrival(const NotifySignalBroadcasted& page, bool answerable) {
    // Such a page leaves the remembered one in place: a quick reply coming in does not take away
    // the page a typed answer may still complete.
    if (!answerable || isReplyPage(page)) return;
    _typedAnswerPage = page;
    _typedAnswerPageAt = _nowMs();
}

std::optional<NotifySignalBroadcasted> IncomingQuickReplies::typedAnswerTarget() const {
    // Clearing empties the page but keeps its time, so the page itself has to be tested too.
    if (!_typedAnswerPage || !_typedAnswerPageAt) return std::nullopt;
    if (!models::typedAnswerOpen(*_typedAnswerPageAt, _nowMs())) return std::nullopt;
    return _typedAnswerPage;
}

}  // namespace corvane::services
