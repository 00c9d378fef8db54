#include "backend/http_server.h"

#include "backend/http_connection.h"

#include <QLocale>

#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <limits>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcBackendHttp, "corvane.backend.http")

namespace corvane::backend {

namespace {

QByteArray httpDate(const QDateTime& when) {
    return QLocale::c().toString(when.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
}

int openSpareDescriptor() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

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
    send(HttpResponse::error(400, HttpConnection::notAppliedReason()));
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
      _ws(new QWebSocketServer(QStringLiteral("corvane-backend"), QWebSocketServer::NonSecureMode, this)),
      _turn(new QTimer(this)) {
    _clock.start();
    // A timer rather than a posted call: the sockets' events are handled between two turns.
    _turn->setSingleShot(true);
    _turn->setInterval(0);
    connect(_turn, &QTimer::timeout, this, &HttpServer::onTurn);
    connect(_tcp, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
    connect(_tcp, &QTcpServer::acceptError, this, &HttpServer::onAcceptError);
    connect(_ws, &QWebSocketServer::newConnection, this, &HttpServer::onNewWebSocket);
    // A client that upgrades but never completes the opening handshake is let go soon.
    _ws->setHandshakeTimeout(std::chrono::milliseconds(10000));
    _spareFd = openSpareDescriptor();
}

HttpServer::~HttpServer() {
    // Connections report their end to the server: they go while it is still whole.
    qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
    if (_spareFd >= 0) ::close(_spareFd);
}

bool HttpServer::listen(const QHostAddress& address, quint16 port, QString* error) {
    // Sockets may take the descriptor limit less an eighth of it, and never the last 64: a full
    // table would leave no descriptor to write the state file, or to take a newcomer off the
    // queue and refuse it.
    struct rlimit limit = {};
    qint64 descriptors = _limits.descriptorLimit;
    if (descriptors <= 0)
        descriptors = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? qint64(limit.rlim_cur)
                          : qint64(1) << 20;
    _socketBudget = static_cast<int>(
        std::clamp<qint64>(descriptors - std::max<qint64>(64, descriptors / 8), 16, std::numeric_limits<int>::max()));
    // Hub links are held for hours and never rest: left the whole budget, they would leave no
    // socket to page or sign in with.
    _hubSocketBudget = std::clamp(static_cast<int>(_socketBudget * std::clamp(_limits.hubSocketShare, 0.0, 1.0)), 1,
                                  std::max(1, _socketBudget - 8));
    if (_tcp->listen(address, port)) return true;
    if (error) *error = _tcp->errorString();
    return false;
}

quint16 HttpServer::port() const { return _tcp->serverPort(); }

void HttpServer::close() { _tcp->close(); }

HttpCaller HttpServer::callerOf(const HttpRequest& head) const {
    if (_callerCheck) return _callerCheck(head);
    return {head.remoteAddress, false};
}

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
            qCInfo(lcBackendHttp) << "refused a connection from" << address << "at the connection limit";
            refuse(socket, QStringLiteral("too many connections"));
            continue;
        }
        // Near the descriptor limit the newest is refused; those held are served. Requests keep a
        // share of their own, whatever the hub holds.
        if (_openSockets >= _socketBudget && _openSockets - _hubSockets >= _socketBudget - _hubSocketBudget) {
            if (_descriptorRefusals++ % 1000 == 0)
                qCWarning(lcBackendHttp) << "near the descriptor limit: refused the newest connection ("
                                         << _descriptorRefusals << "so far)";
            refuse(socket, QStringLiteral("too many connections"));
            continue;
        }
        ++_connectionCount;
        ++_connectionsByAddress[address];
        // Counted until the socket goes, also once the hub took it as a WebSocket.
        ++_openSockets;
        _sockets.insert(socket, false);
        // Told by a child: a WebSocket made from the socket cuts every connection of the socket's
        // own signals when it goes.
        connect(new QObject(socket), &QObject::destroyed, this, [this, socket] { socketClosed(socket); });
        new HttpConnection(socket, this);
    }
}

void HttpServer::socketClosed(QObject* socket) {
    const auto it = _sockets.constFind(socket);
    if (it == _sockets.constEnd()) return;
    if (*it) --_hubSockets;
    --_openSockets;
    _sockets.erase(it);
}

void HttpServer::refuse(QTcpSocket* socket, const QString& why) {
    // Taken and closed at once: left in the queue it would keep the accept loop busy.
    socket->write(serialize(HttpResponse::error(503, why), false, false));
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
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
    // Qt stopped accepting. Out of descriptors, the newest connection is taken off the queue and
    // refused: the queue keeps moving and the connections held are served, instead of no one
    // hearing back until a descriptor frees.
    if (_tcp->serverError() == QAbstractSocket::SocketResourceError && refuseNewest()) {
        QTimer::singleShot(0, _tcp, &QTcpServer::resumeAccepting);
        return;
    }
    qCWarning(lcBackendHttp) << "cannot accept connections:" << _tcp->errorString();
    _tcp->pauseAccepting();
    QTimer::singleShot(200, _tcp, &QTcpServer::resumeAccepting);
}

bool HttpServer::refuseNewest() {
    if (_spareFd < 0) _spareFd = openSpareDescriptor();
    if (_spareFd < 0) return false;
    ::close(_spareFd);
    _spareFd = -1;
    const int fd =
        ::accept4(static_cast<int>(_tcp->socketDescriptor()), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0) {
        const QByteArray refusal =
            serialize(HttpResponse::error(503, QStringLiteral("too many connections")), false, false);
        [[maybe_unused]] const auto sent = ::send(fd, refusal.constData(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        if (_descriptorRefusals++ % 1000 == 0)
            qCWarning(lcBackendHttp) << "out of descriptors: refused the newest connection (" << _descriptorRefusals
                                     << "so far)";
    }
    _spareFd = openSpareDescriptor();
    return fd >= 0;
}

void HttpServer::connectionClosed(const QString& address) {
    --_connectionCount;
    auto it = _connectionsByAddress.find(address);
    if (it != _connectionsByAddress.end() && --*it <= 0) _connectionsByAddress.erase(it);
}

bool HttpServer::grantBody(const QString& caller, qint64 bytes) {
    if (bytes > _limits.maxBufferedBodyBytes - _bufferedBodyBytes) return false;
    qint64& mine = _bodyBytesOf[caller];
    if (bytes > _limits.maxBodyBytesPerCaller - mine) {
        if (mine == 0) _bodyBytesOf.remove(caller);
        return false;
    }
    mine += bytes;
    _bufferedBodyBytes += bytes;
    return true;
}

void HttpServer::releaseBody(const QString& caller, qint64 bytes) {
    if (bytes == 0) return;
    _bufferedBodyBytes -= bytes;
    auto it = _bodyBytesOf.find(caller);
    if (it != _bodyBytesOf.end() && (*it -= bytes) <= 0) _bodyBytesOf.erase(it);
}

qint64 HttpServer::unreadAnswerBytes() const {
    qint64 all = 0;
    for (const qint64 held : _unreadOf) all += held;
    return all;
}

void HttpServer::holdAnswer(const QString& caller, qint64 delta) {
    if (delta == 0) return;
    auto it = _unreadOf.find(caller);
    if (it == _unreadOf.end()) it = _unreadOf.insert(caller, 0);
    *it += delta;
    if (*it <= 0) _unreadOf.erase(it);
    if (delta < 0 && _waitingFor.contains(caller) && hasAnswerRoom(caller) && !_turn->isActive()) _turn->start();
}

bool HttpServer::hasAnswerRoom(const QString& caller) const {
    return _unreadOf.value(caller) < _limits.maxUnreadAnswerBytesPerCaller;
}

int HttpServer::largeRequestsWaiting() const {
    int waiting = 0;
    for (const auto& queue : _waitingFor)
        for (const auto& connection : queue) waiting += connection && connection->isWaitingToBeTakenUp() ? 1 : 0;
    return waiting;
}

bool HttpServer::anyWaitingWithRoom() const {
    for (auto it = _waitingFor.cbegin(); it != _waitingFor.cend(); ++it)
        if (hasAnswerRoom(it.key())) return true;
    return false;
}

void HttpServer::takeUp(HttpConnection* connection, const HttpRequest& request, const QString& caller) {
    if (_largeAnswerCheck && !_largeAnswerCheck(request)) {
        connection->takeUp();
        return;
    }
    // Built now only when it is this turn's first and no caller in turn before it waits with room.
    if (!_largeTakenThisTurn && hasAnswerRoom(caller) && !anyWaitingWithRoom()) {
        takeUpLarge(connection);
        return;
    }
    auto& queue = _waitingFor[caller];
    if (queue.isEmpty()) _turnOrder.append(caller);
    queue.append(connection);
    if (!_turn->isActive() && hasAnswerRoom(caller)) _turn->start();
}

void HttpServer::stopWaiting(HttpConnection* connection, const QString& caller) {
    auto it = _waitingFor.find(caller);
    if (it == _waitingFor.end()) return;
    it->removeAll(connection);
    if (!it->isEmpty()) return;
    _waitingFor.erase(it);
    _turnOrder.removeAll(caller);
}

void HttpServer::takeUpLarge(HttpConnection* connection) {
    _largeTakenThisTurn = true;
    ++_largeTakenUp;
    // The next turn lets another be taken up.
    _turn->start();
    connection->takeUp();
}

void HttpServer::onTurn() {
    _largeTakenThisTurn = false;
    for (qsizetype i = 0; i < _turnOrder.size(); ++i) {
        const QString caller = _turnOrder.at(i);
        auto it = _waitingFor.find(caller);
        if (it != _waitingFor.end())
            it->removeIf([](const QPointer<HttpConnection>& c) { return !c || !c->isWaitingToBeTakenUp(); });
        if (it == _waitingFor.end() || it->isEmpty()) {
            if (it != _waitingFor.end()) _waitingFor.erase(it);
            _turnOrder.removeAt(i--);
            continue;
        }
        if (!hasAnswerRoom(caller)) continue;
        // Its caller goes to the back: the others' requests come before its next one.
        const QPointer<HttpConnection> next = it->takeFirst();
        _turnOrder.removeAt(i);
        if (it->isEmpty())
            _waitingFor.erase(it);
        else
            _turnOrder.append(caller);
        takeUpLarge(next);
        return;
    }
}

void HttpServer::onNewWebSocket() {
    while (QWebSocket* socket = _ws->nextPendingConnection()) {
        // The WebSocket does not own the socket it was made from: that goes after it, or it
        // would stay, and stay counted, for good.
        if (const auto tcp = _handedOver.take({socket->peerAddress().toString(), socket->peerPort()}); tcp)
            connect(socket, &QObject::destroyed, tcp, &QObject::deleteLater);
        emit webSocketAccepted(socket);
    }
}

QByteArray HttpServer::serializeHead(const HttpResponse& response, bool keepAlive) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Date: " + (_date ? httpDate(*_date) : httpDate(QDateTime::currentDateTimeUtc())) + "\r\n";
    if (_age) out += "Age: " + *_age + "\r\n";
    if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto& [key, value] : response.extraHeaders) out += key + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    return out;
}

QByteArray HttpServer::serialize(const HttpResponse& response, bool headRequest, bool keepAlive) const {
    QByteArray out = serializeHead(response, keepAlive);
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
    // Still counted until it goes, now as a hub link.
    if (auto it = _sockets.find(socket); it != _sockets.end() && !*it) {
        *it = true;
        ++_hubSockets;
    }
    socket->setParent(this);
    // Those whose handshake never completed are gone already.
    _handedOver.removeIf([](const auto& it) { return it.value().isNull(); });
    _handedOver.insert({socket->peerAddress().toString(), socket->peerPort()}, socket);
    _ws->handleConnection(socket);
    emit socket->readyRead();
}

}  // namespace corvane::backend
