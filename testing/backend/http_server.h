// A small HTTP/1.1 server over QTcpServer that hands WebSocket upgrades on the same
// port to a QWebSocketServer. Requests on one connection are answered in order; an
// answer may come later (delays) or never (hangs), which is why handlers get a reply
// object instead of returning a response.
#pragma once

#include "backend/http_message.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

namespace corvane::backend {

class HttpConnection;

// One-shot answer to one request. Copies share the same request; only the first
// send or drop counts, and nothing happens once the client has gone.
class HttpReply {
public:
    HttpReply() = default;
    explicit HttpReply(HttpConnection* connection);
    void send(const HttpResponse& response) const;
    // Closes the connection without an answer.
    void drop() const;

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
    // Overrides of the "Date" and "Age" answer headers; nullopt = the real date / no "Age".
    void setDateHeader(std::optional<QDateTime> date) { _date = std::move(date); }
    void setAgeHeader(std::optional<QByteArray> age) { _age = std::move(age); }

    // Used by connections.
    QByteArray serialize(const HttpResponse& response, bool headRequest, bool keepAlive) const;
    void dispatch(const HttpRequest& request, const HttpReply& reply);
    std::optional<HttpResponse> checkUpgrade(const HttpRequest& request) const;
    void handOver(QTcpSocket* socket);

signals:
    // Every request whose head was read, upgrades included, before it is handled.
    void requestReceived(const corvane::backend::HttpRequest& request);
    // A WebSocket completed its opening handshake; the receiver owns it.
    void webSocketAccepted(QWebSocket* socket);

private:
    void onNewConnection();
    void onNewWebSocket();

    QTcpServer* _tcp;
    QWebSocketServer* _ws;
    Handler _handler;
    UpgradeCheck _upgradeCheck;
    qint64 _maxBodyBytes = 16 * 1024 * 1024;
    std::optional<QDateTime> _date;
    std::optional<QByteArray> _age;
};

// One client connection in HTTP mode.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    HttpConnection(QTcpSocket* socket, HttpServer* server);
    void answer(const HttpResponse& response);
    void abort();

private:
    enum class Phase { head, body, waiting, closed };
    void process();
    void fail(int status, const QString& reason);

    // A head larger than this is refused: no client of ours sends one.
    static constexpr qsizetype maxHeadBytes = 32 * 1024;

    QTcpSocket* _socket;
    HttpServer* _server;
    Phase _phase = Phase::head;
    HttpRequest _current;
    qint64 _expected = 0;
    bool _closeAfter = false;
};

}  // namespace corvane::backend
