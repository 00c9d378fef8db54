/*
 * Keeps one hub session over a WebSocket: negotiate by HTTP, open the socket, exchange the
 * handshake, then dispatch records until the connection ends. start() and the retry timer both
 * enter at _beginAttempt, whose outcome arrives in _attemptSucceeded or _attemptFailed; a live
 * connection ends in _connectionLost, _closedByServer or stop(). _attemptId marks the current
 * attempt, so late continuations compare their own number and give up. Callers of start() and
 * invoke() wait on a shared Flight that _land releases on a later turn. Listeners and handlers may
 * call back in, so several steps check the state again afterwards.
 */
#include "platform/hub/hub_connection.h"

#include "platform/connect_failure.h"
#include "platform/exception_text.h"
#include "platform/hub/hub_negotiation.h"
#include "platform/hub/hub_protocol.h"
#include "platform/json_http.h"
#include "platform/platform_log.h"
#include "platform/unawaited_task.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QWebSocket>

namespace corvane::platform {

using models::Json;

namespace {

// Counts milliseconds from this call, not the time of day. Copies of the returned clock share one
// timer and so the same starting point.
HubConnection::Clock defaultClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

}  // namespace

// The reader takes its limit from the member _options, because the parameter has been moved from;
// _options must therefore be declared before _reader.
HubConnection::HubConnection(Options options, std::shared_ptr<NetTimeClient> http, QObject* parent)
    : QObject(parent), _options(std::move(options)), _http(std::move(http)), _reader(_options.maxMessageBytes) {
    if (!_options.clock) _options.clock = defaultClock();
    _handshakeTimer.setSingleShot(true);
    _retryTimer.setSingleShot(true);
    connect(&_handshakeTimer, &QTimer::timeout, this, [this] {
        _attemptFailed(std::make_exception_ptr(NetworkFailureException(
            HttpFailureKind::timeout,
            "the hub handshake timed out after " + std::to_string(_options.handshakeTimeout.count()) + " ms")));
    });
    connect(&_livenessTimer, &QTimer::timeout, this, &HubConnection::_onLivenessTick);
    connect(&_retryTimer, &QTimer::timeout, this, [this] {
        if (_state == State::reconnecting) _beginAttempt();
    });
}

// The attempt number and the life go first, so a negotiate still under way touches nothing here
// when it resumes. Waiting callers are failed rather than dropped: the timer in _land has no
// context object, so they resume even after this object is gone.
HubConnection::~HubConnection() {
    ++_attemptId;
    _life.end();
    _teardownSocket(false);
    _failPending(QStringLiteral("the hub connection was destroyed"));
    _finishStart(std::make_exception_ptr(HubProtocolException("the hub connection was destroyed while starting")));
}

void HubConnection::on(const QString& target, Handler handler) { _handlers.insert(target, std::move(handler)); }

// The first connect is tried once: its failure goes to the caller and no retry is scheduled. After
// the wait only the local flight is used, since the connection may be destroyed before the caller
// resumes.
QCoro::Task<void> HubConnection::start() {
    if (_state != State::disconnected) throw HubProtocolException("the hub connection is already started");
    auto flight = std::make_shared<Flight>();
    _startFlight = flight;
    _mode = Mode::initial;
    _lastError.clear();
    _setState(State::connecting);
    _beginAttempt();
    co_await flight->callers.wait();
    if (flight->error) std::rethrow_exception(flight->error);
}

// The new attempt number voids a negotiate under way. closed is emitted only when the state was
// connected or reconnecting; a stop during connecting is reported by the failing start() instead.
void HubConnection::stop() {
    const State before = _state;
    ++_attemptId;
    _retryTimer.stop();
    _teardownSocket(true);
    _failPending(QStringLiteral("the hub connection was stopped"));
    _finishStart(std::make_exception_ptr(HubProtocolException("the hub connection was stopped while starting")));
    _setState(State::disconnected);
    if (before == State::connected || before == State::reconnecting) {
        qCInfo(lcHub) << "hub connection stopped";
        emit closed(QString());
    }
}

// True means the record went to the socket, not that the server received it. Nothing is queued for
// a later connection.
bool HubConnection::send(const QString& target, const Json& arguments) {
    if (_state != State::connected) return false;
    _sendRecord(hub_records::invocation(target, arguments));
    return true;
}

// Sets no time limit of its own: the flight lands on the completion record with its id, or with an
// error when the connection is lost, closed, stopped or destroyed.
QCoro::Task<Json> HubConnection::invoke(QString target, Json arguments) {
    if (_state != State::connected) throw HubProtocolException("the hub connection is not connected");
    const QString id = QString::number(++_nextInvocationId);
    auto flight = std::make_shared<Flight>();
    _pending.insert(id, flight);
    _sendRecord(hub_records::invocation(target, arguments, id));
    co_await flight->callers.wait();
    if (flight->error) std::rethrow_exception(flight->error);
    // Copied first: co_return of a non-local moves it out of its owner.
    Json result = flight->result;
    co_return result;
}

// Each call takes a new number, which makes an older negotiate or posted failure stop at its
// comparison.
void HubConnection::_beginAttempt() {
    const int attempt = ++_attemptId;
    ++_attempts;
    // Every attempt asks for the token anew: a session outlives its first token.
    QString token;
    try {
        if (_options.accessTokenFactory) token = _options.accessTokenFactory();
    } catch (const std::exception& e) {
        const std::string why = std::string("the access token could not be had: ") + e.what();
        // Reported on a later turn, like every other failed attempt.
        QTimer::singleShot(0, this, [this, attempt, why] {
            if (attempt == _attemptId) _attemptFailed(std::make_exception_ptr(HubProtocolException(why)));
        });
        return;
    }
    _attemptToken = token;
    qCInfo(lcHub).noquote() << "negotiating with" << loggableHubAddress(_options.url);
    platform::startUnawaited(_negotiateAndOpen(attempt, _options.url, token),
                             QStringLiteral("hub connection: _negotiateAndOpen"));
}

// Follows redirects until an answer or a failure. The loop allows the first request plus
// kMaxNegotiateRedirects more: with a limit of 2 it sends at most 3, and a redirect in the third
// becomes a failure. url and token are this attempt's own copies, so the next attempt starts from
// the configured address again.
QCoro::Task<void> HubConnection::_negotiateAndOpen(int attempt, QUrl url, QString token) {
    const platform::LifeWatch life = _life.watch();
    // Held locally so the client outlasts the wait even if this object goes.
    std::shared_ptr<NetTimeClient> http = _http;
    std::exception_ptr failure;
    std::optional<HubNegotiateAnswer> answer;
    for (int hop = 0; hop <= kMaxNegotiateRedirects && !answer && !failure; ++hop) {
        HttpRequest request;
        request.method = "POST";
        request.url = hubNegotiateUrl(url, token);
        request.headers = bearerHeader(token);
        request.timeout = _options.negotiateTimeout;
        HttpResult result = co_await http->send(request);
        // The life is tested first: once the object is gone, _attemptId must not be read.
        if (!life.alive() || attempt != _attemptId) co_return;
        if (!result.ok()) {
            failure = std::make_exception_ptr(NetworkFailureException(
                result.failure, ("hub negotiate failed: " + _redacted(result.error)).toStdString()));
        } else if (result.status() != 200) {
            failure = std::make_exception_ptr(
                HttpStatusException(result.status(), "hub negotiate answered HTTP " + std::to_string(result.status())));
        } else {
            HubNegotiateAnswer parsed = HubNegotiateAnswer::parse(result.response->body);
            if (!parsed.ok()) {
                failure = std::make_exception_ptr(HubProtocolException(_redacted(parsed.error).toStdString()));
            } else if (parsed.redirectUrl) {
                url = *parsed.redirectUrl;
                // A redirect without a token keeps the current one. _attemptToken follows, so
                // _redacted hides the token in use.
                if (parsed.redirectToken) token = *parsed.redirectToken;
                _attemptToken = token;
            } else {
                answer = parsed;
            }
        }
    }
    if (!answer && !failure)
        failure = std::make_exception_ptr(HubProtocolException("hub negotiate redirected too often"));
    if (failure) {
        _attemptFailed(failure);
        co_return;
    }
    _openSocket(url, token, answer->connectionId, answer->connectionToken);
}

void HubConnection::_openSocket(const QUrl& hub, const QString& token, const QString& connectionId,
                                const QString& connectionToken) {
    // Also stops the handshake timer and resets the reader and the handshake flag, so it has to
    // run before the timer is started below.
    _teardownSocket(false);
    _connectionId = connectionId;
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // One message may carry a few records; each record is bounded by the frame reader.
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(_options.maxMessageBytes) * 4);
    _socket = socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket == _socket) _onSocketConnected();
    });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        if (socket == _socket) _onBytes(text.toUtf8());
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this, [this, socket](const QByteArray& bytes) {
        if (socket == _socket) _onBytes(bytes);
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == _socket) _onSocketGone();
    });
    QNetworkRequest request(hubWebSocketUrl(hub, connectionToken, token));
    for (const auto& [name, value] : bearerHeader(token)) request.setRawHeader(name, value);
    // One bound covers the connection, the upgrade and the hub's handshake answer; only that
    // answer or a teardown stops it.
    _handshakeTimer.start(_options.handshakeTimeout);
    socket->open(request);
}

void HubConnection::_onSocketConnected() {
    if (!_socket) return;
    _sendRecord(hub_records::handshakeRequest());
}

// Bytes of any kind count as a sign of life. One feed may yield several records, for example the
// handshake answer and a first invocation, which are handled in order.
void HubConnection::_onBytes(const QByteArray& bytes) {
    QPointer<QWebSocket> socket = _socket;
    _lastReceived = _options.clock();
    const auto read = _reader.feed(bytes);
    const int attempt = _attemptId;
    for (const QByteArray& record : read.records) {
        _handleRecord(record);
        // A handler may have stopped or lost the connection.
        if (attempt != _attemptId || _socket != socket) return;
    }
    if (read.overflow) {
        const QString why = QStringLiteral("a hub message exceeded %1 bytes").arg(_options.maxMessageBytes);
        if (_handshaken)
            _connectionLost(why);
        else
            _attemptFailed(std::make_exception_ptr(HubProtocolException(why.toStdString())));
    }
}

void HubConnection::_handleRecord(const QByteArray& record) {
    if (!_handshaken) {
        const auto answer = HubHandshakeAnswer::parse(record);
        if (!answer.ok) {
            _attemptFailed(std::make_exception_ptr(
                HubProtocolException(("the hub refused the handshake: " + _redacted(answer.error)).toStdString())));
            return;
        }
        // Set before listeners hear of the connection, so a stop() from one of them still sends a
        // close record.
        _handshaken = true;
        _handshakeTimer.stop();
        _attemptSucceeded();
        return;
    }
    const auto message = HubMessage::parse(record);
    if (!message) {
        qCWarning(lcHub) << "unreadable hub record skipped," << record.size() << "bytes";
        return;
    }
    switch (static_cast<HubMessageType>(message->type)) {
        case HubMessageType::invocation:
            _dispatchInvocation(message->target, message->invocationId, message->arguments);
            return;
        case HubMessageType::completion: {
            // Taking the flight out means that a second completion with the same id, or one with
            // an unknown id, is ignored.
            const auto flight = _pending.take(message->invocationId);
            if (!flight) return;
            if (message->hasError)
                flight->error = std::make_exception_ptr(HubProtocolException(message->error.toStdString()));
            else
                flight->result = message->result.value_or(Json());
            _land(flight);
            return;
        }
        case HubMessageType::ping: return;
        case HubMessageType::close: {
            const QString error =
                message->hasError ? QStringLiteral("Server returned an error on close: ") + message->error : QString();
            qCInfo(lcHub) << "server closed the connection, allowReconnect" << message->allowReconnect;
            // Reconnecting needs the server's leave or reconnectAfterServerClose, and closeIsFinal
            // overrides both. With allowReconnect false, reconnectAfterServerClose true and
            // closeIsFinal unset, _connectionLost runs, which still closes when there is no retry
            // policy.
            const bool final = _options.closeIsFinal && _options.closeIsFinal(message->error);
            if ((message->allowReconnect || _options.reconnectAfterServerClose) && !final)
                _connectionLost(error.isEmpty() ? QStringLiteral("the server closed the connection") : error);
            else
                _closedByServer(error);
            return;
        }
        default: return;  // streams are not used by this client
    }
}

void HubConnection::_dispatchInvocation(const QString& target, const QString& invocationId, const Json& arguments) {
    const auto handler = _handlers.find(target);
    if (handler == _handlers.end()) {
        qCInfo(lcHub).noquote() << "no handler for hub method" << target;
    } else {
        try {
            // A copy is called, so a handler may replace its own entry through on() without
            // destroying the function that is running.
            const Handler h = handler.value();
            h(arguments);
        } catch (const std::exception& e) {
            qCWarning(lcHub).noquote() << "hub method" << target << "failed:" << e.what();
        } catch (...) {
            qCWarning(lcHub).noquote() << "hub method" << target << "failed";
        }
    }
    // The server waits for a result we never give; tell it so instead of leaving it hanging.
    if (!invocationId.isEmpty() && _state == State::connected)
        _sendRecord(hub_records::completionError(invocationId, QStringLiteral("Client didn't provide a result.")));
}

// Both liveness stamps start afresh, so silence from before this connection does not count against
// it. The mode decides who is told: the caller of start(), or listeners of reconnected.
void HubConnection::_attemptSucceeded() {
    _retries = 0;
    _lastError.clear();
    _lastSent = _lastReceived = _options.clock();
    _livenessTimer.start(_options.livenessTick);
    _setState(State::connected);
    qCInfo(lcHub).noquote() << "hub connected to" << loggableHubAddress(_options.url);
    if (_mode == Mode::initial)
        _finishStart(nullptr);
    else
        emit reconnected(_connectionId);
}

// The state decides where a failure goes: connecting ends in disconnected and a failed start(),
// reconnecting schedules the next try unless the refusal is final, and in other states only the
// teardown and the log line happen.
void HubConnection::_attemptFailed(std::exception_ptr error) {
    _teardownSocket(false);
    const QString why = platform::exceptionText(error);
    qCInfo(lcHub).noquote() << "hub connect attempt failed:" << _redacted(why);
    if (_state == State::connecting) {
        _setState(State::disconnected);
        _finishStart(error);
        return;
    }
    if (_state != State::reconnecting) return;
    if (_options.refusalIsFinal) {
        // Rethrown to recover the type: only an HttpStatusException, which the negotiate step
        // makes, can end the retries here; other failures go on to the next try.
        try {
            std::rethrow_exception(error);
        } catch (const HttpStatusException& refused) {
            if (_options.refusalIsFinal(refused.status())) {
                qCInfo(lcHub) << "reconnecting stops: the hub refused with HTTP" << refused.status();
                _setState(State::disconnected);
                emit closed(why);
                return;
            }
        } catch (...) {
        }
    }
    ++_retries;
    _lastError = why;
    _scheduleRetry();
}

// Acts only when connected, so a second report of the same loss does nothing. Without a retry
// policy the loss is final; with one, a new episode starts with zero retries and its own start
// time.
void HubConnection::_connectionLost(const QString& error) {
    if (_state != State::connected) return;
    _teardownSocket(false);
    _failPending(QStringLiteral("the hub connection was lost"));
    qCInfo(lcHub).noquote() << "hub connection lost:" << _redacted(error);
    if (!_options.retryPolicy) {
        _setState(State::disconnected);
        emit closed(error);
        return;
    }
    _mode = Mode::reconnect;
    _retries = 0;
    _lastError = error;
    _episodeStart = _options.clock();
    _setState(State::reconnecting);
    const int attempt = _attemptId;
    emit reconnecting(error);
    // A listener of reconnecting may have called stop() or start(); the old episode must then
    // schedule nothing.
    if (_state == State::reconnecting && attempt == _attemptId) _scheduleRetry();
}

void HubConnection::_closedByServer(const QString& error) {
    _teardownSocket(false);
    _failPending(QStringLiteral("the server closed the hub connection"));
    _setState(State::disconnected);
    emit closed(error);
}

// Needs a retry policy, which _connectionLost ensures before the state becomes reconnecting. A
// loss at clock 5000 whose second attempt fails at 12000 gives previousRetryCount 2 and elapsed
// 7000. When the policy returns no delay, the episode ends.
void HubConnection::_scheduleRetry() {
    HubRetryContext context;
    context.previousRetryCount = _retries;
    context.elapsed = std::chrono::milliseconds(_options.clock() - _episodeStart);
    context.retryReason = _lastError;
    const auto wait = _options.retryPolicy->nextRetryDelay(context);
    if (!wait) {
        qCInfo(lcHub) << "the retry policy gave up";
        _setState(State::disconnected);
        emit closed(_lastError);
        return;
    }
    qCInfo(lcHub) << "reconnect attempt" << (_retries + 1) << "in" << wait->count() << "ms";
    _retryTimer.start(*wait);
}

// A timeout is noticed only on a tick, so somewhat late. With a serverTimeout of 30000 ms and the
// last bytes at 1000, ticks before 31000 pass and the next one reports the loss. Any sent record
// postpones the ping.
void HubConnection::_onLivenessTick() {
    if (_state != State::connected) return;
    const qint64 now = _options.clock();
    if (now - _lastReceived >= _options.serverTimeout.count()) {
        _connectionLost(QStringLiteral("Server timeout elapsed without receiving a message from the server."));
        return;
    }
    if (now - _lastSent >= _options.keepAliveInterval.count()) _sendRecord(hub_records::ping());
}

void HubConnection::_sendRecord(const QByteArray& record) {
    if (!_socket) return;
    QByteArray framed = record;
    framed.append(HubFrameReader::kRecordSeparator);
    _socket->sendTextMessage(QString::fromUtf8(framed));
    _lastSent = _options.clock();
}

void HubConnection::_onSocketGone() {
    if (!_socket) return;
    QString why = _socket->errorString();
    // UnknownSocketError is also what a socket without an error reports, so the close code is used
    // instead: code 1000 with the reason bye reads "WebSocket closed (code 1000: bye)".
    if (_socket->error() == QAbstractSocket::UnknownSocketError || why.isEmpty())
        why = QStringLiteral("WebSocket closed (code %1%2)")
                  .arg(static_cast<int>(_socket->closeCode()))
                  .arg(_socket->closeReason().isEmpty() ? QString() : QStringLiteral(": ") + _socket->closeReason());
    if (_handshaken)
        _connectionLost(why);
    else
        _attemptFailed(
            std::make_exception_ptr(NetworkFailureException(HttpFailureKind::socket, _redacted(why).toStdString())));
}

// _socket is cleared and its signals are cut before closing, so our own close does not come back
// as a loss. _handshaken is reset last because sending the close record depends on it.
void HubConnection::_teardownSocket(bool sendClose) {
    _handshakeTimer.stop();
    _livenessTimer.stop();
    if (_socket) {
        QWebSocket* socket = _socket;
        _socket = nullptr;
        socket->disconnect(this);
        if (sendClose && _handshaken && socket->state() == QAbstractSocket::ConnectedState) {
            QByteArray framed = hub_records::close();
            framed.append(HubFrameReader::kRecordSeparator);
            socket->sendTextMessage(QString::fromUtf8(framed));
        }
        // A socket still opening has no close handshake to make.
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close();
        else
            socket->abort();
        // Deferred because this can run inside one of the socket's own signals.
        socket->deleteLater();
    }
    _reader.reset();
    _handshaken = false;
}

void HubConnection::_failPending(const QString& why) {
    const auto pending = std::exchange(_pending, {});
    for (const auto& flight : pending) {
        flight->error = std::make_exception_ptr(HubProtocolException(why.toStdString()));
        _land(flight);
    }
}

void HubConnection::_setState(State state) {
    if (_state == state) return;
    _state = state;
    emit stateChanged(state);
}

// Takes the flight out, so of several calls only the first ends start(); later ones find nothing
// to finish.
void HubConnection::_finishStart(std::exception_ptr error) {
    auto flight = std::exchange(_startFlight, nullptr);
    if (!flight) return;
    flight->error = error;
    _land(flight);
}

void HubConnection::_land(const std::shared_ptr<Flight>& flight) {
    if (flight->done) return;
    flight->done = true;
    // Resumed on a later turn, never inside our own signal handling or destructor. The lambda
    // keeps the flight alive while its caller runs on.
    QTimer::singleShot(0, [flight] { flight->callers.release(); });
}

// Query values are hidden up to the next ampersand, whitespace or quote, so in id=abc&x=1 only abc
// is replaced. The token is then replaced wherever it stands, except below 8 characters, where a
// short or empty one would match ordinary text.
QString HubConnection::_redacted(QString text) const {
    static const QRegularExpression kSecretQuery(QStringLiteral("(access_token|identity|id)=[^&\\s\"]*"));
    text.replace(kSecretQuery, QStringLiteral("\\1=<redacted>"));
    if (_attemptToken.size() >= 8) text.replace(_attemptToken, QStringLiteral("<token>"));
    return text;
}

}  // namespace corvane::platform
