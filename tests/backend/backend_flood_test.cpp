// Floods of bodies, hub connections and slow readers beside one honest computer: its pages,
// acknowledgements and sign-ins are served and pushed as usual, and what the flood makes the
// backend hold stays within bounds set by what the flooding client has proven.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QTcpSocket>
#include <QWebSocket>

#include <functional>
#include <memory>
#include <vector>

namespace corvane::backend::testing {
namespace {

using corvane::testing::waitUntil;

constexpr qint64 kFloodMiB = 1024 * 1024;
const QString kFloodAccount = QString::fromLatin1(TestOffice::accountA);
const QString kFloodFrontKey = QStringLiteral("front-desk-computer-key-0123456789abcdefghij");
const QHostAddress kFloodOtherAddress(QStringLiteral("127.0.0.2"));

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
        settings.hubLimits = hubLimits;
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
    // Pages of 40 KiB in one channel: a history of 2.4 MB with 60.
    void addLargeHistory(int pages = 60) {
        Account* a = backend->state().account(kFloodAccount);
        const QDateTime start = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < pages; ++i) {
            Signal s;
            s.id = QStringLiteral("large-%1").arg(i);
            s.channels = {QString::fromLatin1(TestOffice::userChannelA)};
            s.message = QString(40 * 1024, u'm');
            s.createdAt = start.addSecs(i);
            a->addPage(s);
        }
    }
    // Each asker's list is its own, so no two answers are one.
    static QByteArray largeHistoryAsk(const QString& token, int asker, int pages = 60) {
        return rawPost("/query",
                       Json{{"MessageName", "QuerySignalList"},
                            {"AccountId", TestOffice::accountA},
                            {"ChannelId", TestOffice::userChannelA},
                            {"NumberOfLastSignals", pages - asker % 2}},
                       token);
    }
    HubLimits hubLimits{2, 6, 10};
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
             t.addLargeHistory();
             const QString token = t.memberToken();
             for (int i = 0; i < 16; ++i) {
                 auto c = std::make_unique<SlowReader>(t.backend->port(), kFloodOtherAddress);
                 ASSERT_TRUE(c->connected);
                 c->write(t.largeHistoryAsk(token, i));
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

// 64 connections of one login ask for a large history twice each (the second ask pipelined)
// and read nothing; then they read. A large answer is built only while its caller has room
// for it, once per ask; the asks beyond wait unbuilt, or are answered 503 unbuilt once they
// waited too long; the honest computer is served while they wait, and so is another login's
// large ask while they are being answered.
TEST_F(BackendFloodTest, SlowReadersOfOneLoginCostOneBuildPerAskAndTakeTheirTurn) {
    struct Row {
        const char* what;
        int answerWaitMs;
    };
    const Row rows[] = {
        {"held past every wait", 600000},
        {"each wait ends in a refusal", 1},
    };
    constexpr int kReaders = 64;
    constexpr int kAsks = 2;
    // Histories of about 1.2 MB: the login's bound (4 MiB) lets a few be built while nothing is
    // read, as many more as the kernel's buffers take off the count.
    constexpr int kPages = 30;
    constexpr int kHeldBuilds = kReaders / 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        slow.clear();
        hub.reset();
        BackendSettings settings;
        settings.httpLimits.answerWaitMs = row.answerWaitMs;
        // The honest computer's hub link sends nothing while the readers take their time.
        settings.clientTimeoutMs = 0;
        start(settings);
        addLargeHistory(kPages);
        honestComputerIsServed(0);
        const HttpServer& server = backend->httpServer();
        const int takenBefore = server.largeRequestsTakenUp();
        const auto taken = [&] { return server.largeRequestsTakenUp() - takenBefore; };
        const QString token = memberToken();
        for (int i = 0; i < kReaders; ++i) {
            // A window that holds the answers back while they do not read, and lets them read
            // them at a pace once they do.
            auto c = std::make_unique<SlowReader>(backend->port(), kFloodOtherAddress, 64 * 1024);
            ASSERT_TRUE(c->connected);
            c->write(largeHistoryAsk(token, i, kPages).repeated(kAsks));
            slow.push_back(std::move(c));
            // Taken off the listen queue before it fills.
            if (i % 16 == 15) {
                ASSERT_TRUE(corvane::testing::runReadyEvents());
            }
        }
        // Every first ask is read; where it was answered 503, the ask behind it too.
        const qsizetype asked = row.answerWaitMs > 1000 ? kReaders : 2 * kReaders - kHeldBuilds;
        ASSERT_TRUE(waitUntil([&] { return backend->requestsTo(QStringLiteral("/query")).size() >= asked; }));
        ASSERT_TRUE(corvane::testing::settle());
        // Built while the login had room (what the kernel holds of each answer is not counted to
        // it); the rest wait unbuilt.
        const int heldBuilds = taken();
        EXPECT_LE(heldBuilds, kHeldBuilds);
        EXPECT_LE(server.unreadAnswerBytes(), 4 * kFloodMiB + 2 * kFloodMiB) << "the bound and one answer";
        if (row.answerWaitMs > 1000) {
            EXPECT_GE(server.largeRequestsWaiting(), kReaders - heldBuilds);
        }
        honestComputerIsServed(1);
        EXPECT_EQ(taken(), heldBuilds) << "nothing was built for the waiting asks meanwhile";

        // They read: each ask waiting is answered in its turn, one build a turn.
        for (auto& reader : slow) reader->readAnswers();
        honestComputerIsServed(2);
        const int takenByThen = taken();
        const auto other =
            http->postJson(QStringLiteral("/query"),
                           Json{{"MessageName", "QuerySignalList"},
                                {"AccountId", TestOffice::accountA},
                                {"ChannelId", TestOffice::userChannelA},
                                {"NumberOfLastSignals", kPages}},
                           backend->issueAccessToken(QString::fromLatin1(TestOffice::otherMemberA), kFloodAccount));
        EXPECT_EQ(other.status, 200);
        if (row.answerWaitMs > 1000) {
            // Between the honest computer's page and this answer, the readers' asks that were
            // answered are few: most still wait, each ask waiting is not built.
            EXPECT_GT(server.largeRequestsWaiting(), 0) << "another login's ask does not wait behind all of theirs";
            EXPECT_LT(takenByThen, kReaders * kAsks / 2) << "the honest computer is served between the builds";
        }
        const auto answers = [&] {
            int n = 0;
            for (const auto& reader : slow) n += static_cast<int>(reader->statuses.size());
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { return answers() == kReaders * kAsks; }, std::chrono::minutes(3)))
            << answers() << " answers";
        int built = 0;
        for (const auto& reader : slow)
            for (const int status : reader->statuses) {
                EXPECT_TRUE(status == 200 || (status == 503 && row.answerWaitMs <= 1000)) << status;
                built += status == 200 ? 1 : 0;
            }
        // One build per ask answered: the other login's ask is the one more.
        EXPECT_EQ(taken(), built + 1);
        if (row.answerWaitMs > 1000) {
            EXPECT_EQ(built, kReaders * kAsks);
        }
        slow.clear();
        EXPECT_TRUE(waitUntil([&] { return server.unreadAnswerBytes() == 0 && server.largeRequestsWaiting() == 0; }));
        honestComputerIsServed(3);
    }
}

// A large ask whose client leaves while its login has no room is let go at its time-out, with
// the copy of the socket it keeps for its answer, even though the login never reads.
TEST_F(BackendFloodTest, ALargeAskWhoseClientLeavesWhileItWaitsIsLetGoAtItsTimeOut) {
    BackendSettings settings;
    settings.httpLimits.answerWaitMs = 200;
    start(settings);
    addLargeHistory();
    const QString token = memberToken();
    for (int i = 0; i < 4; ++i) {
        auto c = std::make_unique<SlowReader>(backend->port(), kFloodOtherAddress);
        ASSERT_TRUE(c->connected);
        c->write(largeHistoryAsk(token, i));
        slow.push_back(std::move(c));
    }
    ASSERT_TRUE(corvane::testing::settle());
    ASSERT_FALSE(backend->httpServer().hasAnswerRoom(QStringLiteral("login ") + TestOffice::memberA));
    SlowReader leaver(backend->port(), kFloodOtherAddress);
    ASSERT_TRUE(leaver.connected);
    leaver.write(largeHistoryAsk(token, 5));
    ASSERT_TRUE(waitUntil([this] { return backend->httpServer().largeRequestsWaiting() >= 1; }));
    leaver.socket.abort();
    EXPECT_TRUE(waitUntil([this] { return backend->httpServer().largeRequestsWaiting() == 0; }));
    EXPECT_FALSE(backend->httpServer().hasAnswerRoom(QStringLiteral("login ") + TestOffice::memberA))
        << "it was let go, not taken up";
    honestComputerIsServed(0);
}

// At a descriptor limit of 1,024, 8 logins each open 128 hub links (their cap) beside the
// honest computer: the hub's links take their share of the sockets and no more, spread across
// the logins, and pages, sign-ins and a newcomer's hub link are served.
TEST_F(BackendFloodTest, HubLinksOfEightLoginsAtADescriptorLimitLeavePagesAndSignInsServed) {
    constexpr int kLogins = 8;
    constexpr int kLinksEach = 128;
    hubLimits = {4, kLinksEach, 4096};
    BackendSettings settings;
    settings.httpLimits.descriptorLimit = 1024;
    start(settings);
    const HttpServer& server = backend->httpServer();
    const int share = server.hubSocketBudget();
    EXPECT_LT(share, server.socketBudget());
    EXPECT_LT(share, kLogins * kLinksEach) << "the flood is more than the hub's share";
    honestComputerIsServed(0);

    // Negotiations expire on a clock the test moves, so the refused ones do not pile up.
    qint64 now = 0;
    backend->hub().setClock([&now] { return now; });
    std::vector<std::unique_ptr<QWebSocket>> links[kLogins];
    const QString ws = backend->baseUrl().replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    for (int l = 0; l < kLogins; ++l) {
        const QString email = QStringLiteral("hub-%1@a.test").arg(l);
        backend->state().logins << Login{email, email, QStringLiteral("user-hub-%1").arg(l), {}};
        backend->state().account(kFloodAccount)->members << Membership{email, QStringLiteral("member"), {}};
        const QString token = backend->issueAccessToken(email, kFloodAccount);
        for (int i = 0; i < kLinksEach; ++i) {
            const QString device = QStringLiteral("hub-%1-%2").arg(l).arg(i);
            const Json negotiated = backend->hub().negotiate(
                {kFloodAccount, device, email, QStringLiteral("user-hub-%1").arg(l), QString(), true});
            auto link = std::make_unique<QWebSocket>();
            QWebSocket* raw = link.get();
            QObject::connect(raw, &QWebSocket::connected, raw, [raw] {
                raw->sendTextMessage(QStringLiteral("{\"protocol\":\"json\",\"version\":1}\x1e"));
            });
            link->open(QUrl(
                ws +
                QStringLiteral("/messagehub?id=%1&access_token=%2").arg(textOf(negotiated, "connectionToken"), token)));
            links[l].push_back(std::move(link));
        }
        ASSERT_TRUE(waitUntil([&] {
            return std::none_of(links[l].begin(), links[l].end(), [](const auto& link) {
                return link->state() == QAbstractSocket::ConnectingState ||
                       link->state() == QAbstractSocket::HostLookupState;
            });
        }));
        ASSERT_TRUE(corvane::testing::settle());
        now += Hub::defaultPendingTimeoutMs + 1;
    }
    ASSERT_TRUE(corvane::testing::settle());
    const auto held = [&links](int l) {
        return static_cast<int>(std::count_if(links[l].begin(), links[l].end(), [](const auto& link) {
            return link->state() == QAbstractSocket::ConnectedState;
        }));
    };
    int all = 0;
    for (int l = 0; l < kLogins; ++l) {
        SCOPED_TRACE(l);
        // Spread across the logins: each holds about an eighth of what the honest computer leaves.
        EXPECT_GE(held(l), (share - 1) / kLogins - 2);
        EXPECT_LE(held(l), (share - 1) / kLogins + 2);
        all += held(l);
    }
    EXPECT_LE(all + 1, share);
    EXPECT_LE(server.hubSockets(), share + kLogins) << "a link that made room is let go";

    // Pages, acknowledgements and sign-ins, each on a new connection.
    for (int round = 1; round <= 5; ++round) {
        http = std::make_unique<Http>(backend->baseUrl());
        honestComputerIsServed(round);
    }
    // Eight computers at once, each paging and signing in on connections of their own.
    std::vector<std::unique_ptr<SlowReader>> burst;
    for (int i = 0; i < 8; ++i) {
        const QByteArray page = rawPost("/command",
                                        command({{"MessageName", "BroadcastSignal"},
                                                 {"SignalId", toStd(QStringLiteral("burst-%1").arg(i))},
                                                 {"Message", "Room 3"},
                                                 {"ChannelIds", Json::array({TestOffice::masterA})}},
                                                kFloodAccount, QStringLiteral("front-pc")),
                                        honest);
        const QByteArray signIn = rawPost("/v1/login",
                                          Json{{"email", TestOffice::ownerA},
                                               {"password", TestOffice::password},
                                               {"refreshable", true},
                                               {"deviceId", "front-pc"},
                                               {"deviceSecret", toStd(kFloodFrontKey)}},
                                          {});
        for (const QByteArray& request : {page, signIn}) {
            auto c = std::make_unique<SlowReader>(backend->port(), QHostAddress::LocalHost, 64 * 1024);
            ASSERT_TRUE(c->connected);
            c->write(request);
            c->readAnswers();
            burst.push_back(std::move(c));
        }
    }
    ASSERT_TRUE(waitUntil([&burst] {
        return std::all_of(burst.begin(), burst.end(), [](const auto& c) {
            return !c->statuses.isEmpty() || c->socket.state() == QAbstractSocket::UnconnectedState;
        });
    }));
    for (const auto& c : burst) EXPECT_EQ(c->statuses.value(0), 200);
    // A new computer of the office connects to the hub: the login holding the most makes room.
    const QString key = QStringLiteral("second-desk-computer-key-0123456789abcdefghi");
    const HttpResult signedIn = postLogin(TestOffice::ownerA, QStringLiteral("second-pc"), key);
    ASSERT_EQ(signedIn.status, 200);
    HubClient second(backend->baseUrl(), textOf(*signedIn.json(), "accessToken"),
                     identityFor(QString::fromLatin1(TestOffice::ownerA), kFloodAccount, QStringLiteral("second-pc")));
    QString why;
    EXPECT_TRUE(second.connectToHub(&why)) << why.toStdString();
    EXPECT_EQ(server.descriptorRefusals(), 0);
    honestComputerIsServed(6);

    // Once the links close, their sockets are counted out.
    for (auto& login : links) login.clear();
    EXPECT_TRUE(waitUntil([&] { return server.hubSockets() == 2; })) << server.hubSockets();
}

}  // namespace
}  // namespace corvane::backend::testing
