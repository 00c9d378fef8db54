/*
 * Lets a test run a LocalBackend inside its own process and talk to it as a client would.
 * TestOffice::seed() supplies the data, startBackend() loads it and opens a port, and Http,
 * SlowReader and HubClient connect to that port over the network. A HubClient first negotiates
 * through Http and then opens its WebSocket; from there onText() fills the lists that the wait
 * functions search. The memory readings come from /proc and cover the whole process, so backend
 * and test clients are measured together.
 */
#include "backend/backend_test_support.h"
#include "support/address_sanitizer.h"
#include "support/wait_until.h"

#include <QFile>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::backend::testing {

namespace {

Json channel(const char* id, const char* name, int type, const char* layout) {
    return Json{{"ChannelId", id},
                {"Name", name},
                {"Type", type},
                {"LayoutId", layout},
                {"Active", true},
                {"signalSoundReceived", 2},
                {"emergencySound", 1},
                {"signalExpirationInMinutes", 3},
                {"readOnlySignals", false}};
}

}  // namespace

// The two offices share one login, `both`: an admin in Office A, but listed with status "removed"
// in Office B. One person can so be tried against an account that has them and one that no longer
// does. All logins get the same password.
Json TestOffice::seed() {
    Json logins = Json::array();
    for (const char* email : {ownerA, memberA, ownerB, both, otherMemberA})
        logins.push_back(Json{{"email", email}, {"name", std::string("Name of ") + email}, {"password", password}});
    Json a = Json{
        {"accountUid", accountA},
        {"name", "Office A"},
        {"members",
         Json::array({Json{{"email", ownerA}, {"role", "owner"}}, Json{{"email", memberA}, {"role", "member"}},
                      Json{{"email", both}, {"role", "admin"}}, Json{{"email", otherMemberA}, {"role", "member"}}})},
        {"channels",
         Json::array({channel(accountChannelA, "Everyone", 1, layoutA), channel(masterA, "Front Desk", 2, layoutA),
                      channel(emergencyA, "Emergency", 3, ""), channel(userChannelA, "Hygiene", 5, "")})},
        {"layouts", Json::array({Json{{"LayoutId", layoutA},
                                      {"Name", "Main Board"},
                                      {"IsDefault", true},
                                      {"HorizontalControlButtons", false},
                                      {"ItemSets", Json::array()}}})}};
    Json b = Json{{"accountUid", accountB},
                  {"name", "Office B"},
                  {"members", Json::array({Json{{"email", ownerB}, {"role", "owner"}},
                                           Json{{"email", both}, {"role", "member"}, {"status", "removed"}}})},
                  {"channels", Json::array({channel(masterB, "Main", 2, "")})}};
    return Json{{"logins", logins}, {"accounts", Json::array({a, b})}};
}

// Header names compare without regard to case, as HTTP requires. The first match wins, and an
// absent header gives the same empty value as a header sent empty.
QByteArray HttpResult::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

namespace {

// Finds the line that starts with `key` and turns its kB figure into bytes: "VmRSS:    2048 kB" is
// cut to "2048 kB", then "2048", and gives 2097152. The key has to include the colon. Where /proc
// can't be read or has no such line the answer is 0, so a difference of two readings is then 0 as
// well.
qint64 statusValue(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

}  // namespace

qint64 residentBytes() { return statusValue("VmRSS:"); }

qint64 residentPeakBytes() { return statusValue("VmHWM:"); }

qint64 memoryBound(qint64 plainBytes) {
#if defined(CORVANE_ADDRESS_SANITIZER)
    // Adds a flat 64 MiB whatever the plain bound is, so a small bound is loosened far more in
    // proportion than a large one.
    return plainBytes + qint64(64) * 1024 * 1024;
#else
    return plainBytes;
#endif
}

// Writing "5" to clear_refs makes Linux set the peak (VmHWM) back to the current resident size. If
// the file can't be opened nothing happens, and residentPeakBytes() goes on counting from the
// older peak.
void resetResidentPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// Host and port are overwritten whatever the caller set. Port 0 lets the system pick a free one,
// so tests running side by side don't collide, and the address has to be read from baseUrl()
// afterwards. The seed is loaded before the port opens, so no request can meet an empty office.
// The result is null if either step fails.
std::unique_ptr<LocalBackend> startBackend(BackendSettings settings) {
    settings.host = QHostAddress::LocalHost;
    settings.port = 0;
    if (settings.tokenSecret.isEmpty()) settings.tokenSecret = "test-secret";
    auto backend = std::make_unique<LocalBackend>(settings);
    QString error;
    if (!backend->loadSeed(TestOffice::seed(), &error) || !backend->start(&error)) {
        qWarning() << "backend did not start:" << error;
        return nullptr;
    }
    return backend;
}

// Turns the asynchronous reply into a plain return value by waiting for finished(). A transfer
// timeout of 0 leaves the request without one of its own; the wait below still has its bound.
HttpResult Http::send(const QByteArray& method, const QString& path, const QByteArray& body,
                      const QList<QPair<QByteArray, QByteArray>>& headers, int transferTimeoutMs) {
    QNetworkRequest request(QUrl(_base + path));
    for (const auto& [key, value] : headers) request.setRawHeader(key, value);
    if (transferTimeoutMs > 0) request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = _nam.sendCustomRequest(request, method, body);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    HttpResult result;
    // A reply that had finished before the spy was attached would never be counted, so
    // isFinished() is asked first.
    if (!reply->isFinished() && !corvane::testing::waitForCount(finished, 1)) {
        // On this path status stays 0 and body and headers stay empty, so a test that expects a
        // status fails instead of hanging.
        result.error = QNetworkReply::TimeoutError;
        reply->abort();
    } else {
        // Without an HTTP answer, such as on a refused connection, the attribute is unset and the
        // status reads 0; `error` then tells why.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.error = reply->error();
        result.headers = reply->rawHeaderPairs();
    }
    reply->deleteLater();
    return result;
}

// An empty token or account leaves its header out altogether instead of sending it empty, which is
// how a test makes a request without a login.
HttpResult Http::postJson(const QString& path, const Json& body, const QString& token, const QString& account) {
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toLatin1()});
    if (!account.isEmpty()) headers.append({"X-Corv-Account", account.toLatin1()});
    return send("POST", path, dumpJson(body), headers);
}

HttpResult Http::get(const QString& path, const QString& token, const QString& account) {
    QList<QPair<QByteArray, QByteArray>> headers{{"Accept", "application/json"}};
    if (!token.isEmpty()) headers.append({"Authorization", "Bearer " + token.toLatin1()});
    if (!account.isEmpty()) headers.append({"X-Corv-Account", account.toLatin1()});
    return send("GET", path, {}, headers);
}

// The envelope is written over a copy of `own`, so a key in both, such as "Active", ends with the
// envelope's value. Message, correlation and causation share one fresh id, so two calls with the
// same `own` still give two distinct commands.
Json command(const Json& own, const QString& account, const QString& device, const QString& userId) {
    Json c = own;
    const std::string id = "cmd_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    c["Created"] = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    c["MessageId"] = id;
    c["CorrelationId"] = id;
    c["CausationId"] = id;
    c["TenantId"] = "corvane";
    c["AccountId"] = toStd(account);
    c["UserId"] = toStd(userId);
    c["DeviceId"] = toStd(device);
    c["Application"] = 0;
    c["Active"] = true;
    c["MessageType"] = 0;
    c["DeviceIdentity"] =
        Json{{"DeviceId", toStd(device)}, {"Account", Json{{"AccountId", toStd(account)}, {"TenantId", "corvane"}}}};
    return c;
}

// Plain base64 may contain "+", "/" and "=", so the result has to be percent-encoded before it
// goes into a URL, as connectToHub() does. ConnectionId is new on each call, so two identities for
// the same device differ.
QString identityFor(const QString& email, const QString& account, const QString& device) {
    Json id = Json{{"Email", toStd(email)},
                   {"Account", toStd(account)},
                   {"DeviceId", toStd(device)},
                   {"TenantId", "corvane"},
                   {"AppType", 0},
                   {"ConnectionId", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                   {"IsAccountId", true}};
    return QString::fromLatin1(dumpJson(id).toBase64());
}

// Content-Length is taken from the serialized bytes, not from a count of characters, so text
// outside ASCII can't make the backend cut the body short or wait for more. Nothing asks for the
// connection to be closed, so several requests can be written one after another on it.
QByteArray rawPost(const QByteArray& path, const Json& body, const QString& token) {
    const QByteArray bytes = dumpJson(body);
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token.toLatin1() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(bytes.size()) + "\r\n\r\n" +
           bytes;
}

// Built on a raw socket because SO_RCVBUF has to be set before connect() to limit the window
// offered in the TCP handshake. Binding to `from` sets the address the backend sees; the local
// port stays 0, so the system picks it.
SlowReader::SlowReader(quint16 port, const QHostAddress& from, int receiveBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from.toIPv4Address());
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in server = local;
    server.sin_addr.s_addr = htonl(QHostAddress(QHostAddress::LocalHost).toIPv4Address());
    server.sin_port = htons(port);
    connected = ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    socket.setSocketDescriptor(fd);
    // 0 would mean no limit, and Qt would then keep emptying the kernel's buffer into its own.
    // With 1 it holds a single byte, so the kernel's buffer fills and the sender is held back.
    socket.setReadBufferSize(1);
}

void SlowReader::write(const QByteArray& bytes) {
    socket.write(bytes);
    socket.flush();
}

void SlowReader::readAnswers() {
    socket.setReadBufferSize(0);
    connect(&socket, &QTcpSocket::readyRead, this, &SlowReader::take);
    // Bytes that arrived earlier may not cause another readyRead, so they are taken here at once.
    take();
}

// Works through as many answers as have arrived and keeps its place between calls in _bodyLeft:
// above 0 it is inside a body, at 0 it expects a head. Answers need a Content-Length, since
// without one the body is taken as empty and the next head is looked for right after this one.
void SlowReader::take() {
    while (socket.bytesAvailable() > 0) {
        if (_bodyLeft > 0) {
            _bodyLeft -= std::max<qint64>(socket.skip(_bodyLeft), 0);
            continue;
        }
        // Only peeked, so a head that has arrived in part stays in the socket and is looked at
        // again with the next bytes. A head has to fit into these 16 KiB to be recognised.
        const QByteArray seen = socket.peek(16 * 1024);
        const qsizetype end = seen.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = seen.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        // 15 is the length of "content-length:". The status is cut out by position: in "http/1.1
        // 200 ok" the three characters from 9 on are "200".
        _bodyLeft = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        statuses << head.mid(9, 3).toInt();
        socket.skip(end + 4);
    }
}

HubClient::HubClient(QString base, QString token, QString identity)
    : _base(std::move(base)), _token(std::move(token)), _identity(std::move(identity)) {
    connect(&_socket, &QWebSocket::textMessageReceived, this, &HubClient::onText);
}

// The same query goes with both the negotiation and the WebSocket. The WebSocket's id is the
// connectionToken from the answer, while the connectionId is only kept for the test to read.
bool HubClient::connectToHub(QString* why) {
    auto fail = [why](const QString& reason) {
        if (why) *why = reason;
        return false;
    };
    // Query values encoded as URI query components: "+", "/" and "=" percent-encoded.
    const QString query = QStringLiteral("access_token=%1&identity=%2")
                              .arg(QString::fromLatin1(QUrl::toPercentEncoding(_token)),
                                   QString::fromLatin1(QUrl::toPercentEncoding(_identity)));
    Http http(_base);
    const HttpResult negotiated = http.send("POST", QStringLiteral("/messagehub/negotiate?negotiateVersion=1&") + query,
                                            {}, {{"Content-Type", "text/plain;charset=UTF-8"}});
    if (negotiated.status != 200) return fail(QStringLiteral("negotiate HTTP %1").arg(negotiated.status));
    const auto answer = negotiated.json();
    if (!answer) return fail(QStringLiteral("negotiate answer not JSON"));
    _connectionId = textOf(*answer, "connectionId");
    QString ws = _base;
    ws.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    const QString token = textOf(*answer, "connectionToken");
    // Both the spy here and the text handler in the constructor are in place before open(), so
    // neither the connect nor an early record is missed.
    QSignalSpy opened(&_socket, &QWebSocket::connected);
    _socket.open(QUrl(ws + QStringLiteral("/messagehub?id=") + QString::fromLatin1(QUrl::toPercentEncoding(token)) +
                      u'&' + query));
    if (!corvane::testing::waitForCount(opened, 1))
        return fail(QStringLiteral("WebSocket did not open: ") + _socket.errorString());
    // The SignalR handshake: a JSON record closed by the byte 0x1e. Success is answered with
    // exactly "{}"; a refusal carries an error text, matches nothing and ends as "no handshake
    // answer" once the wait runs out.
    _socket.sendTextMessage(QStringLiteral("{\"protocol\":\"json\",\"version\":1}\x1e"));
    if (!waitForRecord([](const QByteArray& r) { return r == "{}"; }))
        return fail(QStringLiteral("no handshake answer"));
    return true;
}

// Message borders and record borders need not agree, so text is gathered in _inbox and cut at each
// 0x1e. A message holding one and a half records adds one to _records and leaves the half until
// the rest comes.
void HubClient::onText(const QString& text) {
    _inbox += text.toUtf8();
    qsizetype end;
    while ((end = _inbox.indexOf('\x1e')) >= 0) {
        const QByteArray record = _inbox.left(end);
        _inbox.remove(0, end + 1);
        _records << record;
        const auto frame = parseJson(record);
        if (frame && intOf(*frame, "type") == 1 && textOf(*frame, "target") == u"ReceiveMessage") {
            // The payload is JSON inside a JSON string, hence the second parse. Anything of
            // another shape stays in _records only.
            const auto& args = (*frame)["arguments"];
            if (args.is_array() && !args.empty() && args[0].is_string())
                if (auto payload = parseJson(QByteArray::fromStdString(args[0].get<std::string>())))
                    _messages << *payload;
        }
        // Sent after both lists are filled, so a slot finds the new record and its message there.
        emit recordArrived();
    }
}

// `from` is an index into messages(): a test that notes the size before it acts won't be given an
// older message of the same name. The earliest match is returned, or nothing when time runs out.
std::optional<Json> HubClient::waitForMessage(const QString& name, int timeoutMs, int from) {
    std::optional<Json> found;
    const auto arrived = [&] {
        for (qsizetype i = from; i < _messages.size() && !found; ++i)
            if (textOf(_messages[i], "MessageName") == name) found = _messages[i];
        return found.has_value();
    };
    // A bound of 0 only looks at what has arrived; it runs no events.
    if (!arrived() && timeoutMs > 0) corvane::testing::waitUntil(arrived, std::chrono::milliseconds(timeoutMs));
    return found;
}

std::optional<QByteArray> HubClient::waitForRecord(const std::function<bool(const QByteArray&)>& test, int timeoutMs,
                                                   qsizetype from) {
    std::optional<QByteArray> found;
    // Kept between checks, so each record is handed to `test` once, even while the wait asks again
    // and again.
    qsizetype seen = from;
    const auto arrived = [&] {
        for (; seen < _records.size() && !found; ++seen)
            if (test(_records[seen])) found = _records[seen];
        return found.has_value();
    };
    if (!arrived() && timeoutMs > 0) corvane::testing::waitUntil(arrived, std::chrono::milliseconds(timeoutMs));
    return found;
}

// Looks at the state rather than waiting for a signal, so it is true at once for a socket that has
// already closed or was never opened.
bool HubClient::waitForDisconnect(int timeoutMs) {
    return corvane::testing::waitUntil([this] { return _socket.state() == QAbstractSocket::UnconnectedState; },
                                       std::chrono::milliseconds(timeoutMs));
}

}  // namespace corvane::backend::testing
