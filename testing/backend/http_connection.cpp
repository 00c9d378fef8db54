#include "backend/http_connection.h"

#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <limits>

#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

Q_DECLARE_LOGGING_CATEGORY(lcBackendHttp)

namespace corvane::backend {

namespace {

bool isWebSocketUpgrade(const HttpRequest& req) {
    const auto upgrade = req.header("Upgrade");
    return req.method == "GET" && upgrade && upgrade->trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
}

}  // namespace

QString HttpConnection::notAppliedReason() { return QStringLiteral("request half-closed; it was not applied"); }

HttpConnection::HttpConnection(QTcpSocket* socket, HttpServer* server)
    : QObject(server),
      _socket(socket),
      _server(server),
      _address(socket->peerAddress().toString()),
      _timer(new QTimer(this)) {
    socket->setParent(this);
    // Bytes wait in the kernel, not here, while a request is being answered.
    socket->setReadBufferSize(maxHeadBytes * 2);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, sendBufferBytes);
    _timer->setSingleShot(true);
    connect(_timer, &QTimer::timeout, this, &HttpConnection::onTimeout);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::process);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, &HttpConnection::onDisconnected);
    enterHead();
    if (socket->bytesAvailable() > 0) QTimer::singleShot(0, this, &HttpConnection::process);
}

HttpConnection::~HttpConnection() {
    closeAnswerFd();
    releaseBody();
    // Whatever it left unread is let go with it.
    _server->holdAnswer(_unreadCaller, -_unreadHeld);
    _server->stopWaiting(this, _caller.key);
    if (_counted) _server->connectionClosed(_address);
}

bool HttpConnection::isResting() const { return _phase == Phase::head && unsent() == 0; }

qint64 HttpConnection::unsent() const { return (_outBody.size() - _outOffset) + _socket->bytesToWrite(); }

void HttpConnection::evict() {
    // Counted out at once: the newcomer takes its place before this object is gone.
    _counted = false;
    _server->connectionClosed(_address);
    _server->socketClosed(_socket);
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
    if ((_phase == Phase::waiting || _phase == Phase::queued) && _answerFd >= 0) {
        // The client ended its side while its request was answered: the answer still goes, on
        // the copy. It holds no Qt socket any more, so it no longer takes a connection slot. A
        // request still waiting keeps its time-out: the copy is not held for good.
        if (_phase == Phase::waiting) _timer->stop();
        _socketGone = true;
        if (_counted) {
            _counted = false;
            _server->connectionClosed(_address);
        }
        return;
    }
    _timer->stop();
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
    _server->releaseBody(_caller.key, _granted);
    _granted = 0;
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
        case Phase::body:
            switch (BodyPace::verdictAt(_server->limits(), bodyProgress(), _server->monotonicMs())) {
                case BodyPace::Verdict::reading: armBodyTimer(); return;
                case BodyPace::Verdict::late:
                    fail(408, QStringLiteral("request body not received in time"), _expected - _current.body.size());
                    return;
                case BodyPace::Verdict::stalled:
                    fail(408, QStringLiteral("request body made no progress"), _expected - _current.body.size());
                    return;
                case BodyPace::Verdict::tooSlow:
                    fail(408, QStringLiteral("request body too slow"), _expected - _current.body.size());
                    return;
            }
            return;
        case Phase::queued:
            // Its caller read nothing meanwhile: a short refusal, which waits for nobody, and the
            // request was never built.
            _server->stopWaiting(this, _caller.key);
            _phase = Phase::waiting;
            answer(HttpResponse::error(503, QStringLiteral("too many answers left unread; read them and try again")));
            return;
        case Phase::sending:
            // A client that reads nothing of its last answer does not keep it for good.
            abort();
            deleteLater();
            return;
        case Phase::draining: close(); return;
        case Phase::waiting:
        case Phase::closed: return;
    }
}

void HttpConnection::onBytesWritten() {
    feed();
    accountUnread();
    if (_phase == Phase::sending && _outBody.isEmpty()) {
        close();
        return;
    }
    if (_phase == Phase::head && _socket->bytesAvailable() > 0) process();
}

void HttpConnection::feed() {
    // The client takes the answer as fast as it reads; the socket holds a piece at a time.
    while (_outOffset < _outBody.size() && _socket->bytesToWrite() < answerPieceBytes) {
        const qint64 piece = std::min<qint64>(answerPieceBytes, _outBody.size() - _outOffset);
        const qint64 written = _socket->write(_outBody.constData() + _outOffset, piece);
        if (written <= 0) break;
        _outOffset += written;
    }
    if (_outOffset >= _outBody.size()) {
        _outBody = QByteArray();
        _outOffset = 0;
    }
}

void HttpConnection::accountUnread() {
    const qint64 now = _phase == Phase::closed ? 0 : unsent();
    _server->holdAnswer(_unreadCaller, now - _unreadHeld);
    _unreadHeld = now;
}

void HttpConnection::startBody() {
    _granted = 0;
    _bodyStarted = _server->monotonicMs();
    _bodyLastByte = _bodyStarted;
    _phase = Phase::body;
    armBodyTimer();
}

BodyPace::Progress HttpConnection::bodyProgress() const {
    return {_bodyStarted, _bodyLastByte, _current.body.size(), _expected};
}

void HttpConnection::armBodyTimer() {
    const qint64 due = BodyPace::dueMs(_server->limits(), bodyProgress());
    _timer->start(
        static_cast<int>(std::clamp<qint64>(due - _server->monotonicMs(), 0, std::numeric_limits<int>::max())));
}

bool HttpConnection::readBody() {
    const qint64 had = _current.body.size();
    const qint64 take = std::min<qint64>(_expected - had, _socket->bytesAvailable());
    if (take <= 0) return true;
    // Granted as it arrives: an announced length proves nothing.
    if (!_server->grantBody(_caller.key, take)) {
        fail(503, QStringLiteral("too many bodies in flight; try again"), _expected - had);
        return false;
    }
    _granted += take;
    // Grown in steps as the body comes, straight into its room: a read that returns a new array
    // would allocate the rest anew on every chunk.
    if (_current.body.capacity() < had + take)
        _current.body.reserve(std::min<qint64>(_expected, std::max<qint64>(had + take, 2 * _current.body.capacity())));
    _current.body.resize(had + take);
    const qint64 got = _socket->read(_current.body.data() + had, take);
    _current.body.resize(had + std::max<qint64>(got, 0));
    if (got > 0) _bodyLastByte = _server->monotonicMs();
    armBodyTimer();
    return true;
}

void HttpConnection::process() {
    if (_phase == Phase::draining) {
        drain();
        return;
    }
    while (_phase == Phase::head || _phase == Phase::body) {
        if (_phase == Phase::head) {
            // An answer not yet handed over whole holds back the next request (its answer would
            // come between the pieces), and so do answers the client has not read yet.
            if (_socket->bytesAvailable() == 0 || !_outBody.isEmpty() || _socket->bytesToWrite() > maxUnsentBytes)
                return;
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
            _caller = _server->callerOf(_current);
            if (!_caller.proven && _expected > _server->limits().maxUnprovenBodyBytes) {
                fail(413, QStringLiteral("body too large for a request without a valid token"), _expected);
                return;
            }
            startBody();
        }
        if (_phase == Phase::body) {
            if (!readBody()) return;
            if (_current.body.size() < _expected) return;
            if (peerEnded()) {
                // Decided before it is applied: a client that ended its side after sending it
                // could not be told whether it was.
                fail(400, notAppliedReason(), 0);
                return;
            }
            // Waits from here until the server takes it up; at the latest, answerWaitMs.
            _phase = Phase::queued;
            _timer->start(_server->limits().answerWaitMs);
            // Taken from here on: if the client ends its side before the answer (held for the
            // state file's write, say), Qt closes its descriptor and this copy still carries it.
            _answerFd = ::dup(static_cast<int>(_socket->socketDescriptor()));
            emit _server->requestReceived(_current);
            _server->takeUp(this, _current, _caller.key);
        }
    }
}

void HttpConnection::takeUp() {
    if (_phase != Phase::queued) return;
    _timer->stop();
    _phase = Phase::waiting;
    _server->dispatch(_current, HttpReply(this));
}

void HttpConnection::answer(const HttpResponse& response) {
    if (_phase != Phase::waiting) return;
    const bool head = _current.method == "HEAD";
    // A client that ended its side sends nothing more: it gets its answer and the connection ends.
    if (peerEnded()) _closeAfter = true;
    const bool tooLarge = response.body.size() > _server->limits().maxAnswerBytes;
    if (tooLarge)
        qCWarning(lcBackendHttp) << "answer of" << response.body.size() << "bytes to" << _current.path
                                 << "is over the limit; answered 500";
    // Sent as built, once: a request whose answer may be large was taken up only while its
    // caller had room for it.
    const HttpResponse& sent = tooLarge ? HttpResponse::error(500, QStringLiteral("answer too large")) : response;
    const QByteArray headBytes = _server->serializeHead(sent, !_closeAfter);
    _current = HttpRequest();
    releaseBody();
    _answered = true;
    if (_socketGone) {
        sendAfterEnd(head ? headBytes : headBytes + sent.body);
        return;
    }
    closeAnswerFd();
    _socket->write(headBytes);
    // The body's bytes are shared, not copied: the socket takes a piece at a time.
    if (!head) _outBody = sent.body;
    _outOffset = 0;
    _unreadCaller = _caller.key;
    feed();
    accountUnread();
    if (_closeAfter) {
        // Closing stops Qt reading, so an end of the stream read meanwhile cannot discard the answer.
        if (_outBody.isEmpty()) {
            close();
        } else {
            _phase = Phase::sending;
            _timer->start(_server->limits().idleTimeoutMs);
        }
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
    // What was not handed over is not sent: the client took too long to read it.
    _outBody = QByteArray();
    accountUnread();
    _socket->disconnectFromHost();
    // A client that reads nothing would keep the answer unsent, and the connection, for good.
    if (_socket->state() != QAbstractSocket::UnconnectedState)
        QTimer::singleShot(_server->limits().drainTotalMs, _socket, &QTcpSocket::abort);
}

void HttpConnection::abort() {
    _phase = Phase::closed;
    _timer->stop();
    closeAnswerFd();
    _outBody = QByteArray();
    _socket->abort();
    accountUnread();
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
