/*
 * Sends one JSON request for an account client and turns failures into an answer, so callers check
 * the answer's failure field instead of catching. The URL is usually joined first with the helper
 * at the end.
 */
#include "services/activity/account_request.h"

namespace corvane::services {

// Arguments are taken by value because the coroutine may still be suspended after the caller's own
// variables are gone.
QCoro::Task<platform::JsonAnswer> accountRequest(platform::HttpClientPtr client, QByteArray method, QUrl url,
                                                 QByteArray body, QString accessToken, std::optional<QString> accountId,
                                                 std::chrono::milliseconds timeout,
                                                 std::shared_ptr<platform::HttpCancel> cancel) {
    platform::JsonAnswer answer;
    if (!client) {
        answer.http.failure = platform::HttpFailureKind::aborted;
        answer.http.error = QStringLiteral("no client");
        co_return answer;
    }
    platform::HttpHeaders account;
    // No id and an empty id are treated alike: the header is left out rather than sent blank.
    if (accountId && !accountId->isEmpty()) account.append({"X-Corv-Account", accountId->toUtf8()});
    try {
        answer = co_await platform::sendJson(
            *client, std::move(method), std::move(url), std::move(body), std::move(accessToken), timeout,
            platform::JsonHeaderSet::acceptAndContentType, std::move(account), std::move(cancel));
    } catch (const std::exception& e) {
        answer = {};
        answer.http.failure = platform::HttpFailureKind::other;
        answer.http.error = QString::fromUtf8(e.what());
    }
    co_return answer;
}

QUrl accountUrl(const QString& baseUrl, const QString& pathAndQuery) {
    // All trailing slashes go, since the path brings its own: "base//" with "/x" gives "base/x".
    QString base = baseUrl;
    while (base.endsWith(u'/')) base.chop(1);
    return QUrl(base + pathAndQuery);
}

}  // namespace corvane::services
