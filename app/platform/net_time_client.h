#pragma once

#include "platform/http_cancel.h"
#include "platform/life_token.h"
#include "platform/net_time.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace corvane::platform {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;  // sent in this order
    QByteArray body;
    // Bound of the whole request; zero means no bound of our own.
    std::chrono::milliseconds timeout{0};
    // The sender's own requests on a shared client; null: ended only by the client's close.
    std::shared_ptr<HttpCancel> cancel;
};

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    // First header with the name, compared without regard to case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

// Why a request did not produce an answer.
enum class HttpFailureKind {
    none,
    socket,   // no connection: refused, host not found, reset, TLS
    timeout,  // the bound ran out
    aborted,  // the client was closed or the request was cancelled
    other,
};

// Name of the failure's kind, for diagnostic lines ("SocketException", ...).
QString httpFailureKindName(HttpFailureKind kind);

// Either an answer (any status) or a failure. An answer of status 404 is an answer.
struct HttpResult {
    std::optional<HttpResponse> response;
    HttpFailureKind failure = HttpFailureKind::none;
    QString error;  // the failure's text; never holds the request's query or body

    bool ok() const { return response.has_value(); }
    int status() const { return response ? response->status : 0; }
};

// The HTTP client of the application. Every request goes out unchanged through the
// inner access manager and its answer comes back unchanged; on the way back the
// answer's "date" and "age" headers correct the network clock. One client may serve
// several users: only its owner closes it, a user ends its own requests through the
// request's `cancel`.
class NetTimeClient {
public:
    // Owns a new plain access manager when `inner` is null.
    explicit NetTimeClient(std::shared_ptr<NetTime> netTime, QNetworkAccessManager* inner = nullptr);
    ~NetTimeClient();

    NetTimeClient(const NetTimeClient&) = delete;
    NetTimeClient& operator=(const NetTimeClient&) = delete;

    QCoro::Task<HttpResult> send(HttpRequest request);
    QCoro::Task<HttpResult> get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout);
    QCoro::Task<HttpResult> post(QUrl url, HttpHeaders headers, QByteArray body, std::chrono::milliseconds timeout);
    QCoro::Task<HttpResult> head(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout);

    // Aborts requests under way and refuses new ones; for the client's owner alone.
    void close();
    bool isClosed() const { return _closed; }
    // No request under way: every caller has taken its answer (or failure).
    bool isIdle() const { return *_inFlight == 0; }

    NetTime& netTime() const { return *_netTime; }
    const std::shared_ptr<NetTime>& sharedNetTime() const { return _netTime; }

private:
    std::shared_ptr<NetTime> _netTime;
    std::unique_ptr<QNetworkAccessManager> _owned;
    QPointer<QNetworkAccessManager> _inner;
    bool _closed = false;
    // Lets a request that outlives this client notice it after its wait.
    platform::LifeToken _life;
    // Requests whose callers have not moved on yet; shared so a request outliving the client still counts down.
    std::shared_ptr<int> _inFlight = std::make_shared<int>(0);
};

}  // namespace corvane::platform
