#include "backend/http_server.h"

#include <QLocale>

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

Q_LOGGING_CATEGORY(lcBackendHttp, "corvane.backend.http")

namespace corvane::backend {

namespace {

bool isWebSocketUpgrade(const HttpRequest& req) {
    const auto upgrade = req.header("Upgrade");
    return req.method == "GET" && upgrade && upgrade->trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

QByteArray httpDate(const QDateTime& when) {
    return QLocale::c().toString(when.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
}

const QString kNotApplied = QStringLiteral("request half-closed; it was not applied");

}  // namespace

HttpReply::HttpReply(HttpConnection* connection) : _state(std::make_shared<State>()) {
    _state->connection = connection;
}

void HttpReply::send(const HttpResponse& response) const {
    if (!_state || _state->done) return;
    _state->done = true;
    if (_state->connection) _state->connection->answer(response);
}

bool HttpReply::isOpen() const {
    return _state && !_state->done && _state->connection && !_state->connection->isClosed();
}

bool HttpReply::refuseIfClientLeft() const {
    if (!_state || _state->done) return true;
    if (_state->connection && !_state->connection->peerEnded()) return false;
    send(HttpResponse::error(400, kNotApplied));
    return true;
}

void HttpReply::drop() const {
    if (!_state || _state->done) return;
    _state->done = true;
    if (_state->connection) _state->connection->abort();
}

HttpServer::HttpServer(QObject* parent)
    : QObject(parent),
      _tcp(new QTcpServer(this)),
      _ws(new QWebSocketServer(QStringLiteral("corvane-backend"), QWebSocketServer::NonSecureMode, this)) {
    _clock.start();
    connect(_tcp, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
    connect(_tcp, &QTcpServer::acceptError, this, &HttpServer::onAcceptError);
    connect(_ws, &QWebSocketServer::newConnection, this, &HttpServer::onNewWebSocket);
    // A client that upgrades but never completes the opening handshake is let go soon.
    _ws->setHandshakeTimeout(std::chrono::milliseconds(10000));
}

HttpServer::~HttpServer() {
    // Connections report their end to the server: they go while it is still whole.
    qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    if (_tcp->listen(address, port)) return true;
    if (error) *error = _tcp->errorString();
    return false;
}

quint16 HttpServer::port() const { return _tcp->serverPort(); }

void HttpServer::close() { _tcp->close(); }

void HttpServer::onNewConnection() {
    while (QTcpSocket* socket = _tcp->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        // At a cap a connection at rest makes room (of this address at its own cap, else of the
        // address holding the most), so connections held open without a whole request, silent
        // or dripping a head, cannot keep anyone else out, and those that never completed a
        // request go before kept-alive ones; only when every one is busy is the newcomer refused.
        if (_connectionsByAddress.value(address) >= _limits.maxConnectionsPerAddress) evictResting(address);
        if (_connectionCount >= _limits.maxConnections) evictResting(busiestAddress());
        if (_connectionCount >= _limits.maxConnections) evictResting(QString());
        if (_connectionCount >= _limits.maxConnections ||
            _connectionsByAddress.value(address) >= _limits.maxConnectionsPerAddress) {
            // Taken and closed at once: left in the queue it would keep the accept loop busy.
            qCInfo(lcBackendHttp) << "refused a connection from" << address << "at the connection limit";
            socket->write(serialize(HttpResponse::error(503, QStringLiteral("too many connections")), false, false));
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromHost();
            continue;
        }
        ++_connectionCount;
        ++_connectionsByAddress[address];
        new HttpConnection(socket, this);
    }
}

QString HttpServer::busiestAddress() const {
    QString most;
    int held = 0;
    for (auto it = _connectionsByAddress.cbegin(); it != _connectionsByAddress.cend(); ++it)
        if (it.value() > held) {
            most = it.key();
            held = it.value();
        }
    return most;
}

bool HttpServer::evictResting(const QString& address) {
    HttpConnection* first = nullptr;
    for (HttpConnection* c : findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly)) {
        if (!c->isResting() || (!address.isEmpty() && c->address() != address)) continue;
        if (!first || c->restOrder() < first->restOrder()) first = c;
    }
    if (!first) return false;
    qCInfo(lcBackendHttp) << "closed a resting connection of" << first->address() << "to make room";
    first->evict();
    return true;
}

void HttpServer::onAcceptError() {
    // Out of descriptors: accepting again at once would only spin. Try again a little later.
    qCWarning(lcBackendHttp) << "cannot accept connections:" << _tcp->errorString();
    _tcp->pauseAccepting();
    QTimer::singleShot(200, _tcp, &QTcpServer::resumeAccepting);
}

void HttpServer::connectionClosed(const QString& address) {
    --_connectionCount;
    auto it = _connectionsByAddress.find(address);
    if (it != _connectionsByAddress.end() && --*it <= 0) _connectionsByAddress.erase(it);
}

bool HttpServer::reserveBody(qint64 bytes) {
    if (bytes > _limits.maxBufferedBodyBytes - _bufferedBodyBytes) return false;
    _bufferedBodyBytes += bytes;
    return true;
}

void HttpServer::onNewWebSocket() {
    while (QWebSocket* socket = _ws->nextPendingConnection()) emit webSocketAccepted(socket);
}

QByteArray HttpServer::serialize(const HttpResponse& response, bool headRequest, bool keepAlive) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Date: " + (_date ? httpDate(*_date) : httpDate(QDateTime::currentDateTimeUtc())) + "\r\n";
    if (_age) out += "Age: " + *_age + "\r\n";
    if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [key, value] : response.extraHeaders) out += key + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    if (!headRequest) out += response.body;
    return out;
}

void HttpServer::dispatch(const HttpRequest& request, const HttpReply& reply) {
    if (_handler)
        _handler(request, reply);
    else
        reply.send(HttpResponse::error(404, QStringLiteral("no handler")));
}

std::optional<HttpResponse> HttpServer::checkUpgrade(const HttpRequest& request) const {
    if (!_upgradeCheck) return HttpResponse::error(404, QStringLiteral("no WebSocket here"));
    return _upgradeCheck(request);
}

void HttpServer::handOver(QTcpSocket* socket) {
    // The request is still unread in the socket's buffer; the WebSocket server reads the handshake from there.
    socket->disconnect();
    socket->setParent(this);
    _ws->handleConnection(socket);
    emit socket->readyRead();
}

HttpConnection::HttpConnection(QTcpSocket* socket, HttpServer* server)
    : QObject(server),
      _socket(socket),
      _server(server),
      _address(socket->peerAddress().toString()),
      _timer(new QTimer(this)) {
    socket->setParent(this);
    // Bytes wait in the kernel, not here, while a request is being answered.
    socket->setReadBufferSize(maxHeadBytes * 2);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (_phase == Phase::head && _socket->bytesAvailable() > 0) process();
    });
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    enterHead();
    if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &HttpConnection::process);
}

HttpConnection::~HttpConnection() {
    closeAnswerFd();
    releaseBody();
    if (_counted) _server->connectionClosed(_address);
}

bool HttpConnection::isResting() const { return _phase == Phase::head && _socket->bytesToWrite() == 0; }

void HttpConnection::evict() {
    // Counted out at once: the newcomer takes its place before this object is gone.
    _counted = false;
    _server->connectionClosed(_address);
    abort();
    deleteLater();
}

void HttpConnection::enterHead() {
    _phase = Phase::head;
    _headStarted = false;
    _restingSince = _server->monotonicMs();
    // A new connection must start its first request soon; a kept-alive one may rest longer.
    _timer->start(_answered ? _server->limits().idleTimeoutMs : _server->limits().headTimeoutMs);
}

bool HttpConnection::peerEnded() const {
    // Asked of the kernel: Qt learns of the end only when it reads it, on a later turn.
    if (_socketGone || _socket->state() != QAbstractSocket::ConnectedState) return true;
    char byte = 0;
    const auto got = ::recv(static_cast<int>(_socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void HttpConnection::onDisconnected() {
    _timer->stop();
    if (_phase == Phase::waiting && _answerFd >= 0) {
        // The client ended its side while its request was answered: the answer still goes, on
        // the copy. It holds no Qt socket any more, so it no longer takes a connection slot.
        _socketGone = true;
        if (_counted) {
            _counted = false;
            _server->connectionClosed(_address);
        }
        return;
    }
    _phase = Phase::closed;
    closeAnswerFd();
    deleteLater();
}

void HttpConnection::sendAfterEnd(QByteArray bytes) {
    _phase = Phase::closed;
    _afterEnd = std::move(bytes);
    _afterEndSent = 0;
    _afterEndNotifier = new QSocketNotifier(_answerFd, QSocketNotifier::Write, this);
    connect(_afterEndNotifier, &QSocketNotifier::activated, this, &HttpConnection::writeAfterEnd);
    // A client that reads nothing would keep it for good.
    QTimer::singleShot(_server->limits().drainTotalMs, this, &HttpConnection::endAfterEnd);
    writeAfterEnd();
}

void HttpConnection::writeAfterEnd() {
    while (_answerFd >= 0 && _afterEndSent < _afterEnd.size()) {
        const auto sent = ::send(_answerFd, _afterEnd.constData() + _afterEndSent,
                                 static_cast<size_t>(_afterEnd.size() - _afterEndSent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            _afterEndSent += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // on the notifier's next turn
        break;                                                              // the client is gone altogether
    }
    endAfterEnd();
}

void HttpConnection::endAfterEnd() {
    // Everything it sent was read, so the last close of the socket ends it gracefully.
    closeAnswerFd();
    deleteLater();
}

void HttpConnection::closeAnswerFd() {
    delete _afterEndNotifier;
    _afterEndNotifier = nullptr;
    if (_answerFd >= 0) ::close(_answerFd);
    _answerFd = -1;
}

void HttpConnection::releaseBody() {
    _server->releaseBody(_reserved);
    _reserved = 0;
}

void HttpConnection::onTimeout() {
    switch (_phase) {
        case Phase::head:
            if (!_headStarted) {
                close();
                return;
            }
            fail(408, QStringLiteral("request head not received in time"));
            return;
        case Phase::body: fail(408, QStringLiteral("request body not received in time")); return;
        case Phase::draining: close(); return;
        case Phase::waiting:
        case Phase::closed: return;
    }
}

void HttpConnection::process() {
    if (_phase == Phase::draining) {
        drain();
        return;
    }
    while (_phase == Phase::head || _phase == Phase::body) {
        if (_phase == Phase::head) {
            // Answers the client has not read yet hold back its next request.
            if (_socket->bytesAvailable() == 0 || _socket->bytesToWrite() > maxUnsentBytes) return;
            if (!_headStarted) {
                // The head's clock starts with its first byte, not when the connection went idle.
                _headStarted = true;
                _timer->start(_server->limits().headTimeoutMs);
            }
            const QByteArray seen = _socket->peek(std::min<qint64>(_socket->bytesAvailable(), maxHeadBytes + 4));
            const qsizetype end = seen.indexOf("\r\n\r\n");
            if (end < 0) {
                if (seen.size() > maxHeadBytes) fail(431, QStringLiteral("request head too large"));
                return;
            }
            auto parsed = parseRequestHead(seen.left(end + 2));
            if (!parsed) {
                fail(400, QStringLiteral("malformed request"));
                return;
            }
            parsed->receivedAt = QDateTime::currentDateTimeUtc();
            parsed->remoteAddress = _address;
            if (isWebSocketUpgrade(*parsed)) {
                emit _server->requestReceived(*parsed);
                if (auto refusal = _server->checkUpgrade(*parsed)) {
                    _socket->read(end + 4);
                    _closeAfter = true;
                    _phase = Phase::waiting;
                    answer(*refusal);
                    return;
                }
                QTcpSocket* socket = _socket;
                _phase = Phase::closed;
                _timer->stop();
                socket->disconnect(this);
                socket->setReadBufferSize(0);
                _server->handOver(socket);
                deleteLater();
                return;
            }
            _socket->read(end + 4);
            _current = *parsed;
            const auto connection = _current.header("Connection");
            _closeAfter = connection && connection->trimmed().compare("close", Qt::CaseInsensitive) == 0;
            // Two lengths would let one body be read as two requests by one reader and one by another.
            const QList<QByteArray> lengths = _current.headerValues("Content-Length");
            if (std::any_of(lengths.begin(), lengths.end(),
                            [&lengths](const QByteArray& l) { return l.trimmed() != lengths.first().trimmed(); })) {
                fail(400, QStringLiteral("differing Content-Length headers"));
                return;
            }
            if (_current.header("Transfer-Encoding")) {
                fail(411, QStringLiteral("chunked bodies are not accepted; send Content-Length"));
                return;
            }
            _expected = 0;
            if (const auto length = _current.header("Content-Length")) {
                bool ok = false;
                _expected = length->trimmed().toLongLong(&ok);
                if (!ok || _expected < 0) {
                    fail(400, QStringLiteral("bad Content-Length"));
                    return;
                }
            }
            if (_expected > _server->maxBodyBytes()) {
                fail(413, QStringLiteral("body too large"), _expected);
                return;
            }
            if (!_server->reserveBody(_expected)) {
                fail(503, QStringLiteral("too many bodies in flight; try again"), _expected);
                return;
            }
            _reserved = _expected;
            _current.body.reserve(_expected);
            _phase = Phase::body;
            _timer->start(_server->limits().bodyTimeoutMs);
        }
        if (_phase == Phase::body) {
            // Straight into the body's reserved room: a read that returns a new array would allocate
            // the whole rest anew on every chunk.
            const qint64 had = _current.body.size();
            const qint64 take = _expected - had;
            if (take > 0) {
                _current.body.resize(had + take);
                const qint64 got = _socket->read(_current.body.data() + had, take);
                _current.body.resize(had + std::max<qint64>(got, 0));
            }
            if (_current.body.size() < _expected) return;
            if (peerEnded()) {
                // Decided before it is applied: a client that ended its side after sending it
                // could not be told whether it was.
                fail(400, kNotApplied, 0);
                return;
            }
            _phase = Phase::waiting;
            _timer->stop();
            // Taken from here on: if the client ends its side before the answer (held for the
            // state file's write, say), Qt closes its descriptor and this copy still carries it.
            _answerFd = ::dup(static_cast<int>(_socket->socketDescriptor()));
            emit _server->requestReceived(_current);
            _server->dispatch(_current, HttpReply(this));
        }
    }
}

void HttpConnection::answer(const HttpResponse& response) {
    if (_phase != Phase::waiting) return;
    const bool head = _current.method == "HEAD";
    // A client that ended its side sends nothing more: it gets its answer and the connection ends.
    if (peerEnded()) _closeAfter = true;
    QByteArray bytes;
    if (response.body.size() > _server->limits().maxAnswerBytes) {
        qCWarning(lcBackendHttp) << "answer of" << response.body.size() << "bytes to" << _current.path
                                 << "is over the limit; answered 500";
        bytes = _server->serialize(HttpResponse::error(500, QStringLiteral("answer too large")), head, !_closeAfter);
    } else {
        bytes = _server->serialize(response, head, !_closeAfter);
    }
    _current = HttpRequest();
    releaseBody();
    _answered = true;
    if (_socketGone) {
        sendAfterEnd(std::move(bytes));
        return;
    }
    closeAnswerFd();
    _socket->write(bytes);
    if (_closeAfter) {
        // Closing stops Qt reading, so an end of the stream read meanwhile cannot discard the answer.
        close();
        return;
    }
    // Into the kernel at once: Qt drops what it holds unsent when it reads the end of the stream.
    _socket->flush();
    if (_phase == Phase::closed) return;
    enterHead();
    if (_socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &HttpConnection::process);
}

void HttpConnection::close() {
    _phase = Phase::closed;
    _timer->stop();
    _socket->disconnectFromHost();
    // A client that reads nothing would keep the answer unsent, and the connection, for good.
    if (_socket->state() != QAbstractSocket::UnconnectedState)
        QTimer::singleShot(_server->limits().drainTotalMs, _socket, &QTcpSocket::abort);
}

void HttpConnection::abort() {
    _phase = Phase::closed;
    _timer->stop();
    closeAnswerFd();
    _socket->abort();
    if (_socketGone) deleteLater();
}

void HttpConnection::fail(int status, const QString& reason, qint64 unread) {
    qCInfo(lcBackendHttp) << "refused a request:" << status << reason;
    _closeAfter = true;
    _phase = Phase::waiting;
    const bool head = _current.method == "HEAD";
    _socket->write(_server->serialize(HttpResponse::error(status, reason), head, false));
    _current = HttpRequest();
    releaseBody();
    // Closing with unread bytes would reset the connection, and the client would lose the
    // answer: what is left of the request is read and dropped first. A rest of known length
    // is read whole, bounded by time only; an unknown one up to maxDrainBytes.
    _drainLeft = unread < 0 ? _server->limits().maxDrainBytes : unread;
    _phase = Phase::draining;
    _drainUntil = QDeadlineTimer(_server->limits().drainTotalMs);
    drain();
}

void HttpConnection::drain() {
    while (_phase == Phase::draining && _socket->bytesAvailable() > 0 && _drainLeft > 0)
        _drainLeft -= _socket->skip(std::min<qint64>(_drainLeft, _socket->bytesAvailable()));
    if (_phase != Phase::draining) return;
    if (_drainLeft <= 0) {
        close();
        return;
    }
    // Quiet for a moment, or dripping past the total bound: the rest is not waited for.
    _timer->start(std::clamp<qint64>(_drainUntil.remainingTime(), 0, _server->limits().drainQuietMs));
}

}  // namespace corvane::backend
