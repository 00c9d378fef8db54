#include "services/incoming/incoming_read_pass.h"

#include "platform/unawaited_task.h"
#include "services/alerts/alert_errors.h"
#include "services/incoming/incoming_log.h"
#include "services/incoming/incoming_page_source.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_service.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

namespace corvane::services {

namespace {

// The meanings read, written for everybody: counted from the write's own read, so a quit
// lets it end or names it. A plain function: a coroutine lambda's captures die at its
// first suspension.
QCoro::Task<bool> writeRepliesRead(QPointer<SignalRPageService> service, SettingsLayouts::QuickReplyChange change) {
    if (!service) co_return false;
    UserAction counted = service->userActions().start(QStringLiteral("Quick replies: their meanings read"));
    QCoro::Task<bool> writing = service->settingsLayouts().changeQuickReplies(counted.pass(), std::move(change));
    const bool written = co_await UserActions::finish(std::move(counted), std::move(writing));
    co_return written;
}

}  // namespace

IncomingReadPass::IncomingReadPass(const IncomingPageSource& pages, IncomingQuickReplies& replies, ReadPassDeps deps,
                                   QObject* parent)
    : QObject(parent), _pages(pages), _replies(replies), _d(std::move(deps)) {
    _d.timers = platform::timerSourceOr(_d.timers);
}

IncomingReadPass::~IncomingReadPass() {
    _life.end();
    cancel();
}

void IncomingReadPass::cancel() {
    if (_stop) _stop();
    _stop = {};
}

void IncomingReadPass::schedule() {
    if (_stop || _ran || !_pages.mounted()) return;
    const int jitter = _d.jitter ? _d.jitter() : int(QRandomGenerator::global()->bounded(61));
    const std::chrono::milliseconds delay = kDelay + std::chrono::seconds(std::clamp(jitter, 0, 60));
    const QPointer<IncomingReadPass> self(this);
    _stop = _d.timers->start(delay, false, [self] {
        if (!self) return;
        self->_stop = {};
        platform::startUnawaited(self->run(), logIncomingStepFailure);
    });
}

QCoro::Task<void> IncomingReadPass::run() {
    if (_ran) co_return;
    _ran = true;
    if (!_pages.mounted() || !_d.pageService || !_d.replyIntents) co_return;
    if (!_d.mayEditQuickReplies || !_d.mayEditQuickReplies()) co_return;
    if (ReplyReadPass::candidates(_replies.quickReplies()).isEmpty()) co_return;
    const platform::LifeWatch life = _life.watch();
    SignalRPageService* service = _d.pageService;
    std::exception_ptr failure;
    try {
        ReplyReadPass::Access access;
        // Only an answer of the backend counts: a cached set saved back could undo edits made elsewhere.
        access.load = [service] { return service->settingsLayouts().quickReplySetChecked(); };
        // Applied onto the replies read as the write starts: nothing another computer saved is undone.
        access.change = [service](ReplyReadPass::Change change) {
            return writeRepliesRead(QPointer<SignalRPageService>(service), std::move(change));
        };
        ReplyReadPass pass(std::move(access), _d.replyIntents);
        const bool done = co_await pass.run();
        (void)done;
        if (!life.alive() || !_pages.mounted()) co_return;
        const models::QuickReplySet before = _replies.quickReplies();
        co_await _replies.loadQuickReplies();
        if (life.alive() && !(before == _replies.quickReplies()))
            qCInfo(lcIncoming).noquote() << "[ReplyReadPass] replies reloaded";
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCInfo(lcIncoming).noquote()
            << QStringLiteral("[ReplyReadPass] skipped (%1)").arg(describeAlertError(failure).type);
}

}  // namespace corvane::services
