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
        http = std::make_unique<Http>(base);
    }

    struct Negotiated {
        QString token;
        QString connectionToken;
        int status = 0;
    };
    // With `bound`, the token is one of the device's own, as its sign-in gives it.
    Negotiated negotiate(const char* email, const char* account, const QString& device = QStringLiteral("dev"),
                         bool bound = false) {
        Negotiated n;
        n.token = backend->issueAccessToken(QString::fromLatin1(email), QString::fromLatin1(account), std::nullopt,
                                            bound ? device : QString());
        const QString identity = QString::fromLatin1(
            QUrl::toPercentEncoding(identityFor(QString::fromLatin1(email), QString::fromLatin1(account), device)));
        const auto r = http->send(
            "POST", QStringLiteral("/messagehub/negotiate?access_token=%1&identity=%2").arg(n.token, identity));
        n.status = r.status;
        if (const auto json = r.json()) n.connectionToken = textOf(*json, "connectionToken");
        return n;
    }
    // Whether the negotiation still upgrades to a WebSocket that completes its handshake.
    bool upgrades(const Negotiated& n) {
        RawHubSocket socket;
        return socket.open(backend->port(), upgradeTarget(n.connectionToken, n.token)) && socket.shakeHands();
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
    std::unique_ptr<Http> http;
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
    const QString identity =
        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(("{\"Account\":" + nested + "}").toBase64())));
    const auto r =
        http->send("POST", QStringLiteral("/messagehub/negotiate?access_token=%1&identity=%2")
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

// On the local backend every client comes from 127.0.0.1. At the address's cap the one
// holding the most gives up its oldest negotiation: another account spreading its
// negotiations over many devices pushes out neither a negotiation about to connect nor newcomers.
TEST_F(BackendHostileHubTest, TwoAccountsFromOneAddressEachKeepTheirShareOfPendingNegotiations) {
    const Negotiated first = negotiate(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("a-first"));
    ASSERT_EQ(first.status, 200);
    const auto negotiateB = [&](int from, int count) {
        int accepted = 0;
        for (int i = from; i < from + count; ++i)
            accepted +=
                negotiate(TestOffice::ownerB, TestOffice::accountB, QStringLiteral("b-%1").arg(i)).status == 200;
        return accepted;
    };
    EXPECT_EQ(negotiateB(0, Hub::maxPendingPerAddress), Hub::maxPendingPerAddress) << "B's own oldest make room";
    std::vector<Negotiated> newcomers;
    for (int i = 0; i < 10; ++i) {
        newcomers.push_back(negotiate(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("a-%1").arg(i)));
        EXPECT_EQ(newcomers.back().status, 200) << "newcomer " << i << " at the cap";
    }
    EXPECT_EQ(negotiateB(100, Hub::maxPendingPerAddress), Hub::maxPendingPerAddress);
    EXPECT_EQ(backend->hub().pendingCount(), Hub::maxPendingPerAddress);
    EXPECT_TRUE(upgrades(first));
    for (std::size_t i = 0; i < newcomers.size(); ++i) EXPECT_TRUE(upgrades(newcomers[i])) << "newcomer " << i;
}

// A client whose WebSocket keeps failing renegotiates without end: it only ever gives up
// its own negotiations, whether the newcomers are of another account or of its own.
TEST_F(BackendHostileHubTest, ARenegotiatingClientBesideNewcomersPushesOutOnlyItsOwn) {
    const auto loop = [&](int times) {
        int accepted = 0;
        for (int i = 0; i < times; ++i)
            accepted += negotiate(TestOffice::ownerB, TestOffice::accountB, QStringLiteral("b-loop")).status == 200;
        return accepted;
    };
    EXPECT_EQ(loop(Hub::maxPendingPerAddress), Hub::maxPendingPerAddress);
    struct Newcomer {
        const char* email;
        const char* account;
        QString device;
        Negotiated negotiated;
    };
    std::vector<Newcomer> newcomers;
    for (int i = 0; i < 8; ++i)
        newcomers.push_back({TestOffice::ownerA, TestOffice::accountA, QStringLiteral("a-%1").arg(i), {}});
    newcomers.push_back({TestOffice::memberA, TestOffice::accountA, QStringLiteral("a-member"), {}});
    newcomers.push_back({TestOffice::ownerB, TestOffice::accountB, QStringLiteral("b-desk"), {}});
    for (Newcomer& n : newcomers) {
        n.negotiated = negotiate(n.email, n.account, n.device);
        EXPECT_EQ(n.negotiated.status, 200) << n.device.toStdString();
    }
    EXPECT_EQ(loop(3 * Hub::maxPendingPerAddress), 3 * Hub::maxPendingPerAddress);
    for (const Newcomer& n : newcomers) EXPECT_TRUE(upgrades(n.negotiated)) << n.device.toStdString();
    EXPECT_TRUE(servesNormalClients());
}

TEST_F(BackendHostileHubTest, AnExpiredNegotiationCannotBeUpgradedEvenWhenNobodyNegotiatedSince) {
    qint64 now = 1000;
    backend->hub().setClock([&now] { return now; });
    const Negotiated late = negotiate(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("late"));
    const Negotiated onTime = negotiate(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("on-time"));
    now += Hub::defaultPendingTimeoutMs;
    EXPECT_TRUE(upgrades(onTime)) << "at the time-out itself";
    now += 1;
    RawHubSocket socket;
    EXPECT_FALSE(socket.open(backend->port(), upgradeTarget(late.connectionToken, late.token)));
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
        // Six computers of the login: one device keeps only a few links.
        const Negotiated n = negotiate(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-%1").arg(i), true);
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
