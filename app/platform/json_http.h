#pragma once

#include "models/core/json_read.h"
#include "platform/net_time_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::platform {

// How every backend client holds the application's HTTP client: shared, so a client
// object can be handed to several services and outlive none of them.
using HttpClientPtr = std::shared_ptr<NetTimeClient>;

// The answer of one JSON call to the backend: reached or not, the status, and the
// body read leniently (no value when the body is empty or not JSON).
struct JsonAnswer {
    HttpResult http;
    std::optional<models::Json> json;

    // The backend answered with some status.
    bool reached() const { return http.ok(); }
    int status() const { return http.status(); }
    bool success() const { return reached() && status() >= 200 && status() < 300; }
    const QByteArray& body() const;
    // One line for logs: the status and at most `maxBody` characters of the body with
    // anything that looks like a token or a password replaced, or the transport
    // failure's text. Never the request's query or body.
    QString failureText(int maxBody = 200) const;
};

// Which of the two JSON headers a request carries: the backend's endpoints differ, and
// a request goes out with exactly the set its endpoint is known to take.
enum class JsonHeaderSet { acceptAndContentType, acceptOnly, contentTypeOnly };

// "Authorization: Bearer <token>", or nothing for an empty token: every client of the
// backend (the hub's negotiation and socket included) sends the bearer this one way.
HttpHeaders bearerHeader(const QString& accessToken);

// "Accept" and "Content-Type" for JSON (as `set` says), then the bearer when
// `accessToken` is not empty, then `extra` in its order.
HttpHeaders jsonHeaders(const QString& accessToken = {}, JsonHeaderSet set = JsonHeaderSet::acceptAndContentType,
                        const HttpHeaders& extra = {});

// The body read with the models' depth-limited reader; nothing for empty or broken bodies.
std::optional<models::Json> parseJsonBody(const QByteArray& body);

// The serialised form of `message`, the same bytes for the same value.
QByteArray jsonBytes(const models::Json& message);

// Body text safe for a log line: token-like values and password fields redacted, cut to `max`.
QString redactedBody(const QByteArray& body, int max = 200);

// One JSON request with the headers of jsonHeaders(); no bound of our own when `timeout` is zero.
// `cancel`: the sender's own requests (see HttpRequest).
QCoro::Task<JsonAnswer> sendJson(NetTimeClient& client, QByteArray method, QUrl url, QByteArray body,
                                 QString accessToken, std::chrono::milliseconds timeout,
                                 JsonHeaderSet set = JsonHeaderSet::acceptAndContentType, HttpHeaders extra = {},
                                 std::shared_ptr<HttpCancel> cancel = {});
QCoro::Task<JsonAnswer> postJson(NetTimeClient& client, QUrl url, QByteArray body, QString accessToken,
                                 std::chrono::milliseconds timeout,
                                 JsonHeaderSet set = JsonHeaderSet::acceptAndContentType);
// A GET carries no body, so "Accept" only (then the bearer, then `extra`).
QCoro::Task<JsonAnswer> getJson(NetTimeClient& client, QUrl url, QString accessToken, std::chrono::milliseconds timeout,
                                HttpHeaders extra = {});

}  // namespace corvane::platform
