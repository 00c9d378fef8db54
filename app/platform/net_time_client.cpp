/*
 * Sends HTTP requests as coroutines over a Qt access manager and turns each reply into either an
 * answer or a classified failure. The convenience methods build a request and pass it to the one
 * sending path, which refuses early when closed or cancelled, arms the timeout, waits, and then
 * reads the reply. A complete answer also feeds its date to the shared clock. The sending
 * coroutine may outlive the client, so after its wait it uses only what its own frame holds: the
 * clock, the life watch and the counter.
 */
#include "platform/net_time_client.h"
#include "platform/http_in_flight.h"

#include <QCoroTimer>

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <atomic>

namespace corvane::platform {

namespace {

// Atomic, as clients on different threads would add to the same total.
std::atomic<int> requestsInFlightOfAllClients{0};

}  // namespace

int httpRequestsInFlight() { return requestsInFlightOfAllClients.load(); }

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

QString httpFailureKindName(HttpFailureKind kind) {
    switch (kind) {
        case HttpFailureKind::none: return QStringLiteral("None");
        case HttpFailureKind::socket: return QStringLiteral("SocketException");
        case HttpFailureKind::timeout: return QStringLiteral("TimeoutException");
        case HttpFailureKind::aborted: return QStringLiteral("RequestAborted");
        case HttpFailureKind::other: return QStringLiteral("ClientException");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // about a kind added later.
    return QStringLiteral("ClientException");
}

namespace {

// Sorts by whether the connection itself failed. Errors that stem from a status, such as the one
// Qt sets for a 404, fall to the default, and send() relies on that to keep their answers. NoError
// lands there too, so callers test for it first where it matters.
HttpFailureKind failureKindOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::SslHandshakeFailedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError: return HttpFailureKind::socket;
        case QNetworkReply::TimeoutError: return HttpFailureKind::timeout;
        case QNetworkReply::OperationCanceledError: return HttpFailureKind::aborted;
        default: return HttpFailureKind::other;
    }
}

// Qt's error texts may quote the address; the query can hold a token.
QString scrubbedError(const QString& text, const QUrl& url) {
    QString out = text;
    const QString full = url.toString();
    // Both spellings are replaced, the readable one here and the percent-encoded one below, since
    // a text may quote either: "/a?t=1" becomes "/a". The emptiness checks matter because
    // replacing an empty string would insert the address between all characters.
    if (!full.isEmpty()) out.replace(full, url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    const QString encoded = QString::fromUtf8(url.toEncoded());
    if (!encoded.isEmpty()) out.replace(encoded, url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    return out;
}

}  // namespace

NetTimeClient::NetTimeClient(std::shared_ptr<NetTime> netTime, QNetworkAccessManager* inner)
    : _netTime(netTime ? std::move(netTime) : std::make_shared<NetTime>()) {
    // Only a manager made here is owned. One passed in may be deleted first; the guarded pointer
    // then turns null and send() refuses.
    if (!inner) {
        _owned = std::make_unique<QNetworkAccessManager>();
        inner = _owned.get();
    }
    _inner = inner;
}

NetTimeClient::~NetTimeClient() {
    // Ended before the aborts, so a request resumed from here on finds the client gone. If the
    // manager is owned, its replies are deleted with it, and a waiting send() wakes to a null
    // reply.
    _life.end();
    close();
}

void NetTimeClient::close() {
    if (_closed) return;
    // Set before the aborts, so a send() made in reaction to one of them is already refused.
    _closed = true;
    // Replies are children of the manager; abort the ones still running.
    if (_inner) {
        // Found by parentage: this takes in the running replies of the whole manager, whoever sent
        // them.
        const auto replies = _inner->findChildren<QNetworkReply*>();
        for (QNetworkReply* reply : replies) {
            if (reply->isRunning()) reply->abort();
        }
    }
}

QCoro::Task<HttpResult> NetTimeClient::send(HttpRequest request) {
    HttpResult result;
    if (_closed || !_inner) {
        result.failure = HttpFailureKind::aborted;
        result.error = QStringLiteral("client closed");
        co_return result;
    }
    if (request.cancel && request.cancel->cancelled()) {
        result.failure = HttpFailureKind::aborted;
        result.error = QStringLiteral("request cancelled");
        co_return result;
    }

    QNetworkRequest qreq(request.url);
    for (const auto& [name, value] : request.headers) qreq.setRawHeader(name, value);
    // Redirects are not followed: a 302 comes back as an answer with its own status and headers.
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    const std::shared_ptr<NetTime> netTime = _netTime;  // the clock outlives this client if need be
    const platform::LifeWatch life = _life.watch();
    // Counted until this frame goes, which is after the caller resumed with the answer.
    struct InFlight {
        std::shared_ptr<int> count;
        explicit InFlight(std::shared_ptr<int> c) : count(std::move(c)) {
            ++*count;
            ++requestsInFlightOfAllClients;
        }
        ~InFlight() {
            --*count;
            --requestsInFlightOfAllClients;
        }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;
    };
    const InFlight inFlight(_inFlight);
    // Taken from the same clock as the arrival time below, so their difference is a true round
    // trip even with a replaced clock.
    const auto sent = netTime->clockNow();

    // Only a GET without a body takes the plain call; the rest, HEAD included, goes out with its
    // method as given.
    QPointer<QNetworkReply> reply = request.body.isEmpty() && request.method == "GET"
                                        ? _inner->get(qreq)
                                        : _inner->sendCustomRequest(qreq, request.method, request.body);
    if (request.cancel) request.cancel->track(reply);

    // The timer lives on the heap: aborting finishes the reply at once, which resumes
    // this coroutine from inside the timer's own signal.
    auto timedOut = std::make_shared<bool>(false);
    // A child of the reply, so it can vanish during the wait; the guarded pointer shows that
    // before the stop below.
    QPointer<QTimer> timer;
    if (request.timeout.count() > 0) {
        timer = new QTimer(reply);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [timedOut, reply] {
            *timedOut = true;
            // The flag is set first because the abort surfaces as a cancelled operation, which
            // alone would read as aborted, not as a timeout.
            if (reply) QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        timer->start(request.timeout);
    }

    // A reply that has already finished emits nothing more, so waiting for it would hang.
    if (reply && !reply->isFinished()) {
        // Woken through a timer of this frame, not a queued call to the reply: a client
        // closed and destroyed mid-request deletes its replies, and a wake-up addressed
        // to a deleted reply would never come, leaving the caller waiting for good.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(std::chrono::hours(24));  // a timer that is not running counts as fired
        // A zero restart fires from the event loop, not inside the reply's signal. Capturing the
        // timer by reference holds because it is also the connections' context: they end with it.
        const auto wakeNow = [&wake] { wake.start(0); };
        QObject::connect(reply, &QNetworkReply::finished, &wake, wakeNow);
        QObject::connect(reply, &QObject::destroyed, &wake, wakeNow);
        co_await qCoro(&wake).waitForTimeout();
    }
    // The reply lives on until its deferred deletion; a stopped timer cannot fire at it meanwhile.
    if (timer) timer->stop();

    // The manager was destroyed during the wait and took the reply along.
    if (!reply) {
        result.failure = HttpFailureKind::aborted;
        result.error = QStringLiteral("request cancelled");
        co_return result;
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply.data(),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status arrives with the headers: a connection lost or aborted after them
    // leaves a cut-off body, which is no answer. Errors the status itself causes
    // (404, 500, ...) are of another kind and keep the answer.
    const HttpFailureKind lost =
        reply->error() == QNetworkReply::NoError ? HttpFailureKind::none : failureKindOf(reply->error());
    // A 404 maps to "other", so its status and body are kept. A connection dropped in the middle
    // of a 200's body maps to "socket", so the valid status does not save it.
    const bool cutOff =
        lost == HttpFailureKind::socket || lost == HttpFailureKind::timeout || lost == HttpFailureKind::aborted;
    if (!*timedOut && statusAttr.isValid() && !cutOff) {
        HttpResponse response;
        response.status = statusAttr.toInt();
        for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);
        response.body = reply->readAll();
        // The arrival time is read after the whole body, so a long download counts as round trip;
        // past kMaxRoundTrip the clock ignores the date.
        netTime->observe(response.header("age"), response.header("date"), netTime->clockNow(), sent);
        result.response = std::move(response);
        co_return result;
    }

    if (*timedOut) {
        result.failure = HttpFailureKind::timeout;
        result.error = QStringLiteral("no answer within %1 ms").arg(request.timeout.count());
    } else {
        // A reply with neither a status nor an error ends up as "other".
        result.failure = failureKindOf(reply->error());
        result.error = scrubbedError(reply->errorString(), request.url);
    }
    // A client destroyed during the wait outranks the timeout or socket kind found above. Asked
    // through the frame's own watch, as the members may be gone.
    if (!life.alive()) result.failure = HttpFailureKind::aborted;
    co_return result;
}

QCoro::Task<HttpResult> NetTimeClient::get(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout) {
    // Without a cancel handle, only the timeout or the client's close can end this early.
    HttpRequest request{"GET", std::move(url), std::move(headers), {}, timeout, nullptr};
    HttpResult result = co_await send(std::move(request));
    co_return result;
}

QCoro::Task<HttpResult> NetTimeClient::post(QUrl url, HttpHeaders headers, QByteArray body,
                                            std::chrono::milliseconds timeout) {
    // An empty body is still sent as a POST, since the plain call is kept for GET.
    HttpRequest request{"POST", std::move(url), std::move(headers), std::move(body), timeout, nullptr};
    HttpResult result = co_await send(std::move(request));
    co_return result;
}

QCoro::Task<HttpResult> NetTimeClient::head(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout) {
    HttpRequest request{"HEAD", std::move(url), std::move(headers), {}, timeout, nullptr};
    HttpResult result = co_await send(std::move(request));
    co_return result;
}

}  // namespace corvane::platform
