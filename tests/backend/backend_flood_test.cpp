// Floods of bodies, hub connections and slow readers beside one honest computer: its pages,
// acknowledgements and sign-ins are served and pushed as usual, and what the flood makes the
// backend hold stays within bounds set by what the flooding client has proven.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QTcpSocket>

#include <functional>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::backend::testing {
namespace {

using corvane::testing::waitUntil;

constexpr qint64 kFloodMiB = 1024 * 1024;
const QString kFloodAccount = QString::fromLatin1(TestOffice::accountA);
const QString kFloodFrontKey = QStringLiteral("front-desk-computer-key-0123456789abcdefghij");
const QHostAddress kFloodOtherAddress(QStringLiteral("127.0.0.2"));

// A connection that writes what it is given and never reads: its receive buffer is kept small
// before it connects, so what it is sent stays with the backend.
class SlowReader {
public:
    SlowReader(quint16 port, const QHostAddress& from = QHostAddress::LocalHost) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 2048;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(from.toIPv4Address());
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in server = local;
        server.sin_addr.s_addr = htonl(QHostAddress(QHostAddress::LocalHost).toIPv4Address());
        server.sin_port = htons(port);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
        socket.setSocketDescriptor(fd);
        socket.setReadBufferSize(1);
    }
    void write(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    QTcpSocket socket;
    bool connected = false;
};

struct FloodRow {
    const char* what;
    std::function<void(struct BackendFloodTest&)> flood;
    // What the backend may hold while it lasts; checked before the flood ends.
    std::function<void(struct BackendFloodTest&)> bounded;
};

struct BackendFloodTest : public BackendClientTest {
    void start(BackendSettings settings) {
        settings.maxBodyBytes = kFloodMiB;
        settings.httpLimits.maxBufferedBodyBytes = 4 * kFloodMiB;
        settings.httpLimits.maxBodyBytesPerCaller = 2 * kFloodMiB;
        settings.httpLimits.maxUnreadAnswerBytesPerCaller = 4 * kFloodMiB;
        settings.hubLimits = {2, 6, 10};
        ASSERT_TRUE(startOffice(settings));
        const HttpResult signedIn = postLogin(TestOffice::ownerA, QStringLiteral("front-pc"), kFloodFrontKey);
        ASSERT_EQ(signedIn.status, 200);
        honest = textOf(*signedIn.json(), "accessToken");
        hub = std::make_unique<HubClient>(
            backend->baseUrl(), honest,
            identityFor(QString::fromLatin1(TestOffice::ownerA), kFloodAccount, QStringLiteral("front-pc")));
        ASSERT_TRUE(hub->connectToHub());
    }
    HttpResult send(const QString& token, const QString& device, const Json& own) {
        return sendCommand(kFloodAccount, device, token, own);
    }
    // The honest computer pages, acknowledges and signs in again, each answered and pushed.
    void honestComputerIsServed(int round) {
        SCOPED_TRACE(round);
        const QString id = QStringLiteral("honest-%1").arg(round);
        const int heard = static_cast<int>(hub->messages().size());
        EXPECT_EQ(send(honest, QStringLiteral("front-pc"),
                       {{"MessageName", "BroadcastSignal"},
                        {"SignalId", toStd(id)},
                        {"Message", "Room 2"},
                        {"ChannelIds", Json::array({TestOffice::masterA})}})
                      .status,
                  200);
        EXPECT_TRUE(
            hub->waitForMessage(QStringLiteral("NotifySignalBroadcasted"), corvane::testing::kSpyWaitMs, heard));
        EXPECT_EQ(
            send(honest, QStringLiteral("front-pc"), {{"MessageName", "AcknowledgeSignal"}, {"SignalId", toStd(id)}})
                .status,
            200);
        EXPECT_TRUE(
            hub->waitForMessage(QStringLiteral("NotifySignalAcknowledged"), corvane::testing::kSpyWaitMs, heard));
        EXPECT_EQ(postLogin(TestOffice::ownerA, QStringLiteral("front-pc"), kFloodFrontKey).status, 200);
        EXPECT_EQ(hub->socket().state(), QAbstractSocket::ConnectedState) << "its hub link stays";
    }
    QString memberToken(const QString& device = {}) {
        return backend->issueAccessToken(QString::fromLatin1(TestOffice::memberA), kFloodAccount, std::nullopt, device);
    }
    // Connections that announce the largest body and send one byte of it.
    void drip(const QString& token, const QHostAddress& from, int count) {
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<SlowReader>(backend->port(), from);
            ASSERT_TRUE(c->connected);
            QByteArray head = "POST /command HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
            if (!token.isEmpty()) head += "Authorization: Bearer " + token.toLatin1() + "\r\n";
            c->write(head + "Content-Length: " + QByteArray::number(kFloodMiB) + "\r\n\r\n{");
            slow.push_back(std::move(c));
        }
        // The backend took up each head (a refused one is answered, a taken one waits for its body).
        ASSERT_TRUE(corvane::testing::runReadyEvents());
    }
    void hubClients(const std::function<QString(int)>& token, const std::function<QString(int)>& device,
                    const char* email, int count) {
        for (int i = 0; i < count; ++i) {
            auto c = std::make_unique<HubClient>(backend->baseUrl(), token(i),
                                                 identityFor(QString::fromLatin1(email), kFloodAccount, device(i)));
            c->connectToHub();
            hubs.push_back(std::move(c));
        }
        ASSERT_TRUE(corvane::testing::settle());
    }
    QString honest;
    std::unique_ptr<HubClient> hub;
    std::vector<std::unique_ptr<SlowReader>> slow;
    std::vector<std::unique_ptr<HubClient>> hubs;
};

TEST_F(BackendFloodTest, TheHonestComputerIsServedThroughEveryFlood) {
    const FloodRow rows[] = {
        {"connections without a token announcing the largest body, a byte each, from another address",
         [](BackendFloodTest& t) { t.drip({}, kFloodOtherAddress, 16); },
         [](BackendFloodTest& t) { EXPECT_LE(t.backend->httpServer().bufferedBodyBytes(), 16); }},
        {"the same from the honest computer's own address",
         [](BackendFloodTest& t) { t.drip({}, QHostAddress::LocalHost, 16); },
         [](BackendFloodTest& t) { EXPECT_LE(t.backend->httpServer().bufferedBodyBytes(), 16); }},
        {"a member's token announcing the largest body, a byte each",
         [](BackendFloodTest& t) { t.drip(t.memberToken(), kFloodOtherAddress, 16); },
         [](BackendFloodTest& t) { EXPECT_LE(t.backend->httpServer().bufferedBodyBytes(), 16); }},
        {"a member's sign-ins under made-up ids, each on the hub",
         [](BackendFloodTest& t) {
             t.hubClients(
                 [&t](int i) {
                     const HttpResult r = t.postLogin(TestOffice::memberA, QStringLiteral("fake-%1").arg(i),
                                                      QStringLiteral("made-up-key-%1-0123456789abcdefghijklmn").arg(i));
                     return textOf(r.json().value_or(Json::object()), "accessToken");
                 },
                 [](int i) { return QStringLiteral("fake-%1").arg(i); }, TestOffice::memberA, 10);
         },
         [](BackendFloodTest& t) { EXPECT_LE(t.backend->hub().connectionCount(kFloodAccount), 1 + 6); }},
        {"a member's token of no device naming a new id per connection",
         [](BackendFloodTest& t) {
             const QString token = t.memberToken();
             t.hubClients([token](int) { return token; }, [](int i) { return QStringLiteral("made-up-%1").arg(i); },
                          TestOffice::memberA, 10);
         },
         [](BackendFloodTest& t) { EXPECT_LE(t.backend->hub().connectionCount(kFloodAccount), 1 + 2); }},
        {"the honest computer's own login under made-up ids",
         [](BackendFloodTest& t) {
             t.hubClients(
                 [&t](int i) {
                     const HttpResult r = t.postLogin(TestOffice::ownerA, QStringLiteral("owner-fake-%1").arg(i),
                                                      QStringLiteral("made-up-key-%1-0123456789abcdefghijklmn").arg(i));
                     return textOf(r.json().value_or(Json::object()), "accessToken");
                 },
                 [](int i) { return QStringLiteral("owner-fake-%1").arg(i); }, TestOffice::ownerA, 10);
         },
         [](BackendFloodTest& t) { EXPECT_LE(t.backend->hub().connectionCount(kFloodAccount), 6); }},
        {"two logins from the honest computer's address past its cap",
         [](BackendFloodTest& t) {
             for (const char* email : {TestOffice::memberA, TestOffice::both})
                 t.hubClients(
                     [&t, email](int i) {
                         return t.backend->issueAccessToken(QString::fromLatin1(email), kFloodAccount, std::nullopt,
                                                            QStringLiteral("%1-%2").arg(QLatin1String(email)).arg(i));
                     },
                     [email](int i) { return QStringLiteral("%1-%2").arg(QLatin1String(email)).arg(i); }, email, 6);
         },
         [](BackendFloodTest& t) { EXPECT_LE(t.backend->hub().connectionCount(kFloodAccount), 10); }},
        {"a member's connections asking for large signal lists and reading none",
         [](BackendFloodTest& t) {
             Account* a = t.backend->state().account(kFloodAccount);
             const QDateTime start = QDateTime::currentDateTimeUtc();
             for (int i = 0; i < 60; ++i) {
                 Signal s;
                 s.id = QStringLiteral("large-%1").arg(i);
                 s.channels = {QString::fromLatin1(TestOffice::userChannelA)};
                 s.message = QString(40 * 1024, u'm');
                 s.createdAt = start.addSecs(i);
                 a->addPage(s);
             }
             const QString token = t.memberToken();
             for (int i = 0; i < 16; ++i) {
                 auto c = std::make_unique<SlowReader>(t.backend->port(), kFloodOtherAddress);
                 ASSERT_TRUE(c->connected);
                 // Each asks for a list of its own, so no two answers are one.
                 c->write(rawPost("/query",
                                  Json{{"MessageName", "QuerySignalList"},
                                       {"AccountId", TestOffice::accountA},
                                       {"ChannelId", TestOffice::userChannelA},
                                       {"NumberOfLastSignals", 60 - i}},
                                  token));
                 t.slow.push_back(std::move(c));
             }
             ASSERT_TRUE(waitUntil([&t] { return t.backend->requestsTo(QStringLiteral("/query")).size() >= 16; }));
             ASSERT_TRUE(corvane::testing::settle());
         },
         [](BackendFloodTest& t) {
             // The caller's bound and the one answer that found room under it.
             EXPECT_LE(t.backend->httpServer().unreadAnswerBytes(), 4 * kFloodMiB + 3 * kFloodMiB);
         }},
    };
    for (const FloodRow& row : rows) {
        SCOPED_TRACE(row.what);
        slow.clear();
        hubs.clear();
        hub.reset();
        start({});
        honestComputerIsServed(0);
        row.flood(*this);
        row.bounded(*this);
        honestComputerIsServed(1);
        row.bounded(*this);
        // When the flood ends, what it held is let go.
        slow.clear();
        hubs.clear();
        EXPECT_TRUE(waitUntil([this] {
            return backend->httpServer().unreadAnswerBytes() == 0 && backend->httpServer().bufferedBodyBytes() == 0 &&
                   backend->hub().connectionCount(kFloodAccount) == 1;
        }));
        honestComputerIsServed(2);
    }
}

TEST_F(BackendFloodTest, ABodyFallingBehindTheMinimumRateIsRefused) {
    BackendSettings settings;
    settings.httpLimits.bodyGraceMs = 0;
    settings.httpLimits.minBodyBytesPerSecond = 1;
    start(settings);
    SlowReader dripping(backend->port());
    ASSERT_TRUE(dripping.connected);
    dripping.write("POST /command HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + memberToken().toLatin1() +
                   "\r\nContent-Length: 1000\r\n\r\n{");
    dripping.socket.setReadBufferSize(0);
    QByteArray answer;
    ASSERT_TRUE(waitUntil([&] {
        answer += dripping.socket.readAll();
        return answer.contains("\r\n\r\n");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 408")) << answer.left(60).toStdString();
    EXPECT_TRUE(answer.contains("too slow"));
    EXPECT_EQ(backend->httpServer().bufferedBodyBytes(), 0);
}

}  // namespace
}  // namespace corvane::backend::testing
