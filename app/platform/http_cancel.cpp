#include "platform/http_cancel.h"

#include <QNetworkReply>

namespace corvane::platform {

void HttpCancel::cancel() {
    if (_cancelled) return;
    _cancelled = true;
    // Taken first: an abort finishes its reply at once, and its caller may send again meanwhile.
    const QList<QPointer<QNetworkReply>> replies = std::exchange(_replies, {});
    for (const QPointer<QNetworkReply>& reply : replies) {
        if (reply && reply->isRunning()) reply->abort();
    }
}

void HttpCancel::track(QNetworkReply* reply) {
    if (!reply) return;
    // Replies that finished or went are dropped, so a long-lived user does not collect them.
    _replies.removeIf([](const QPointer<QNetworkReply>& r) { return !r || r->isFinished(); });
    _replies.append(reply);
}

}  // namespace corvane::platform
