/*
 * Keeps the quick replies on offer, sends a chosen one together with the acknowledgement of its
 * page, and remembers the last page a typed answer may act on. Pages come from the page source,
 * acknowledgements go through IncomingAcks and results appear in the bars, while hooks supply the
 * floor actions and the clock. The sending and loading steps outlive single calls, so after each
 * wait they check a life watch and the mounted state before touching members. Label and offer
 * queries are computed on demand from the loaded set and three settings, and a change to any of
 * these emits quickRepliesChanged.
 */
#include "screens/main/incoming/incoming_quick_replies.h"

#include "models/signals/incoming_rules.h"
#include "platform/unawaited_task.h"
#include "screens/main/incoming/incoming_acks.h"
#include "services/incoming/incoming_log.h"
#include "services/incoming/incoming_page_source.h"
#include "services/page/page_service.h"

#include <QDateTime>

namespace corvane::screens {

using models::NotifySignalBroadcasted;

namespace {

QCoro::Task<bool> alreadyTrue() { co_return true; }

void logGone() {
    qCInfo(lcIncoming).noquote() << "[MainScreen] quick reply ignored: this screen is gone. A failure bar "
                                    "outlived its session and its RETRY was pressed.";
}

}  // namespace

// The page source and acknowledgements are held by reference and must outlive this object. The
// page service may be null: loading then does nothing, and a reply counts as sent without a
// broadcast.
IncomingQuickReplies::IncomingQuickReplies(IncomingPageSource& pages, IncomingAcks& acks,
                                           services::SignalRPageService* pageService, IncomingBars bars,
                                           QuickReplyHooks hooks, QObject* parent)
    : QObject(parent), _pages(pages), _acks(acks), _pageService(pageService), _bars(bars), _hooks(std::move(hooks)) {
    // Filling in the clock here lets noteArrival and typedAnswerTarget call it without a check,
    // and both measure by the same one.
    if (!_hooks.nowMs) _hooks.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

// Ends the watches handed out earlier, so a suspended step or a RETRY still held by a bar sees
// that this object is gone.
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
    // Counted up even without a service. Of two overlapping loads only the later one may store its
    // set, whichever answers first.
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

QStringList IncomingQuickReplies::sheetReplyLabels() const {
    return accountRepliesOffered() ? quickReplyLabels() : QStringList();
}

bool IncomingQuickReplies::isReplyPage(const NotifySignalBroadcasted& page) const {
    return models::isReplyPage(page, quickReplyLabels());
}

// Runs the reply and the acknowledgement side by side and merges their results into one notice. On
// a first try the page comes from the page source; on a retry it comes from `ackFor`, which is
// empty when the acknowledgement already went through.
QCoro::Task<void> IncomingQuickReplies::sendQuickReply(QString reply, std::optional<NotifySignalBroadcasted> ackFor,
                                                       bool retry, bool send) {
    if (!_pages.mounted()) {
        logGone();
        co_return;
    }
    const platform::LifeWatch life = _life.watch();
    const std::optional<NotifySignalBroadcasted> target = retry ? ackFor : _pages.incoming();
    if (!retry && send && target) platform::startUnawaited(followPage(*target, reply), logIncomingStepFailure);
    // Read before the acknowledgement starts, so the takedown below names the page that was
    // showing when the reply was chosen.
    const std::optional<NotifySignalBroadcasted> incoming = _pages.incoming();
    // For a retry, true only while the retried page is still the one showing, so a page that
    // arrived in between is not taken down.
    const bool takeDown = !retry || (target && incoming && incoming->signalId() == target->signalId());
    // Both halves run at once: the acknowledgement starts before the reply is sent.
    QCoro::Task<bool> acking = target ? _acks.ackPost(*target, takeDown) : alreadyTrue();
    if (takeDown && incoming) _pages.takeDown(*incoming);
    bool sent = true;
    if (send && _pageService) {
        // Named locals: GCC 12 leaks a co_await temporary when the statement throws.
        const QStringList noValues;
        const QString message = reply;
        sent = co_await _pageService->broadcast(noValues, message);
    }
    const bool acknowledged = co_await std::move(acking);
    // Both awaits can outlast this object, so the watch is asked before `_pages` is touched.
    if (!life.alive() || !_pages.mounted()) co_return;
    const bool undoBar = _hooks.undoBarLive && _hooks.undoBarLive();
    const bool panel = _pages.showsPanel();
    const std::optional<models::QuickReplyNotice> notice =
        models::quickReplyNotice(reply, sent, acknowledged, panel, undoBar);
    if (!notice) co_return;
    _bars.hide();
    if (!notice->failure) {
        _bars.show(notice->text, std::chrono::seconds(2));
        co_return;
    }
    const models::QuickReplyRetry again = models::quickReplyRetry(sent, acknowledged);
    const std::optional<NotifySignalBroadcasted> retryTarget = again.acknowledge ? target : std::nullopt;
    // The callback holds `this` unguarded and relies on testing `life` first. It passes on only
    // the half that failed, with `retry` set so that the going answer is not followed again.
    _bars.showFailure(
        notice->text,
        [life, this, reply, retryTarget, again] {
            if (!life.alive() || !_pages.mounted()) {
                logGone();
                return;
            }
            platform::startUnawaited(sendQuickReply(reply, retryTarget, true, again.send), logIncomingStepFailure);
        },
        panel);
}

QCoro::Task<void> IncomingQuickReplies::followPage(NotifySignalBroadcasted page, QString reply) {
    if (!_pages.mounted() || !_quickReplies.meansGoing(reply)) co_return;
    if (!_hooks.floor.followTarget) co_return;
    co_await _hooks.floor.followTarget(page);
}

// Remembers the page and its arrival time together. A page that cannot be answered, or is itself a
// reply, leaves the earlier one in place, so a colleague's reply does not displace the page being
// answered.
void IncomingQuickReplies::noteArrival(const NotifySignalBroadcasted& page, bool answerable) {
    if (!answerable || isReplyPage(page)) return;
    _typedAnswerPage = page;
    _typedAnswerPageAt = _hooks.nowMs();
}

std::optional<NotifySignalBroadcasted> IncomingQuickReplies::typedAnswerTarget() const {
    if (!_typedAnswerPage || !_typedAnswerPageAt) return std::nullopt;
    // The window is checked when asked, not by a timer, so an expired page stays stored but is no
    // longer returned.
    if (!models::typedAnswerOpen(*_typedAnswerPageAt, _hooks.nowMs())) return std::nullopt;
    if (!_hooks.floor.hasPagedTarget || !_hooks.floor.hasPagedTarget(*_typedAnswerPage)) return std::nullopt;
    return _typedAnswerPage;
}

}  // namespace corvane::screens
