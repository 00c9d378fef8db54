// The local backend under hostile HTTP clients on the same machine: deep JSON,
// oversized and refused bodies, slow and silent connections, too many connections,
// foreign ids. Each attack runs over real sockets and a normal client is served
// throughout.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "models/signals/seeded_signal.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace corvane::backend::testing {
namespace {

constexpr qint64 kMiB = 1024 * 1024;

// About 65,000 levels (131 KB) under the member a route reads first; fewer for a request without
// a token, whose body is at most 64 KiB.
QByteArray deeplyNested(const char* key, int levels = 65000) {
    return "{\"" + QByteArray(key) + "\":" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}

// A raw client: connects (optionally from another loopback address), writes, reads.
class RawClient {
public:
    explicit RawClient(quint16 port, const QHostAddress& from = QHostAddress::LocalHost) {
        if (from != QHostAddress::LocalHost) socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
        connected = socket.waitForConnected(corvane::testing::kSpyWaitMs);
    }
    void write(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // Reads until a whole answer head arrived or the server closed; `wait` false takes only
    // what has arrived.
    QByteArray answer(bool wait = true) {
        received += socket.readAll();
        if (wait)
            corvane::testing::waitUntil([&] {
                received += socket.readAll();
                return received.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
            });
        received += socket.readAll();
        return received;
    }
    bool waitForClose() {
        return corvane::testing::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
    }

    QTcpSocket socket;
    QByteArray received;
    bool connected = false;
};

class BackendHostileHttpTest : public BackendClientTest {
protected:
    void start(BackendSettings settings = {}) {
        ASSERT_TRUE(startOffice(settings));
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    }
    void SetUp() override { start(); }

    // A normal client's query, answered in full.
    bool servesNormalClients() {
        const auto r =
            http->postJson(QStringLiteral("/query"),
                           Json{{"MessageName", "QueryChannelList"}, {"AccountId", TestOffice::accountA}}, token);
        return r.status == 200 && r.json() && (*r.json())["Items"].size() == 4u;
    }
    HttpResult page(const QString& id, const QString& message, const char* channel = TestOffice::masterA) {
        return http->postJson(QStringLiteral("/command"),
                              command({{"MessageName", "BroadcastSignal"},
                                       {"SignalId", toStd(id)},
                                       {"Message", toStd(message)},
                                       {"ComposedMessage", Json::array()},
                                       {"ChannelIds", Json::array({channel})}},
                                      TestOffice::accountA, QStringLiteral("dev-1")),
                              token);
    }

    // As many pages in the master channel as a signal list answers, one a second, newest last.
    void fillMasterChannel(const QString& prefix, qsizetype messageChars) {
        Account* a = backend->state().account(QString::fromLatin1(TestOffice::accountA));
        const QDateTime start = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < Account::maxPagesPerChannel; ++i) {
            Signal s;
            s.id = prefix + QString::number(i);
            s.channels = {QString::fromLatin1(TestOffice::masterA)};
            s.message = QString(messageChars, u'm');
            s.createdAt = start.addSecs(i);
            a->addPage(s);
        }
    }
    // A client that asks for the longest signal list `times` over and reads nothing.
    std::unique_ptr<RawClient> askWithoutReading(int times) const {
        auto silent = std::make_unique<RawClient>(backend->port());
        EXPECT_TRUE(silent->connected);
        silent->socket.setReadBufferSize(1);
        const QByteArray request = signalListRequest();
        for (int i = 0; i < times; ++i) silent->write(request);
        return silent;
    }
    QByteArray signalListRequest() const {
        return rawPost(
            "/query",
            Json{{"MessageName", "QuerySignalList"}, {"AccountId", TestOffice::accountA}, {"NumberOfLastSignals", 500}},
            token);
    }

    QString token;
};

TEST_F(BackendHostileHttpTest, DeeplyNestedBodiesAreRefusedOnEveryRoute) {
    struct Case {
        const char* path;
        const char* key;
        bool withToken;
        int status;
    };
    const Case cases[] = {
        {"/query", "MessageName", false, 401},
        {"/command", "MessageName", false, 401},
        {"/query", "MessageName", true, 400},
        {"/command", "MessageName", true, 400},
        {"/command", "AccountId", true, 400},
        {"/v1/login", "email", false, 400},
        {"/v1/token/refresh", "refreshToken", false, 400},
        {"/api/v1/authentication/signin", "Email", false, 400},
    };
    for (const auto& c : cases) {
        const QByteArray body = deeplyNested(c.key, c.withToken ? 65000 : 30000);
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
        if (c.withToken) headers.append({"Authorization", "Bearer " + token.toLatin1()});
        const auto r = http->send("POST", QString::fromLatin1(c.path), body, headers);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_TRUE(servesNormalClients()) << c.path;
    }
    // A route rule looks at the body's name too.
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), RouteRule::forceStatus(503));
    EXPECT_EQ(http->send("POST", QStringLiteral("/command"), deeplyNested("MessageName", 30000)).status, 401);
    // Without a token, a body over 64 KiB is not read at all.
    EXPECT_EQ(http->send("POST", QStringLiteral("/command"), deeplyNested("MessageName")).status, 413);
    EXPECT_TRUE(servesNormalClients());
}

TEST_F(BackendHostileHttpTest, RefusedBodiesDoNotFillTheRecorder) {
    // Posts whose bodies together are many times the recorder's budget: it keeps heads only, so
    // every request stays listed. The server's clocks are set far out, so a slow machine's
    // transfer is answered rather than cut. (Without a token a body this large is not read.)
    BackendSettings budget;
    budget.maxRecordedBytes = kMiB;
    budget.httpLimits.headTimeoutMs = 10 * 60 * 1000;
    budget.httpLimits.bodyTimeoutMs = 10 * 60 * 1000;
    start(budget);
    const QByteArray big(kMiB, 'x');
    const QList<QPair<QByteArray, QByteArray>> bearer{{"Authorization", "Bearer " + token.toLatin1()}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(http->send("POST", QStringLiteral("/command"), big, bearer).status, 400) << "not JSON";
    EXPECT_EQ(backend->requestsTo(QStringLiteral("/command")).size(), 8) << "no request was pushed out by a body";
    for (const auto& r : backend->requests()) EXPECT_TRUE(r.body.isEmpty()) << "no test asked for bodies";
    EXPECT_LE(backend->recordedBytes(), budget.maxRecordedBytes);

    // A test that asks for bodies gets them, still within the byte budget.
    BackendSettings settings;
    settings.recordBodies = true;
    settings.maxRecordedBytes = kMiB;
    auto small = startBackend(settings);
    ASSERT_TRUE(small);
    Http h(small->baseUrl());
    const QList<QPair<QByteArray, QByteArray>> smallBearer{
        {"Authorization", "Bearer " + small->issueAccessToken(TestOffice::ownerA, TestOffice::accountA).toLatin1()}};
    const QByteArray part(300 * 1024, 'y');
    for (int i = 0; i < 6; ++i) h.send("POST", QStringLiteral("/nowhere/%1").arg(i), part, smallBearer);
    const auto kept = small->requests();
    EXPECT_LE(small->recordedBytes(), kMiB);
    ASSERT_GE(kept.size(), 1);
    EXPECT_LE(kept.size(), 3);
    EXPECT_EQ(kept.last().path, QStringLiteral("/nowhere/5"));
    EXPECT_EQ(kept.last().body, part);
    // Bigger than the whole budget: kept without its body.
    h.send("POST", QStringLiteral("/huge"), QByteArray(2 * kMiB, 'z'), smallBearer);
    EXPECT_EQ(small->requests().last().path, QStringLiteral("/huge"));
    EXPECT_TRUE(small->requests().last().body.isEmpty());
    EXPECT_TRUE(servesNormalClients());
}

TEST_F(BackendHostileHttpTest, SlowIdleAndExcessConnectionsAreClosedWhileOthersAreServed) {
    // Short enough to wait out, long enough that a normal client on a busy machine is read
    // before its connection's clock runs out.
    BackendSettings settings;
    settings.httpLimits.headTimeoutMs = 1000;
    settings.httpLimits.bodyTimeoutMs = 1000;
    settings.httpLimits.idleTimeoutMs = 1000;
    settings.httpLimits.maxConnectionsPerAddress = 20;
    settings.httpLimits.maxConnections = 60;
    start(settings);
    const QHostAddress attacker(QStringLiteral("127.0.0.2"));

    // Dripped heads, a dripped body and silent connections, all from one address, more than it may hold.
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 30; ++i) {
        auto c = std::make_unique<RawClient>(backend->port(), attacker);
        ASSERT_TRUE(c->connected);
        if (i % 3 == 0) c->write("POST /query HTTP/1.1\r\nHost: x\r\n");
        if (i % 3 == 1) c->write("POST /query HTTP/1.1\r\nContent-Length: 100\r\n\r\n{");
        slow.push_back(std::move(c));
    }
    EXPECT_TRUE(servesNormalClients()) << "another address is served beside them";
    for (int round = 0; round < 3; ++round) {
        for (auto& c : slow) c->write("X");
        EXPECT_TRUE(servesNormalClients());
    }
    // Each is closed by its time-out, or earlier to make room for a newer one of its address.
    for (auto& c : slow) EXPECT_TRUE(c->waitForClose());
    EXPECT_TRUE(servesNormalClients());
    EXPECT_LE(backend->httpConnectionCount(), 2);

    // A kept-alive connection that goes quiet is closed too.
    RawClient idle(backend->port());
    idle.write("HEAD /messagehub HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_TRUE(idle.answer().startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(idle.waitForClose());
}

TEST_F(BackendHostileHttpTest, AClientThatReadsNoAnswersIsNotQueuedForWithoutBound) {
    BackendSettings settings;
    settings.httpLimits.idleTimeoutMs = 1000;
    settings.httpLimits.drainTotalMs = 1000;
    start(settings);
    fillMasterChannel(QStringLiteral("listed-"), 200);
    resetResidentPeak();
    const qint64 before = residentBytes();
    // Each answer is about 250 KB; 160 of them are asked for at once and none is read.
    const auto silent = askWithoutReading(160);
    EXPECT_TRUE(servesNormalClients());
    // It reads nothing, so it cannot see the close; the backend's count tells.
    EXPECT_TRUE(corvane::testing::waitUntil([this] { return backend->httpConnectionCount() == 0; }))
        << "closed once it stayed silent";
    EXPECT_LT(residentPeakBytes() - before, memoryBound(24 * kMiB)) << "40 MB of answers were not kept waiting";
    EXPECT_TRUE(servesNormalClients());
}

TEST_F(BackendHostileHttpTest, TheAnswerToARefusedRequestReachesTheClient) {
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray status;
    };
    const Case cases[] = {
        // The head announces 20 MiB and the client goes on sending: the refusal comes while
        // unread bytes wait, which a plain close would answer with a reset.
        {"body over the limit",
         "POST /command HTTP/1.1\r\nHost: x\r\nContent-Length: 20971520\r\n\r\n" + QByteArray(2 * kMiB, 'x'),
         "HTTP/1.1 413"},
        {"head over the limit", "GET / HTTP/1.1\r\nX-Junk: " + QByteArray(200 * 1024, 'j'), "HTTP/1.1 431"},
    };
    for (const auto& c : cases) {
        RawClient client(backend->port());
        ASSERT_TRUE(client.connected);
        client.write(c.request);
        EXPECT_TRUE(client.answer().startsWith(c.status)) << c.name << ": " << client.received.left(60).toStdString();
        EXPECT_TRUE(servesNormalClients()) << c.name;
    }
}

// A body far over the limit, sent whole without waiting for "100 Continue": the backend
// reads the rest and drops it, so the refusal is read instead of lost to a reset.
TEST_F(BackendHostileHttpTest, TheRefusalOfABodyOverTheDrainBoundIsReadNotReset) {
    BackendSettings settings;
    settings.maxBodyBytes = kMiB / 2;
    settings.httpLimits.maxDrainBytes = kMiB / 2;
    start(settings);
    const QByteArray body(4 * kMiB, 'x');
    // A reset loses the answer in most tries, not all: several tries show it.
    for (int attempt = 0; attempt < 5; ++attempt) {
        RawClient client(backend->port());
        ASSERT_TRUE(client.connected);
        client.write("POST /command HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        EXPECT_TRUE(client.answer().startsWith("HTTP/1.1 413"))
            << attempt << ": " << client.received.left(60).toStdString() << " "
            << client.socket.errorString().toStdString();
        EXPECT_TRUE(client.waitForClose()) << attempt;
    }
    EXPECT_TRUE(servesNormalClients());
}

// 500 pages of 60 KB make a 30 MB list. The answer is bounded, newest pages first, and a
// client that never reads it holds no more than that.
TEST_F(BackendHostileHttpTest, AnAnswerIsBoundedAndAClientThatNeverReadsItHoldsNoMore) {
    fillMasterChannel(QStringLiteral("large-"), 60 * 1024);
    resetResidentPeak();
    const qint64 before = residentBytes();
    const auto silent = askWithoutReading(4);
    EXPECT_TRUE(servesNormalClients());
    EXPECT_LT(residentPeakBytes() - before, memoryBound(32 * kMiB)) << "4 answers of 30 MB were not built";

    // The client that does read gets the newest pages that fit the bound, whole.
    const auto list = http->postJson(
        QStringLiteral("/query"),
        Json{{"MessageName", "QuerySignalList"}, {"AccountId", TestOffice::accountA}, {"NumberOfLastSignals", 500}},
        token);
    ASSERT_EQ(list.status, 200);
    EXPECT_LE(list.body.size(), 4 * kMiB);
    const auto items = (*list.json())["items"];
    ASSERT_GT(items.size(), 10u);
    EXPECT_LT(items.size(), 500u);
    EXPECT_EQ(items[0]["signalId"], "large-499");
    // The answer says it was cut, and how many of the pages asked for were left out.
    EXPECT_EQ((*list.json())["truncated"], true);
    EXPECT_EQ((*list.json())["omitted"], 500 - items.size());
    EXPECT_EQ(models::parseSignalListItems(*list.json()).size(), qsizetype(items.size())) << "the app reads it";
    const auto whole = http->postJson(
        QStringLiteral("/query"),
        Json{{"MessageName", "QuerySignalList"}, {"AccountId", TestOffice::accountA}, {"NumberOfLastSignals", 5}},
        token);
    EXPECT_EQ((*whole.json())["truncated"], false);
    EXPECT_EQ((*whole.json())["omitted"], 0);
}

TEST_F(BackendHostileHttpTest, PagesAndCommandsHaveABoundedSize) {
    const auto big = page(QStringLiteral("big-page"), QString(100 * 1024, u'p'));
    EXPECT_EQ(big.status, 413);
    EXPECT_TRUE(textOf(*big.json(), "error").startsWith(u"page too large"));
    const auto huge = http->postJson(QStringLiteral("/command"),
                                     command({{"MessageName", "LogMessage"}, {"Message", std::string(3 * kMiB, 'l')}},
                                             TestOffice::accountA, QStringLiteral("dev-1")),
                                     token);
    EXPECT_EQ(huge.status, 413);
    EXPECT_TRUE(textOf(*huge.json(), "error").startsWith(u"command too large"));
    EXPECT_EQ(page(QStringLiteral("fine-page"), QString(1000, u'p')).status, 200);
    EXPECT_TRUE(servesNormalClients());
}

TEST_F(BackendHostileHttpTest, PagesKeptPerChannelAreBoundedAndTheDuplicateCheckHolds) {
    Account* a = backend->state().account(QString::fromLatin1(TestOffice::accountA));
    ASSERT_TRUE(a);
    const int extra = 40;
    for (int i = 0; i < Account::maxPagesPerChannel + extra; ++i) {
        Signal s;
        s.id = QStringLiteral("Page-%1").arg(i);
        s.channels = {QString::fromLatin1(i % 2 ? TestOffice::masterA : TestOffice::userChannelA)};
        s.createdAt = QDateTime::currentDateTimeUtc();
        a->addPage(s);
    }
    for (int i = 0; i < Account::maxPagesPerChannel + extra; ++i) {
        Signal s;
        s.id = QStringLiteral("Master-%1").arg(i);
        s.channels = {QString::fromLatin1(TestOffice::masterA)};
        a->addPage(s);
    }
    int master = 0;
    for (const Signal& s : a->pages) master += s.channels.contains(QString::fromLatin1(TestOffice::masterA));
    EXPECT_EQ(master, Account::maxPagesPerChannel);
    EXPECT_EQ(a->pages.size(), Account::maxPagesPerChannel + (Account::maxPagesPerChannel + extra) / 2)
        << "the other channel keeps its own";
    EXPECT_TRUE(a->hasPage(QStringLiteral("master-") + QString::number(Account::maxPagesPerChannel + extra - 1)));
    EXPECT_FALSE(a->hasPage(QStringLiteral("Master-0"))) << "the oldest went";
    // A retry of a kept page (any case) is taken without a second page.
    const qsizetype kept = a->pages.size();
    EXPECT_EQ(page(QStringLiteral("MASTER-100"), QStringLiteral("again")).status, 200);
    EXPECT_EQ(backend->state().account(QString::fromLatin1(TestOffice::accountA))->pages.size(), kept);
}

// An answer 200 means the page is on disk, so a kill right after it loses nothing; pages
// that arrive together share one write.
TEST_F(BackendHostileHttpTest, APageIsOnDiskBeforeItsAnswerAndABurstSharesWrites) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BackendSettings settings;
    settings.statePath = dir.filePath(QStringLiteral("state.json"));
    start(settings);
    const auto saved = [&] {
        QFile file(settings.statePath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Other devices are told of a page only once it is on disk: a kill cannot lose what they were shown.
    int pushes = 0, pushesBeforeTheWrite = 0;
    QObject::connect(&backend->hub(), &Hub::pushed, backend.get(), [&] {
        ++pushes;
        pushesBeforeTheWrite += !saved().contains("single\"");
    });
    ASSERT_EQ(page(QStringLiteral("single"), QStringLiteral("m")).status, 200);
    EXPECT_TRUE(saved().contains("single\""));
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(pushesBeforeTheWrite, 0);

    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<RawClient>(backend->port()));
        ASSERT_TRUE(clients.back()->connected);
    }
    const int writesBefore = backend->stateWrites();
    for (int i = 0; i < 20; ++i) {
        const QByteArray body =
            QByteArray::fromStdString(command({{"MessageName", "BroadcastSignal"},
                                               {"SignalId", toStd(QStringLiteral("burst-%1").arg(i))},
                                               {"Message", "m"},
                                               {"ComposedMessage", Json::array()},
                                               {"ChannelIds", Json::array({TestOffice::masterA})}},
                                              TestOffice::accountA, QStringLiteral("dev-1"))
                                          .dump());
        clients[size_t(i)]->write(
            "POST /command HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            "Authorization: Bearer " +
            token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    }
    for (int i = 0; i < 20; ++i) {
        const QByteArray answer = clients[size_t(i)]->answer();
        ASSERT_TRUE(answer.startsWith("HTTP/1.1 200")) << i << answer.left(200).toStdString();
        EXPECT_TRUE(saved().contains(QStringLiteral("burst-%1\"").arg(i).toUtf8())) << i;
    }
    EXPECT_LT(backend->stateWrites() - writesBefore, 20) << "pages that arrive together share writes";
}

TEST_F(BackendHostileHttpTest, ALayoutIdOfAnotherAccountIsAFreshIdForTheCaller) {
    const QString tokenB = backend->issueAccessToken(TestOffice::ownerB, TestOffice::accountB);
    const auto created = http->postJson(QStringLiteral("/command"),
                                        command({{"MessageName", "CreateLayout"},
                                                 {"LayoutId", TestOffice::layoutA},
                                                 {"Name", "B's board"},
                                                 {"IsDefault", false},
                                                 {"ItemSets", Json::array()}},
                                                TestOffice::accountB, QStringLiteral("dev-b")),
                                        tokenB);
    EXPECT_EQ(created.status, 200) << "answered as for a fresh id: " << created.body.toStdString();
    const auto mine = http->postJson(
        QStringLiteral("/query"), Json{{"MessageName", "QueryLayout"}, {"AggregateId", TestOffice::layoutA}}, tokenB);
    ASSERT_EQ(mine.status, 200);
    EXPECT_EQ((*mine.json())["Name"], "B's board");
    const auto theirs = http->postJson(
        QStringLiteral("/query"), Json{{"MessageName", "QueryLayout"}, {"AggregateId", TestOffice::layoutA}}, token);
    ASSERT_EQ(theirs.status, 200);
    EXPECT_EQ((*theirs.json())["Name"], "Main Board");
    // In the caller's own space the id is taken.
    EXPECT_EQ(http->postJson(QStringLiteral("/command"),
                             command({{"MessageName", "CreateLayout"},
                                      {"LayoutId", TestOffice::layoutA},
                                      {"Name", "again"},
                                      {"ItemSets", Json::array()}},
                                     TestOffice::accountB, QStringLiteral("dev-b")),
                             tokenB)
                  .status,
              409);
}

}  // namespace
}  // namespace corvane::backend::testing
