#pragma once

#include "support/wait_until.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

namespace corvane::testing {

// A tiny HTTP/1.1 server on 127.0.0.1 with an ephemeral port, answering each
// request from a test-supplied handler. One request per connection.
class LoopbackHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray target;  // path and query as sent
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;  // in arrival order
        QByteArray body;

        std::optional<QByteArray> header(const QByteArray& name) const;
    };

    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;    // answer later
        bool hang = false;  // never answer
        bool drop = false;  // close without an answer

        static Response json(int status, const QByteArray& body);
        // Never answers (until releaseHung).
        static Response hung();
        Response& withHeader(const QByteArray& name, const QByteArray& value);
    };

    using Handler = std::function<Response(const Request&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    void setHandler(Handler handler) { _handler = std::move(handler); }
    QUrl baseUrl() const;  // "http://127.0.0.1:<port>"
    quint16 port() const;
    const QList<Request>& requests() const { return _requests; }
    int count(const QByteArray& path) const;
    void clearRequests() { _requests.clear(); }
    // Answers every hung request now with the given response.
    void releaseHung(const Response& response);
    // Spins the event loop until `n` requests have arrived in all; false on time-out.
    bool waitForRequests(int n, int timeoutMs = kSpyWaitMs);

private:
    void onConnection();
    void tryParse(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);

    QTcpServer _server;
    Handler _handler;
    QList<Request> _requests;
    QList<QPointer<QTcpSocket>> _hung;
};

}  // namespace corvane::testing
