// A small HTTP/1.1 server over QTcpServer that hands WebSocket upgrades on the same
// port to a QWebSocketServer. Requests on one connection are answered in order; an
// answer may come later (delays) or never (hangs), which is why handlers get a reply
// object instead of returning a response.
#pragma once

#include "backend/http_message.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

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
    // For the whole body once the head was read: this, plus the time its declared length takes
    // at minBodyBytesPerSecond, at most maxBodyTimeoutMs (see BodyPace).
    int bodyTimeoutMs = 30000;
    int maxBodyTimeoutMs = 5 * 60 * 1000;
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
    // Body bytes held at once, granted as they arrive (never from the length a head announces):
    // by all connections together, and by one caller (a login, or an address when the head
    // carries no valid token). A body that does not fit is answered 503.
    qint64 maxBufferedBodyBytes = 256 * 1024 * 1024;
    qint64 maxBodyBytesPerCaller = 32 * 1024 * 1024;
    // A request whose head carries no valid token has proven nothing: its body is at most this
    // (sign-ins and token requests are far smaller), else 413.
    qint64 maxUnprovenBodyBytes = 64 * 1024;
    // After its first bodyGraceMs a body must keep arriving at this rate, or it is answered 408:
    // a client sending a byte now and then holds neither a connection nor a budget for long.
    // A slow office uplink (100 kbit/s is 12 KiB/s) keeps up with it. Nor may nothing come for
    // bodyStallMs, whatever came before.
    qint64 minBodyBytesPerSecond = 8 * 1024;
    int bodyGraceMs = 2000;
    int bodyStallMs = 15000;
    // After a refusal the rest of the request is read and dropped, so the client sees the
    // answer instead of a reset: up to this many bytes, until it is quiet for drainQuietMs.
    // A rest of known length is read whole, bounded by drainTotalMs only: closing before it
    // is read would reset the connection and take the answer with it.
    qint64 maxDrainBytes = 64 * 1024 * 1024;
    int drainQuietMs = 500;
    int drainTotalMs = 5000;
    // The largest answer sent; a larger one is answered 500 instead.
    qint64 maxAnswerBytes = 8 * 1024 * 1024;
    // Answers a caller has left unread. An answer is handed to the socket a piece at a time as
    // the client reads (an answer several connections get is held once). A request whose answer
    // may be large is taken up only while its caller holds less than this, one such request a
    // turn of the event loop, the callers in turn; it waits unbuilt meanwhile (503 after
    // answerWaitMs), so slow readers hold a bounded amount and cost no work, and what they
    // hold is let go when they close. Small answers (a page, an acknowledgement, a sign-in)
    // never wait.
    qint64 maxUnreadAnswerBytesPerCaller = 16 * 1024 * 1024;
    int answerWaitMs = 10000;
    // The descriptors the process may open; 0: its own limit. Sockets may take it less an
    // eighth (never the last 64), hub links at most hubSocketShare of that, so requests and
    // sign-ins keep the rest however many hub links are held.
    qint64 descriptorLimit = 0;
    double hubSocketShare = 0.75;
};

// Who sent a request, for the budgets above: the login of a valid token, else the address.
struct HttpCaller {
    QString key;
    bool proven = false;  // the head carried a valid token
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
    // Who a request head comes from.
    using CallerCheck = std::function<HttpCaller(const HttpRequest&)>;
    // Whether the answer of a request read whole may be large (or costly to build).
    using LargeAnswerCheck = std::function<bool(const HttpRequest&)>;

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    void close();

    void setHandler(Handler handler) { _handler = std::move(handler); }
    void setUpgradeCheck(UpgradeCheck check) { _upgradeCheck = std::move(check); }
    void setCallerCheck(CallerCheck check) { _callerCheck = std::move(check); }
    // Unset: every answer may be large.
    void setLargeAnswerCheck(LargeAnswerCheck check) { _largeAnswerCheck = std::move(check); }
    void setMaxBodyBytes(qint64 bytes) { _maxBodyBytes = bytes; }
    qint64 maxBodyBytes() const { return _maxBodyBytes; }
    void setLimits(const HttpLimits& limits) { _limits = limits; }
    const HttpLimits& limits() const { return _limits; }
    // Open HTTP connections (WebSockets once handed over are not counted).
    int connectionCount() const { return _connectionCount; }
    // Body bytes held now, and answer bytes left unread now, by all callers.
    qint64 bufferedBodyBytes() const { return _bufferedBodyBytes; }
    qint64 unreadAnswerBytes() const;
    // Sockets held (HTTP connections and the hub's WebSockets), and how many the process's
    // descriptor limit leaves room for: the rest is kept free for the state file and the like.
    int openSockets() const { return _openSockets; }
    int socketBudget() const { return _socketBudget; }
    // Of those, the hub's WebSockets; and how many of the budget they may take.
    int hubSockets() const { return _hubSockets; }
    int hubSocketBudget() const { return _hubSocketBudget; }
    // Connections refused because the process was out of descriptors (or near it).
    int descriptorRefusals() const { return _descriptorRefusals; }
    // Requests whose answer may be large: taken up (built) so far, and waiting now.
    int largeRequestsTakenUp() const { return _largeTakenUp; }
    int largeRequestsWaiting() const;
    // Overrides of the "Date" and "Age" answer headers; nullopt = the real date / no "Age".
    void setDateHeader(std::optional<QDateTime> date) { _date = std::move(date); }
    void setAgeHeader(std::optional<QByteArray> age) { _age = std::move(age); }

    // Used by connections.
    QByteArray serialize(const HttpResponse& response, bool headRequest, bool keepAlive) const;
    // The head alone, for an answer whose body is sent after it.
    QByteArray serializeHead(const HttpResponse& response, bool keepAlive) const;
    void dispatch(const HttpRequest& request, const HttpReply& reply);
    std::optional<HttpResponse> checkUpgrade(const HttpRequest& request) const;
    HttpCaller callerOf(const HttpRequest& head) const;
    void handOver(QTcpSocket* socket);
    // Grants body bytes as they arrive; false when they do not fit the budgets.
    bool grantBody(const QString& caller, qint64 bytes);
    void releaseBody(const QString& caller, qint64 bytes);
    // Changes what a caller leaves unread by `delta`; room made lets its waiting requests be taken up.
    void holdAnswer(const QString& caller, qint64 delta);
    bool hasAnswerRoom(const QString& caller) const;
    // Takes up a request read whole: at once, or, when its answer may be large, in its caller's
    // turn once the caller has room (see HttpLimits::maxUnreadAnswerBytesPerCaller).
    void takeUp(HttpConnection* connection, const HttpRequest& request, const QString& caller);
    // The connection's request no longer waits (answered 503, or gone).
    void stopWaiting(HttpConnection* connection, const QString& caller);
    void connectionClosed(const QString& address);
    // The socket was closed to make room: no longer counted against the descriptor budget.
    void socketClosed(QObject* socket);
    qint64 monotonicMs() const { return _clock.elapsed(); }

signals:
    // Every request whose head was read, upgrades included, before it is handled.
    void requestReceived(const corvane::backend::HttpRequest& request);
    // A WebSocket completed its opening handshake; the receiver owns it.
    void webSocketAccepted(QWebSocket* socket);

private:
    void onNewConnection();
    // Answers a connection 503 and closes it.
    void refuse(QTcpSocket* socket, const QString& why);
    // Closes a connection at rest of that address (any when empty), in the order
    // HttpConnection::restOrder gives; false when none is at rest.
    bool evictResting(const QString& address);
    QString busiestAddress() const;
    void onNewWebSocket();
    void onAcceptError();
    // Out of descriptors: takes the newest connection off the queue with the spare descriptor,
    // answers it 503 and closes it, so the queue moves and every other connection is served.
    bool refuseNewest();
    // One turn of the event loop: the next caller in turn with room and a request waiting
    // has that request taken up.
    void onTurn();
    void takeUpLarge(HttpConnection* connection);
    // A request of a caller with room waits, or the caller's own would go out of turn.
    bool anyWaitingWithRoom() const;

    QTcpServer* _tcp;
    QWebSocketServer* _ws;
    Handler _handler;
    UpgradeCheck _upgradeCheck;
    CallerCheck _callerCheck;
    LargeAnswerCheck _largeAnswerCheck;
    qint64 _maxBodyBytes = 16 * 1024 * 1024;
    HttpLimits _limits;
    QElapsedTimer _clock;
    int _connectionCount = 0;
    QHash<QString, int> _connectionsByAddress;
    qint64 _bufferedBodyBytes = 0;
    QHash<QString, qint64> _bodyBytesOf;                          // by caller
    QHash<QString, qint64> _unreadOf;                             // by caller
    QHash<QString, QList<QPointer<HttpConnection>>> _waitingFor;  // by caller, oldest first
    QStringList _turnOrder;  // the callers in _waitingFor, whose turn is next first
    QTimer* _turn;
    bool _largeTakenThisTurn = false;
    int _largeTakenUp = 0;
    // Kept open to be closed when the process runs out of descriptors (see refuseNewest).
    int _spareFd = -1;
    QHash<QObject*, bool> _sockets;  // counted against the budget; true: handed to the hub
    // Sockets handed to the WebSocket server, by peer address and port, until their WebSocket comes.
    QHash<std::pair<QString, quint16>, QPointer<QTcpSocket>> _handedOver;
    int _openSockets = 0;
    int _socketBudget = 0;  // set by listen()
    int _hubSockets = 0;
    int _hubSocketBudget = 0;
    int _descriptorRefusals = 0;
    std::optional<QDateTime> _date;
    std::optional<QByteArray> _age;
};

}  // namespace corvane::backend
