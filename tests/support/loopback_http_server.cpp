/*
 * Accepts loopback connections, gathers each one's bytes until a whole request is there, records
 * it and does what the handler's response says. Parse state lives on the socket, in its "buffer"
 * and "done" properties, so connections can arrive interleaved. An answer is written at once,
 * after a delay, or when releaseHung is called, and closes the connection. It all runs on the
 * event loop, so a test has to spin it, as waitForRequests does.
 */
#include "support/loopback_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace corvane::testing {

// The first match wins, whatever its case; nullopt tells a missing header from an empty one.
std::optional<QByteArray> LoopbackHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return std::nullopt;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::json(int status, const QByteArray& body) {
    Response r;
    r.status = status;
    r.body = body;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::hung() {
    Response r;
    r.hang = true;
    return r;
}

LoopbackHttpServer::Response& LoopbackHttpServer::Response::withHeader(const QByteArray& name,
                                                                       const QByteArray& value) {
    headers.append(qMakePair(name, value));
    return *this;
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent) {
    _handler = [](const Request&) { return Response::json(404, "{}"); };
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
    // Port 0 lets the system pick a free one, which port() reads back, so it means something only
    // after this call.
    _server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() { _server.close(); }

quint16 LoopbackHttpServer::port() const { return _server.serverPort(); }

QUrl LoopbackHttpServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port())); }

int LoopbackHttpServer::count(const QByteArray& path) const {
    int n = 0;
    for (const auto& r : _requests) n += r.path == path ? 1 : 0;
    return n;
}

void LoopbackHttpServer::onConnection() {
    // One newConnection signal can stand for several waiting sockets, so the queue is emptied.
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { tryParse(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackHttpServer::tryParse(QTcpSocket* socket) {
    // readyRead may bring any fragment of a request, so the bytes pile up on the socket and
    // parsing starts over each time.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    if (socket->property("done").toBool()) return;
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) return;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    // value() yields an empty array where a part is missing, so a malformed request line gives
    // empty fields instead of an index out of range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    request.path =
        request.target.left(request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
    qsizetype length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0) continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append(qMakePair(name, value));
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
    }
    // With the head ending at 60 and a Content-Length of 10, 74 bytes are needed: 4 are the blank
    // line's. Without that header the length is 0 and the head alone is enough.
    if (buffer.size() < headEnd + 4 + length) return;
    request.body = buffer.mid(headEnd + 4, length);
    // Set before the handler runs, so more bytes arriving while a handler spins the event loop
    // can't record the request twice.
    socket->setProperty("done", true);
    _requests.append(request);
    const Response response = _handler(request);
    if (response.hang) {
        _hung.append(socket);
        return;
    }
    if (response.drop) {
        socket->abort();
        return;
    }
    if (response.delayMs > 0) {
        // The client may hang up during the delay, which deletes the socket; the guard is null
        // then.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(response.delayMs, this, [this, guard, response] {
            if (guard) answer(guard, response);
        });
        return;
    }
    answer(socket, response);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Response& response) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
    // Added after the handler's own headers, so a handler that sets a length sends it twice.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += response.body;
    socket->write(out);
    // Closes only after the pending bytes are written; the disconnected signal then deletes the
    // socket.
    socket->disconnectFromHost();
}

void LoopbackHttpServer::releaseHung(const Response& response) {
    // The list is emptied before answering, so a second call can't answer the same socket again.
    const auto hung = _hung;
    _hung.clear();
    for (const auto& socket : hung) {
        if (socket) answer(socket, response);
    }
}

}  // namespace corvane::testing

namespace corvane::testing {

bool LoopbackHttpServer::waitForRequests(int n, int timeoutMs) {
    return waitUntil([this, n] { return _requests.size() >= n; }, std::chrono::milliseconds(timeoutMs));
}

}  // namespace corvane::testing
