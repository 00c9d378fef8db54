// A small HTTP/1.1 server over QTcpServer that hands WebSocket upgrades on the same
// port to a QWebSocketServer. Requests on one connection are answered in order; an
// answer may come later (delays) or never (hangs), which is why handlers get a reply
// object instead of returning a response.
#pragma once

#include "backend/http_message.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSocketNotifier;
class QTcpServer;
class QTimer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace corvane::backend {

class HttpConnection;

// What keeps slow, silent or too many clients from starving the others.
struct HttpLimits {
    // From a connection's first byte of a request to the blank line ending its head.
    int headTimeoutMs = 10000;
    // For the whole body once the head was read.
    int bodyTimeoutMs = 30000;
    // A kept-alive connection that starts no request for this long is closed (a new one that
    // starts none within headTimeoutMs).
    int idleTimeoutMs = 60000;
    // Open HTTP connections, in all and from one address. At a cap a connection at rest (idle,
    // or with a request head not yet whole) is closed to make room: of the newcomer's address
    // at its own cap, else of the address holding the most; one that never completed a request
    // first, then the one at rest the longest. Only when none is at rest is a newcomer refused
    // with 503.
    int maxConnections = 512;
    int maxConnectionsPerAddress = 256;
    // Bodies being read by all connections together; a request beyond it gets 503.
    qint64 maxBufferedBodyBytes = 256 * 1024 * 1024;
    // After a refusal the rest of the request is read and dropped, so the client sees the
    // answer instead of a reset: up to this many bytes, until it is quiet for drainQuietMs.
    // A rest of known length is read whole, bounded by drainTotalMs only: closing before it
    // is read would reset the connection and take the answer with it.
    qint64 maxDrainBytes = 64 * 1024 * 1024;
    int drainQuietMs = 500;
    int drainTotalMs = 5000;
    // The largest answer sent; a larger one is answered 500 instead. With the unread answers
    // that stop further requests being read (4 MiB), this bounds what one connection holds.
    qint64 maxAnswerBytes = 8 * 1024 * 1024;
};

// One-shot answer to one request. Copies share the same request; only the first
// send or drop counts, and nothing happens once the client has gone.
class HttpReply {
public:
    HttpReply() = default;
    explicit HttpReply(HttpConnection* connection);
    void send(const HttpResponse& response) const;
    // Closes the connection without an answer.
    void drop() const;
    // Not answered yet and the client still there.
    bool isOpen() const;
    // Asked before a request is applied: a client that half-closed or closed after sending it
    // gets 400 (as far as it can still be reached) and the request is not applied. True then,
    // and when the request was answered or dropped already.
    bool refuseIfClientLeft() const;

private:
    struct State {
        QPointer<HttpConnection> connection;
        bool done = false;
    };
    std::shared_ptr<State> _state;
};

class HttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest&, const HttpReply&)>;
    // Answers a refusal for an upgrade request, or nullopt to accept it.
    using UpgradeCheck = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    void close();

    void setHandler(Handler handler) { _handler = std::move(handler); }
    void setUpgradeCheck(UpgradeCheck check) { _upgradeCheck = std::move(check); }
    void setMaxBodyBytes(qint64 bytes) { _maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return _maxBodyBytes; }
    void setLimits(const HttpLimits& limits) { _limits = limits; }
    const HttpLimits& limits() const { return _limits; }
    // Open HTTP connections (WebSockets once handed over are not counted).
    int connectionCount() const { return _connectionCount; }
    // Overrides of the "Date" and "Age" answer headers; nullopt = the real date / no "Age".
    void setDateHeader(std::optional<QDateTime> date) { _date = std::move(date); }
    void setAgeHeader(std::optional<QByteArray> age) { _age = std::move(age); }

    // Used by connections.
    QByteArray serialize(const HttpResponse& response, bool headRequest, bool keepAlive) const;
    void dispatch(const HttpRequest& request, const HttpReply& reply);
    std::optional<HttpResponse> checkUpgrade(const HttpRequest& request) const;
    void handOver(QTcpSocket* socket);
    // Body bytes all connections may still buffer; false when `bytes` do not fit.
    bool reserveBody(qint64 bytes);
    void releaseBody(qint64 bytes) { _bufferedBodyBytes -= bytes; }
    void connectionClosed(const QString& address);
    qint64 monotonicMs() const { return _clock.elapsed(); }

signals:
    // Every request whose head was read, upgrades included, before it is handled.
    void requestReceived(const corvane::backend::HttpRequest& request);
    // A WebSocket completed its opening handshake; the receiver owns it.
    void webSocketAccepted(QWebSocket* socket);

private:
    void onNewConnection();
    // Closes a connection at rest of that address (any when empty), in the order
    // HttpConnection::restOrder gives; false when none is at rest.
    bool evictResting(const QString& address);
    QString busiestAddress() const;
    void onNewWebSocket();
    void onAcceptError();

    QTcpServer* _tcp;
    QWebSocketServer* _ws;
    Handler _handler;
    UpgradeCheck _upgradeCheck;
    qint64 _maxBodyBytes = 16 * 1024 * 1024;
    HttpLimits _limits;
    QElapsedTimer _clock;
    int _connectionCount = 0;
    QHash<QString, int> _connectionsByAddress;
    qint64 _bufferedBodyBytes = 0;
    std::optional<QDateTime> _date;
    std::optional<QByteArray> _age;
};

// One client connection in HTTP mode.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, HttpServer* server);
    ~HttpConnection() override;
    void answer(const HttpResponse& response);
    void abort();
    bool isClosed() const { return _phase == Phase::closed; }
    // Reading a request head (none yet, or not yet whole) with nothing left to send: it holds
    // a slot without a request the backend could answer, so it may be closed to make room.
    bool isResting() const;
    // Which resting connection goes first: one that never completed a request, then the one
    // at rest the longest.
    std::pair<bool, qint64> restOrder() const { return {_answered, _restingSince}; }
    // Closed to make room for a newcomer.
    void evict();
    const QString& address() const { return _address; }
    // The client half-closed or closed its side: no further byte comes from it.
    bool peerEnded() const;

private:
    enum class Phase { head, body, waiting, draining, closed };
    void process();
    // Answers with the status and closes; `unread` more bytes of the request are dropped
    // first (-1: unknown, until the client is quiet).
    void fail(int status, const QString& reason, qint64 unread = -1);
    void drain();
    void close();
    void onTimeout();
    void enterHead();
    void releaseBody();
    void onDisconnected();
    // The answer of a request taken before the client ended, sent on the copy of the descriptor.
    void sendAfterEnd(QByteArray bytes);
    void writeAfterEnd();
    void endAfterEnd();
    void closeAnswerFd();

    // A head larger than this is refused: no client of ours sends one.
    static constexpr qsizetype maxHeadBytes = 32 * 1024;
    // Answers left unread beyond this stop the reading of further requests.
    static constexpr qint64 maxUnsentBytes = 4 * 1024 * 1024;

    QTcpSocket* _socket;
    HttpServer* _server;
    QString _address;
    Phase _phase = Phase::head;
    HttpRequest _current;
    qint64 _expected = 0;
    qint64 _reserved = 0;
    bool _closeAfter = false;
    bool _headStarted = false;
    bool _answered = false;    // answered a request already: kept alive
    bool _counted = true;      // still counted by the server
    qint64 _restingSince = 0;  // when it last began waiting for a request (monotonic ms)
    qint64 _drainLeft = 0;
    QDeadlineTimer _drainUntil;
    QTimer* _timer;
    // A copy of the socket's descriptor while a request is answered: Qt closes its own when it
    // reads the end of the stream, and the answer of a request already taken must still go.
    int _answerFd = -1;
    bool _socketGone = false;  // Qt closed its side while a request was answered
    QByteArray _afterEnd;
    qsizetype _afterEndSent = 0;
    QSocketNotifier* _afterEndNotifier = nullptr;
};

}  // namespace corvane::backend
