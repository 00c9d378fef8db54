/*
 * Posts acknowledgements of incoming pages and tells their outcome in notes. `acknowledgeSignal`
 * is the path with feedback: it awaits `ackPost`, which takes the page down, skips the post when
 * the store already holds the signal as acknowledged, and otherwise hands a command to the
 * `AckPoster`, which also answers the blocked and state queries. The notes and the session-ended
 * flag are shared, so a coroutine that outlives this object can still report through its copies;
 * members may be touched after the await only once the life watch says alive.
 */
#include "services/incoming/incoming_acks.h"
#include "services/incoming/arrival_notes.h"

#include "platform/unawaited_task.h"
#include "services/alerts/ack_poster.h"
#include "services/delivery/signal_store.h"
#include "services/incoming/incoming_log.h"
#include "services/incoming/incoming_page_source.h"
#include "services/page/page_events.h"
#include "services/page/page_service.h"

#include <QPointer>

namespace corvane::services {

using models::NotifySignalBroadcasted;

namespace {

void logAckGone() {
    qCInfo(lcIncoming).noquote() << "[MainScreen] acknowledgement ignored: this screen is gone. A failure bar "
                                    "outlived its session and its RETRY was pressed.";
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<bool> acknowledgeVia(SignalRPageService* service, models::AckCommand command) {
    // Without a page service the attempt counts as failed, so the caller does not report it as
    // acknowledged.
    if (!service) co_return false;
    const bool ok = co_await service->acknowledge(command.channelId, command.signalId, command.expectedVersion);
    co_return ok;
}

}  // namespace

IncomingAcks::IncomingAcks(IncomingPageSource& pages, SignalRPageService* pageService, SignalStore* signalStore,
                           std::shared_ptr<ArrivalNotes> notes, QObject* parent)
    : QObject(parent), _pages(pages), _pageService(pageService), _signalStore(signalStore), _notes(std::move(notes)) {
    // Copied to locals so that the poster's callbacks capture these pointers and not `this`.
    SignalRPageService* service = pageService;
    SignalStore* store = signalStore;
    _poster = std::make_unique<AckPoster>(
        [service](models::AckCommand command) { return acknowledgeVia(service, std::move(command)); },
        [store](const QString& signalId) { return store && store->isAcked(signalId); });
    connect(_poster.get(), &AckPoster::attemptChanged, this, &IncomingAcks::ackStateChanged);
    // Told once; the sign-out that follows waits for an emergency on screen to be answered.
    if (pageService)
        connect(&pageService->events(), &PageEvents::sessionExpired, this, [this] { *_sessionEnded = true; });
}

// A post or a RETRY that resumes later then sees `alive()` false before it touches a member.
IncomingAcks::~IncomingAcks() { _life.end(); }

bool IncomingAcks::ackBlocked(const NotifySignalBroadcasted& signal) const {
    return _poster->isBlocked(signal.signalId());
}

bool IncomingAcks::isBlocked(const QString& signalId) const { return _poster->isBlocked(signalId); }

std::optional<models::CompactAckDelivery> IncomingAcks::stateOf(const QString& signalId) const {
    return _poster->stateOf(signalId);
}

void IncomingAcks::echoArrived(const QString& signalId) { _poster->echoArrived(signalId); }

QCoro::Task<void> IncomingAcks::acknowledgeSignal(NotifySignalBroadcasted signal) {
    if (!_pages.mounted()) {
        logAckGone();
        co_return;
    }
    // Must come before the await: `ackPost` also answers false for a blocked signal, and a second
    // press would then show a failure for an attempt that has not failed.
    if (ackBlocked(signal)) co_return;
    _notes->hide();
    const platform::LifeWatch life = _life.watch();
    // The notes and the session's end outlive this desk: the sign-out that followed an
    // expiry may have replaced the screen before the post's answer came.
    const std::shared_ptr<ArrivalNotes> windowNotes = _notes;
    const std::shared_ptr<bool> sessionEnded = _sessionEnded;
    const bool ok = co_await ackPost(signal);
    // The order matters: `_pages` is a member, so it is read only once the life watch has said
    // this object still exists.
    const bool here = life.alive() && _pages.mounted();
    if (!ok && *sessionEnded) {
        // A retry could only fail: the note says so on whatever screen is up (the compact
        // panel's row shows the attempt itself).
        if (!(here && _pages.showsPanel()))
            windowNotes->show(kSessionEndedText, kSessionEndedNote, ArrivalNote::Tone::failure);
        co_return;
    }
    if (!here || _pages.showsPanel()) co_return;
    if (ok) {
        _notes->show(QStringLiteral("Acknowledged"), std::chrono::seconds(1));
        co_return;
    }
    // The signal is captured by value because this coroutine has ended by the time RETRY is
    // pressed. The retry runs the whole path again, blocked check included.
    _notes->showFailure(QStringLiteral("Acknowledge failed. Not recorded on the server"), [life, this, signal] {
        if (!life.alive() || !_pages.mounted()) {
            logAckGone();
            return;
        }
        platform::startUnawaited(acknowledgeSignal(signal), logIncomingStepFailure);
    });
}

QCoro::Task<bool> IncomingAcks::ackPost(NotifySignalBroadcasted signal, bool takeDown) {
    if (ackBlocked(signal)) co_return false;
    const QString signalId = signal.signalId();
    const bool already = _signalStore && _signalStore->isAcked(signalId);
    qCDebug(lcIncoming).noquote()
        << QStringLiteral("ACK USING: signalId=%1 (from page Id=%2 SignalId=%3)").arg(signalId, signal.id(), signalId);
    // Done before the post, so the screen does not wait for the server. An already acknowledged
    // page comes down too, then counts as a success without a second post.
    if (takeDown) _pages.takeDown(signal);
    if (already) co_return true;
    models::AckCommand command;
    command.signalId = signalId;
    command.channelId = _pageService ? _pageService->ackChannelFor(signal) : QString();
    command.expectedVersion = signal.version();
    const bool ok = co_await _poster->acknowledge(command);
    co_return ok;
}

}  // namespace corvane::services
