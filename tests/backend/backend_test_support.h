// Helpers for driving the local backend over real HTTP and WebSocket on 127.0.0.1.
#pragma once

#include "backend/local_backend.h"
#include "support/wait_until.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <memory>

namespace corvane::backend::testing {

// Test logins and their passwords (test values, not the sample office's).
struct TestOffice {
    static constexpr const char* accountA = "aaaaaaaa-0000-4000-8000-00000000000a";
    static constexpr const char* accountB = "bbbbbbbb-0000-4000-8000-00000000000b";
    static constexpr const char* masterA = "c0000000-0000-4000-8000-0000000000a2";
    static constexpr const char* emergencyA = "c0000000-0000-4000-8000-0000000000a3";
    static constexpr const char* userChannelA = "c0000000-0000-4000-8000-0000000000a5";
    static constexpr const char* accountChannelA = "c0000000-0000-4000-8000-0000000000a1";
    static constexpr const char* masterB = "c0000000-0000-4000-8000-0000000000b2";
    static constexpr const char* layoutA = "10000000-0000-4000-8000-0000000000a0";
    static constexpr const char* ownerA = "owner@a.test";
    static constexpr const char* memberA = "member@a.test";
    static constexpr const char* otherMemberA = "other@a.test";
    static constexpr const char* ownerB = "owner@b.test";
    static constexpr const char* both = "both@ab.test";
    static constexpr const char* password = "test-password";
    static Json seed();
};

struct HttpResult {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QNetworkReply::RawHeaderPair> headers;
    std::optional<Json> json() const { return parseJson(body); }
    QByteArray header(const QByteArray& name) const;
};

// The resident memory of this process, for bounds on what an attack may make the backend hold.
qint64 residentBytes();
// The most resident memory since the last resetResidentPeak() (memory freed again still counts).
qint64 residentPeakBytes();
void resetResidentPeak();
// A bound on memory growth. Under AddressSanitizer freed blocks stay resident in its
// quarantine (kept small by the test program) and its shadow, so the bound grows a little.
qint64 memoryBound(qint64 plainBytes);

// Starts a backend on 127.0.0.1:0 with the test office.
std::unique_ptr<LocalBackend> startBackend(BackendSettings settings = {});

class Http {
public:
    explicit Http(QString base) : _base(std::move(base)) {}
    HttpResult send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                    const QList<QPair<QByteArray, QByteArray>>& headers = {}, int transferTimeoutMs = 0);
    HttpResult postJson(const QString& path, const Json& body, const QString& token = {}, const QString& account = {});
    HttpResult get(const QString& path, const QString& token = {}, const QString& account = {});

private:
    QString _base;
    QNetworkAccessManager _nam;
};

// A command body: own keys, then the envelope keys the client adds.
Json command(const Json& own, const QString& account, const QString& device, const QString& userId = {});
QString identityFor(const QString& email, const QString& account, const QString& device);
// A JSON POST with a bearer token as raw bytes, for clients that write the wire themselves.
QByteArray rawPost(const QByteArray& path, const Json& body, const QString& token);

// A connection that writes what it is given and reads nothing until told: its receive buffer is
// kept small (`receiveBuffer` bytes) before it connects, so what it is sent stays with the backend.
class SlowReader : public QObject {
    Q_OBJECT
public:
    explicit SlowReader(quint16 port, const QHostAddress& from = QHostAddress::LocalHost, int receiveBuffer = 2048);
    void write(const QByteArray& bytes);
    // From now on reads as answers come, keeping each one's status and dropping its body.
    void readAnswers();
    QTcpSocket socket;
    bool connected = false;
    QList<int> statuses;

private:
    void take();
    qint64 _bodyLeft = 0;
};

// A raw hub client: negotiate, WebSocket, handshake; collects every record and every
// "ReceiveMessage" payload.
class HubClient : public QObject {
    Q_OBJECT
public:
    HubClient(QString base, QString token, QString identity);
    // Negotiates and completes the handshake; false with a reason on failure.
    bool connectToHub(QString* why = nullptr);
    // Waits until a "ReceiveMessage" of that name arrived (at or after `from`); its payload.
    std::optional<Json> waitForMessage(const QString& name, int timeoutMs = corvane::testing::kSpyWaitMs, int from = 0);
    // Waits for a record that satisfies the test.
    std::optional<QByteArray> waitForRecord(const std::function<bool(const QByteArray&)>& test,
                                            int timeoutMs = corvane::testing::kSpyWaitMs, qsizetype from = 0);
    bool waitForDisconnect(int timeoutMs = corvane::testing::kSpyWaitMs);
    QList<Json> messages() const { return _messages; }
    QList<QByteArray> records() const { return _records; }
    QWebSocket& socket() { return _socket; }
    QString connectionId() const { return _connectionId; }

signals:
    void recordArrived();

private:
    void onText(const QString& text);
    QString _base, _token, _identity, _connectionId;
    QWebSocket _socket;
    QByteArray _inbox;
    QList<QByteArray> _records;
    QList<Json> _messages;
};

}  // namespace corvane::backend::testing
