/*
 * Sends JSON requests through the HTTP client and gathers the outcome in one answer. getJson() and
 * postJson() fix the method and hand over to sendJson(), which builds the headers, awaits the
 * client and parses the body of whatever response came. The status plays no part in parsing, so an
 * error response has its JSON read too and callers must ask success(). Body text meant for logs
 * passes through redactedBody().
 */
#include "platform/json_http.h"

#include <QRegularExpression>

namespace corvane::platform {

namespace {

// body() returns a reference, so it needs an object that outlives the call when there is no
// response.
const QByteArray kEmpty;

}  // namespace

const QByteArray& JsonAnswer::body() const { return http.response ? http.response->body : kEmpty; }

QString JsonAnswer::failureText(int maxBody) const {
    if (!reached()) {
        return QStringLiteral("%1: %2").arg(httpFailureKindName(http.failure), http.error);
    }
    const QString cut = redactedBody(body(), maxBody);
    if (cut.isEmpty()) return QStringLiteral("HTTP %1").arg(status());
    // The body text is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("HTTP %1: %2").arg(status()).arg(cut);
}

HttpHeaders bearerHeader(const QString& accessToken) {
    if (accessToken.isEmpty()) return {};
    return {{"Authorization", "Bearer " + accessToken.toUtf8()}};
}

HttpHeaders jsonHeaders(const QString& accessToken, JsonHeaderSet set, const HttpHeaders& extra) {
    HttpHeaders headers;
    if (set != JsonHeaderSet::contentTypeOnly) headers.emplaceBack("Accept", "application/json");
    if (set != JsonHeaderSet::acceptOnly) headers.emplaceBack("Content-Type", "application/json");
    headers.append(bearerHeader(accessToken));
    headers.append(extra);
    return headers;
}

std::optional<models::Json> parseJsonBody(const QByteArray& body) {
    if (body.isEmpty()) return std::nullopt;
    return models::parseJson(std::string_view(body.constData(), static_cast<size_t>(body.size())));
}

// dump() throws on a string that is not valid UTF-8, so text must be converted before it is put
// into the message.
QByteArray jsonBytes(const models::Json& message) { return QByteArray::fromStdString(message.dump()); }

QString redactedBody(const QByteArray& body, int max) {
    // A UTF-8 character takes at most four bytes, so 800 bytes are enough for a max of 200. The
    // bound also keeps the patterns below from running over a large body.
    QString text = QString::fromUtf8(body.left(std::max(0, max) * 4));
    // Three dot-separated base64url runs: a JWT. Long opaque runs: other tokens or keys.
    static const QRegularExpression jwt(QStringLiteral(R"([A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{4,})"));
    // The group keeps the field name and colon, so "accessToken":"abc" becomes
    // "accessToken":"[redacted]". The name need only contain one of the words, in either case.
    static const QRegularExpression secretField(
        QStringLiteral(R"re(("(?:[A-Za-z_]*(?:token|password|secret|key)[A-Za-z_]*)"\s*:\s*)"[^"]*")re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression opaque(QStringLiteral(R"([A-Za-z0-9+/_=-]{40,})"));
    text.replace(jwt, QStringLiteral("[redacted]"));
    text.replace(secretField, QStringLiteral(R"(\1"[redacted]")"));
    text.replace(opaque, QStringLiteral("[redacted]"));
    text = text.simplified();
    // Cutting comes after the replacements: a value crossing the limit could otherwise lose the
    // closing quote or the length by which its pattern knows it.
    if (text.size() > max) text = text.left(max) + QStringLiteral("…");
    return text;
}

// The arguments taken by value live in the coroutine while it is suspended. The client is held
// only by reference, so the caller must keep it alive until the task finishes.
QCoro::Task<JsonAnswer> sendJson(NetTimeClient& client, QByteArray method, QUrl url, QByteArray body,
                                 QString accessToken, std::chrono::milliseconds timeout, JsonHeaderSet set,
                                 HttpHeaders extra, std::shared_ptr<HttpCancel> cancel) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = jsonHeaders(accessToken, set, extra);
    request.body = std::move(body);
    request.timeout = timeout;
    request.cancel = std::move(cancel);
    JsonAnswer answer;
    answer.http = co_await client.send(std::move(request));
    if (answer.http.response) answer.json = parseJsonBody(answer.http.response->body);
    co_return answer;
}

// Not a coroutine itself: it moves its arguments into sendJson() and returns that task.
QCoro::Task<JsonAnswer> postJson(NetTimeClient& client, QUrl url, QByteArray body, QString accessToken,
                                 std::chrono::milliseconds timeout, JsonHeaderSet set) {
    return sendJson(client, QByteArrayLiteral("POST"), std::move(url), std::move(body), std::move(accessToken), timeout,
                    set);
}

QCoro::Task<JsonAnswer> getJson(NetTimeClient& client, QUrl url, QString accessToken, std::chrono::milliseconds timeout,
                                HttpHeaders extra) {
    return sendJson(client, QByteArrayLiteral("GET"), std::move(url), {}, std::move(accessToken), timeout,
                    JsonHeaderSet::acceptOnly, std::move(extra));
}

}  // namespace corvane::platform
