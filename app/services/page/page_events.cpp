/*
 * Turns calls from the page service's collaborators into Qt signals until close() is called. After
 * that the signals stop, while note still writes its lines and publishSessionExpired still keeps
 * its reason.
 */
#include "services/page/page_events.h"

#include "services/page/page_log.h"

#include <QLoggingCategory>

namespace corvane::services {

PageEvents::PageEvents(QObject* parent) : QObject(parent) {}

void PageEvents::note(const QString& line) {
    qCInfo(lcPageService).noquote() << line;
    _diagnostics.offer(line);
}

void PageEvents::publishConnectionState(PageConnectionState state) {
    if (!_closed) emit connectionState(state);
}

void PageEvents::publishChannelUpdates() {
    if (!_closed) emit channelUpdates();
}

void PageEvents::publishLayoutUpdate(const QString& layoutId) {
    if (!_closed) emit layoutUpdates(layoutId);
}

void PageEvents::publishSendChannelRebound(const QString& channelId) {
    if (!_closed) emit sendChannelRebound(channelId);
}

// An expired followed by signedInElsewhere ends as signedInElsewhere, and so does the reverse
// order. The reason is set before the signal, so a directly connected slot can read it from
// sessionEnd().
void PageEvents::publishSessionExpired(SessionEndReason reason) {
    // The hub's word on why outweighs a bare refusal told first.
    if (!_sessionEnd || reason == SessionEndReason::signedInElsewhere) _sessionEnd = reason;
    if (!_closed) emit sessionExpired();
}

void PageEvents::publishAccountMismatch(bool mismatch) {
    if (!_closed) emit accountMismatchChanged(mismatch);
}

}  // namespace corvane::services
