#include "services/activity/account_request.h"

namespace corvane::services {

platform::HttpHeaders accountHeaders(const QString& accessToken, const std::optional<QString>& accountId) {
    platform::HttpHeaders headers = jsonHeaders(accessToken);
    if (accountId && !accountId->isEmpty()) headers.append({"X-Corv-Account", accountId->toUtf8()});
    return headers;
}

QCoro::Task<JsonAnswer> accountRequest(HttpClientPtr client, QByteArray method, QUrl url, QByteArray body,
                                       QString accessToken, std::optional<QString> accountId,
                                       std::chrono::milliseconds timeout) {
    JsonAnswer answer;
    if (!client) {
        answer.http.failure = platform::HttpFailureKind::aborted;
        answer.http.error = QStringLiteral("no client");
        co_return answer;
    }
    platform::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = accountHeaders(accessToken, accountId);
    request.body = std::move(body);
    request.timeout = timeout;
    try {
        platform::HttpResult result = co_await client->send(std::move(request));
        answer.http = std::move(result);
    } catch (const std::exception& e) {
        answer.http = {};
        answer.http.failure = platform::HttpFailureKind::other;
        answer.http.error = QString::fromUtf8(e.what());
    }
    if (answer.http.response) answer.json = parseJsonBody(answer.http.response->body);
    co_return answer;
}

QUrl accountUrl(const QString& baseUrl, const QString& pathAndQuery) {
    QString base = baseUrl;
    while (base.endsWith(u'/')) base.chop(1);
    return QUrl(base + pathAndQuery);
}

}  // namespace corvane::services
