// The local backend's hub under hostile clients: deep records, a connection token
// used by another login, oversized messages and frames, and clients that never
// read. A normal client is served after each.

#include "backend/backend_test_support.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpSocket>

namespace corvane::backend::testing {
namespace {

constexpr qint64 kHubMiB = 1024 * 1024;

// A WebSocket client written by hand over TCP, so a test can send a frame header
// without its payload, or stop reading.
class RawHubSocket {
public:
    bool open(quint16 port, const QString& target) {
        QSignalSpy connected(&socket, &QTcpSocket::connected);
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!corvane::testing::waitForCount(connected, 1)) return false;
        socket.write("GET " + target.toLatin1() +
                     " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        const QByteArray head = readUntil("\r\n\r\n");
        return head.startsWith("HTTP/1.1 101");
    }
    // A masked frame header (the mask is zero, so payload bytes go as they are).
    void frameHeader(int opcode, quint64 length) {
        QByteArray h;
        h.append(char(0x80 | opcode));
        if (length < 126) {
            h.append(char(0x80 | length));
        } else if (length < 65536) {
            h.append(char(0x80 | 126));
            h.append(char(length >> 8)).append(char(length & 0xff));
        } else {
            h.append(char(0x80 | 127));
            for (int i = 7; i >= 0; --i) h.append(char((length >> (8 * i)) & 0xff));
        }
        h.append(QByteArray(4, '\0'));
        socket.write(h);
    }
    void sendText(const QByteArray& text) {
        frameHeader(1, static_cast<quint64>(text.size()));
        socket.write(text);
        socket.flush();
    }
    bool shakeHands() {
        sendText("{\"protocol\":\"json\",\"version\":1}\x1e");
        return readUntil("{}\x1e").contains("{}\x1e");
    }
    // The backend runs on this thread: waits spin the event loop instead of blocking it.
    QByteArray readUntil(const QByteArray& marker) {
        QByteArray seen;
        corvane::testing::waitUntil([&] {
            seen += socket.readAll();
            return seen.contains(marker) || socket.state() != QAbstractSocket::ConnectedState;
        });
        return seen;
    }
    // Lets the backend take what was written so far.
    void drainWrites() {
        corvane::testing::waitUntil(
            [&] { return socket.bytesToWrite() == 0 || socket.state() != QAbstractSocket::ConnectedState; });
    }
    bool closed() {
        return corvane::testing::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }

    QTcpSocket socket;
};

class BackendHostileHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = startBackend();
        ASSERT_TRUE(backend);
        base = backend->baseUrl();
    }

    struct Negotiated {
        QString token;
        QString connectionToken;
    };
    Negotiated negotiate(const char* email, const char* account) {
        Negotiated n;
        n.token = backend->issueAccessToken(QString::fromLatin1(email), QString::fromLatin1(account));
        const QString identity = QString::fromLatin1(QUrl::toPercentEncoding(
            identityFor(QString::fromLatin1(email), QString::fromLatin1(account), QStringLiteral("dev"))));
        Http http(base);
        const auto r = http.send(
            "POST", QStringLiteral("/messagehub/negotiate?access_token=%1&identity=%2").arg(n.token, identity));
        EXPECT_EQ(r.status, 200);
        if (const auto json = r.json()) n.connectionToken = textOf(*json, "connectionToken");
        return n;
    }
    static QString upgradeTarget(const QString& connectionToken, const QString& token) {
        return QStringLiteral("/messagehub?id=%1&access_token=%2")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(connectionToken)), token);
    }
    // A fresh device of account A connects, shakes hands and gets a page pushed.
    bool servesNormalClients() {
        HubClient client(base, backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA),
                         identityFor(QString::fromLatin1(TestOffice::ownerA), QString::fromLatin1(TestOffice::accountA),
                                     QStringLiteral("dev-normal")));
        if (!client.connectToHub()) return false;
        backend->hub().sendReceiveMessage(QString::fromLatin1(TestOffice::accountA),
                                          QStringLiteral(R"({"MessageName":"Hello"})"));
        return client.waitForMessage(QStringLiteral("Hello")).has_value();
    }

    std::unique_ptr<LocalBackend> backend;
    QString base;
};

TEST_F(BackendHostileHubTest, DeeplyNestedRecordsAreRefusedInHandshakesAndInvocations) {
    const QByteArray nested = QByteArray(65000, '[') + QByteArray(65000, ']');
    // In the handshake.
    {
        const Negotiated n = negotiate(TestOffice::ownerA, TestOffice::accountA);
        RawHubSocket raw;
        ASSERT_TRUE(raw.open(backend->port(), upgradeTarget(n.connectionToken, n.token)));
        raw.sendText("{\"protocol\":" + nested + ",\"version\":1}\x1e");
        EXPECT_TRUE(raw.closed());
    }
    EXPECT_TRUE(servesNormalClients());
    // As an invocation after the handshake.
    {
        const Negotiated n = negotiate(TestOffice::ownerA, TestOffice::accountA);
        RawHubSocket raw;
        ASSERT_TRUE(raw.open(backend->port(), upgradeTarget(n.connectionToken, n.token)));
        ASSERT_TRUE(raw.shakeHands());
        raw.sendText("{\"type\":1,\"invocationId\":" + nested + ",\"target\":\"X\"}\x1e");
        EXPECT_TRUE(raw.closed());
    }
    EXPECT_TRUE(servesNormalClients());
    // In the negotiation's identity.
    Http http(base);
    const QString identity =
        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(("{\"Account\":" + nested + "}").toBase64())));
    const auto r =
        http.send("POST", QStringLiteral("/messagehub/negotiate?access_token=%1&identity=%2")
                              .arg(backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA), identity));
    EXPECT_GE(r.status, 400);
    EXPECT_TRUE(servesNormalClients());
}

TEST_F(BackendHostileHubTest, AConnectionTokenOnlyUpgradesForTheLoginAndAccountThatNegotiatedIt) {
    struct Case {
        const char* name;
        const char* email;
        const char* account;
    };
    const Case cases[] = {
        {"another login of another account", TestOffice::ownerB, TestOffice::accountB},
        {"another login of the same account", TestOffice::memberA, TestOffice::accountA},
        {"the same login for another account", TestOffice::ownerA, TestOffice::accountB},
    };
    for (const auto& c : cases) {
        const Negotiated n = negotiate(TestOffice::ownerA, TestOffice::accountA);
        const QString foreign = backend->issueAccessToken(QString::fromLatin1(c.email), QString::fromLatin1(c.account));
        RawHubSocket thief;
        EXPECT_FALSE(thief.open(backend->port(), upgradeTarget(n.connectionToken, foreign))) << c.name;
        EXPECT_EQ(backend->hub().connectionCount(), 0) << c.name;
        // The rightful client still gets its connection and its account's pages.
        RawHubSocket rightful;
        ASSERT_TRUE(rightful.open(backend->port(), upgradeTarget(n.connectionToken, n.token))) << c.name;
        ASSERT_TRUE(rightful.shakeHands()) << c.name;
        EXPECT_EQ(backend->hub().connectionCount(QString::fromLatin1(TestOffice::accountA)), 1) << c.name;
        rightful.socket.abort();
        ASSERT_TRUE(corvane::testing::waitUntil([&] { return backend->hub().connectionCount() == 0; })) << c.name;
    }
    EXPECT_TRUE(servesNormalClients());
}

// On the local backend every client comes from 127.0.0.1: another account's negotiations
// fill the address's cap and are refused there, instead of pushing out one that is about to connect.
TEST_F(BackendHostileHubTest, AnotherAccountFromTheSameAddressCannotPushOutAPendingNegotiation) {
    const Negotiated first = negotiate(TestOffice::ownerA, TestOffice::accountA);
    const QString tokenB = backend->issueAccessToken(TestOffice::ownerB, TestOffice::accountB);
    Http http(base);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 64; ++i) {
        const QString identity = QString::fromLatin1(QUrl::toPercentEncoding(
            identityFor(QString::fromLatin1(TestOffice::ownerB), QString::fromLatin1(TestOffice::accountB),
                        QStringLiteral("b-%1").arg(i))));
        const auto r = http.send(
            "POST", QStringLiteral("/messagehub/negotiate?access_token=%1&identity=%2").arg(tokenB, identity));
        if (r.status == 200) ++accepted;
        if (r.status == 429) ++refused;
    }
    EXPECT_EQ(accepted, 63);
    EXPECT_EQ(refused, 1) << "refused at the cap";
    RawHubSocket socket;
    ASSERT_TRUE(socket.open(backend->port(), upgradeTarget(first.connectionToken, first.token)));
    EXPECT_TRUE(socket.shakeHands());
}

TEST_F(BackendHostileHubTest, OversizedMessagesAndFramesCloseTheConnectionBeforeTheyAreBuffered) {
    struct Case {
        const char* name;
        int opcode;
    };
    const Case cases[] = {{"text", 1}, {"binary", 2}};
    for (const auto& c : cases) {
        const Negotiated n = negotiate(TestOffice::ownerA, TestOffice::accountA);
        RawHubSocket raw;
        ASSERT_TRUE(raw.open(backend->port(), upgradeTarget(n.connectionToken, n.token))) << c.name;
        ASSERT_TRUE(raw.shakeHands()) << c.name;
        QSignalSpy records(&backend->hub(), &Hub::recordReceived);
        resetResidentPeak();
        const qint64 before = residentBytes();
        // Announces 50 MiB and streams it; the hub refuses long before the end.
        const quint64 total = 50 * kHubMiB;
        raw.frameHeader(c.opcode, total);
        const QByteArray chunk(256 * 1024, 'a');
        quint64 sent = 0;
        while (sent < total && raw.socket.state() == QAbstractSocket::ConnectedState) {
            raw.socket.write(chunk);
            sent += chunk.size();
            raw.drainWrites();
        }
        EXPECT_TRUE(raw.closed()) << c.name;
        EXPECT_LT(sent, total) << c.name << ": closed while the frame was still coming";
        EXPECT_LT(residentPeakBytes() - before, memoryBound(24 * kHubMiB)) << c.name;
        EXPECT_EQ(records.count(), 0) << c.name;
        EXPECT_TRUE(servesNormalClients()) << c.name;
    }
}

TEST_F(BackendHostileHubTest, AConnectionThatNeverReadsIsDroppedInsteadOfQueuedFor) {
    std::vector<std::unique_ptr<RawHubSocket>> silent;
    for (int i = 0; i < 6; ++i) {
        const Negotiated n = negotiate(TestOffice::ownerA, TestOffice::accountA);
        auto raw = std::make_unique<RawHubSocket>();
        ASSERT_TRUE(raw->open(backend->port(), upgradeTarget(n.connectionToken, n.token)));
        ASSERT_TRUE(raw->shakeHands());
        // From here on nothing is read: what the hub sends waits in the kernel, then in the backend.
        raw->socket.setReadBufferSize(1);
        silent.push_back(std::move(raw));
    }
    ASSERT_EQ(backend->hub().connectionCount(), 6);
    QSignalSpy dropped(&backend->hub(), &Hub::clientDisconnected);
    resetResidentPeak();
    const qint64 before = residentBytes();
    const QString record =
        QStringLiteral(R"({"type":1,"target":"ReceiveMessage","arguments":["%1"]})").arg(QString(kHubMiB, u'r'));
    for (int i = 0; i < 48 && backend->hub().connectionCount() > 0; ++i) {
        backend->hub().sendRawRecord(QString::fromLatin1(TestOffice::accountA), record.toUtf8());
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return dropped.count() >= 6; }));
    EXPECT_EQ(dropped.count(), 6);
    EXPECT_EQ(backend->hub().connectionCount(), 0);
    EXPECT_LT(residentPeakBytes() - before, memoryBound(160 * kHubMiB)) << "6 silent connections were sent 48 MiB each";
    EXPECT_TRUE(servesNormalClients());
}

}  // namespace
}  // namespace corvane::backend::testing
