// The local backend's HTTP layer and its controls: bad input, route rules, the
// "Date" and "Age" headers, the request recorder and the state file.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace corvane::backend::testing {
namespace {

// Each test starts with the office backend running and an access token for ownerA in accountA.
// Well-formed requests go through the inherited http client. Malformed or split ones go through
// raw(), because an HTTP client class would not send them. Many tests end with a normal query,
// which shows that the abuse before it did not stop the backend.
class BackendHttpTest : public BackendClientTest {
protected:
    void SetUp() override {
        // A fatal failure here returns before the next line uses backend, and GoogleTest then
        // skips the test body, so the tests can use backend and token without checking them.
        ASSERT_TRUE(startOffice());
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    }

    // Writes raw bytes on a fresh connection and reads until the server closes it or the answer is complete.
    QByteArray raw(const QList<QByteArray>& pieces) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend->port());
        // This is an EXPECT because the ASSERT macros return without a value and so do not compile
        // in a function that returns one. If the connection fails, the caller gets whatever was
        // read, normally nothing, and its own check fails as well.
        EXPECT_TRUE(socket.waitForConnected(corvane::testing::kSpyWaitMs));
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            // Without the flush the pieces could pile up in the socket's write buffer and leave as
            // one block, which would defeat the split. The event loop then gets a turn before the
            // next piece is written.
            socket.flush();
            QCoreApplication::processEvents();
        }
        QByteArray answer;
        // The blank line ends the headers, so a body may still be on its way when this stops. That
        // is enough for callers that look at the status line. The state check ends the wait when
        // the server closes without sending full headers, and the last readAll picks up bytes that
        // arrived after the final poll.
        corvane::testing::waitUntil([&] {
            answer += socket.readAll();
            return socket.state() != QAbstractSocket::ConnectedState || answer.contains("\r\n\r\n");
        });
        return answer + socket.readAll();
    }

    Json queryChannels() { return Json{{"MessageName", "QueryChannelList"}, {"AccountId", TestOffice::accountA}}; }

    QString token;
};

TEST_F(BackendHttpTest, BadInputGetsA400WithAReasonAndTheBackendKeepsServing) {
    struct Case {
        const char* name;
        QString path;
        QByteArray body;
        int status;
    };
    // The rows go deeper step by step: bytes that do not parse, JSON of the wrong shape, an
    // unknown or absent name, and then known commands that point at a channel or page that does
    // not exist. All of these expect 400. The unknown route is the one row that expects 404.
    const std::vector<Case> cases = {
        {"malformed JSON command", QStringLiteral("/command"), "{\"MessageName\":", 400},
        {"command that is an array", QStringLiteral("/command"), "[1,2]", 400},
        {"unknown command", QStringLiteral("/command"),
         dumpJson(command({{"MessageName", "FormatDisk"}}, TestOffice::accountA, "d")), 400},
        {"command without name", QStringLiteral("/command"),
         dumpJson(command(Json::object(), TestOffice::accountA, "d")), 400},
        {"unknown query", QStringLiteral("/query"),
         R"({"MessageName":"QueryEverything","AccountId":"aaaaaaaa-0000-4000-8000-00000000000a"})", 400},
        {"query not JSON", QStringLiteral("/query"), "\xff\xfe", 400},
        {"broadcast to an unknown channel", QStringLiteral("/command"),
         dumpJson(command({{"MessageName", "BroadcastSignal"},
                           {"SignalId", "x"},
                           {"Message", ""},
                           {"ComposedMessage", Json::array()},
                           {"ChannelIds", Json::array({"nope"})}},
                          TestOffice::accountA, "d")),
         400},
        {"ack of an unknown page", QStringLiteral("/command"),
         dumpJson(command(
             {{"MessageName", "AcknowledgeSignal"}, {"SignalId", "nope"}, {"ChannelId", ""}, {"ExpectedVersion", 0}},
             TestOffice::accountA, "d")),
         400},
        {"unknown route", QStringLiteral("/v1/nothing"), "{}", 404},
    };
    for (const auto& c : cases) {
        // The body is sent as raw bytes because several rows are not valid JSON. The token is good
        // in each row, so a refusal comes from the path or the body and not from the login.
        const auto r =
            http->send("POST", c.path, c.body,
                       {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token.toLatin1()}});
        EXPECT_EQ(r.status, c.status) << c.name;
        const auto j = r.json();
        // The next line dereferences the parsed answer, so a reply that is not a JSON object has
        // to end the test here. The case name in the message tells which row it was.
        ASSERT_TRUE(j && j->is_object()) << c.name;
        EXPECT_FALSE(textOf(*j, "error").isEmpty()) << c.name;
    }
    EXPECT_EQ(http->postJson(QStringLiteral("/query"), queryChannels(), token).status, 200);
}

TEST_F(BackendHttpTest, RawHttpEdgeCases) {
    // Split byte by byte, the request is still read whole.
    const QByteArray request = "HEAD /messagehub HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    QList<QByteArray> bytes;
    // Even the closing "\r\n\r\n" arrives in four pieces, so the end of the headers has to be
    // found across reads and not within a single one.
    for (char ch : request) bytes << QByteArray(1, ch);
    EXPECT_TRUE(raw(bytes).startsWith("HTTP/1.1 200 OK\r\n"));

    EXPECT_TRUE(raw({"NONSENSE\r\n\r\n"}).startsWith("HTTP/1.1 400 "));
    // An oversized body is refused from its Content-Length, before it is read.
    EXPECT_TRUE(raw({"POST /command HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n"}).startsWith("HTTP/1.1 413 "));
    // The chunked body here is the empty one, a lone zero chunk, and it is still refused. The
    // backend wants a Content-Length and answers 411 when a body comes without it.
    EXPECT_TRUE(
        raw({"POST /command HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"}).startsWith("HTTP/1.1 411 "));
    // The filler is 40 * 1024 = 40960 bytes on one header line without a colon. The expected
    // answer is 431 and not 400, so the size limit has to take effect before the malformed line is
    // judged.
    EXPECT_TRUE(
        raw({"POST /command HTTP/1.1\r\n" + QByteArray(40 * 1024, 'a') + "\r\n\r\n"}).startsWith("HTTP/1.1 431 "));

    // A client that vanishes in the middle of a body does no harm.
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, backend->port());
        ASSERT_TRUE(socket.waitForConnected(corvane::testing::kSpyWaitMs));
        // The header promises 100 bytes and 9 follow, so the backend is still waiting for 91 when
        // abort() cuts the connection without a normal close.
        socket.write("POST /command HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"Message");
        socket.flush();
        socket.abort();
    }
    EXPECT_EQ(http->postJson(QStringLiteral("/query"), queryChannels(), token).status, 200);
}

TEST_F(BackendHttpTest, TwoRequestsShareOneKeptAliveConnection) {
    const QByteArray one = "HEAD /messagehub HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray two = "GET /v1/nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, backend->port());
    ASSERT_TRUE(socket.waitForConnected(corvane::testing::kSpyWaitMs));
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    // Both requests leave in one write, so the server has to find where the first ends and keep
    // the rest. HTTP/1.1 keeps a connection open by default, and the second request asks for the
    // close, so the disconnect tells the test that both answers are in.
    socket.write(one + two);
    ASSERT_TRUE(corvane::testing::waitForCount(closed, 1));
    const QByteArray answers = socket.readAll();
    EXPECT_TRUE(answers.startsWith("HTTP/1.1 200 OK"));
    EXPECT_TRUE(answers.contains("HTTP/1.1 404 Not Found"));
}

TEST_F(BackendHttpTest, RouteRulesForceStatusesPerRouteAndCommand) {
    // The part after "#" narrows the rule to one MessageName. Its count of 1 is used up by the
    // first query, so the same query gets 200 right after. The rule on plain "/query" further down
    // also catches QueryLayouts and returns its given body byte for byte.
    backend->setRouteRule(QStringLiteral("/query#QueryChannelList"), RouteRule::forceStatus(503, 1));
    EXPECT_EQ(http->postJson(QStringLiteral("/query"), queryChannels(), token).status, 503);
    EXPECT_EQ(http->postJson(QStringLiteral("/query"), queryChannels(), token).status, 200);

    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(403, -1, R"({"error":"refused"})"));
    const auto refused = http->postJson(QStringLiteral("/query"), Json{{"MessageName", "QueryLayouts"}}, token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, R"({"error":"refused"})");
    backend->clearRouteRules();

    backend->setRouteRule(QStringLiteral("/messagehub/negotiate"), RouteRule::forceStatus(401));
    // The hub client negotiates over HTTP before it opens a WebSocket, so a forced 401 stops it at
    // that step and the reason carries the status.
    HubClient client(backend->baseUrl(), token,
                     identityFor(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("d")));
    QString why;
    EXPECT_FALSE(client.connectToHub(&why));
    EXPECT_EQ(why, QStringLiteral("negotiate HTTP 401"));
}

TEST_F(BackendHttpTest, RouteRulesDelayHangOrDrop) {
    backend->setRouteRule(QStringLiteral("/v1/account"), RouteRule::delayBy(100));
    const auto delayed = http->get(QStringLiteral("/v1/account"), token);
    EXPECT_EQ(delayed.status, 200);
    EXPECT_EQ((*delayed.json())["accountUid"], TestOffice::accountA);

    backend->setRouteRule(QStringLiteral("/v1/account"), RouteRule::hangUp());
    const auto hung =
        http->send("GET", QStringLiteral("/v1/account"), {}, {{"Authorization", "Bearer " + token.toLatin1()}}, 300);
    // A hung request gets no answer at all, so the client has to give up by itself, and Qt reports
    // a reply that was aborted on this side as OperationCanceledError.
    EXPECT_EQ(hung.error, QNetworkReply::OperationCanceledError);

    backend->setRouteRule(QStringLiteral("/v1/account"), RouteRule::dropConnection());
    const auto dropped = http->get(QStringLiteral("/v1/account"), token);
    // Status 0 means that no HTTP status line came back. Which network error Qt reports for a cut
    // connection can differ, so the test asks just for some error.
    EXPECT_EQ(dropped.status, 0);
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
}

TEST_F(BackendHttpTest, DateAndAgeHeadersCanBeSet) {
    const auto normal = http->send("HEAD", QStringLiteral("/messagehub"));
    EXPECT_FALSE(normal.header("Date").isEmpty());
    EXPECT_TRUE(normal.header("Age").isEmpty());
    // The one-digit day, hour, minute and second show the zero padding HTTP dates need: 2, 3, 4
    // and 5 become "02" and "03:04:05". The time is given in UTC, because a local time would shift
    // the expected text with the machine's zone.
    backend->setDateHeader(QDateTime(QDate(2030, 1, 2), QTime(3, 4, 5), Qt::UTC));
    backend->setAgeHeader(QByteArray("7"));
    const auto set = http->send("HEAD", QStringLiteral("/messagehub"));
    EXPECT_EQ(set.header("Date"), "Wed, 02 Jan 2030 03:04:05 GMT");
    EXPECT_EQ(set.header("Age"), "7");
}

TEST_F(BackendHttpTest, RecorderKeepsRawBodiesHeadersInOrderAndTimes) {
    backend->setRecordBodies(true);
    QSignalSpy recorded(backend.get(), &LocalBackend::requestRecorded);
    const QByteArray body = R"({"MessageName":"QueryChannelList","AccountId":"aaaaaaaa-0000-4000-8000-00000000000a"})";
    http->send("POST", QStringLiteral("/query"), body,
               {{"Content-Type", "application/json"},
                {"Accept", "application/json"},
                {"Authorization", "Bearer " + token.toLatin1()}});
    http->send("HEAD", QStringLiteral("/messagehub"));
    // The count is read without waiting, so each request must have been recorded by the time its
    // answer reached the client.
    ASSERT_EQ(recorded.count(), 2);
    const auto all = backend->requests();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].method, "POST");
    EXPECT_EQ(all[0].path, QStringLiteral("/query"));
    EXPECT_EQ(all[0].body, body);
    EXPECT_EQ(all[0].messageName(), QStringLiteral("QueryChannelList"));
    QList<QByteArray> names;
    // Header names are case-insensitive, so they are lowered before the search. Comparing
    // positions, and not the whole list, leaves room for headers that Qt adds itself.
    for (const auto& [key, value] : all[0].headers) names << key.toLower();
    EXPECT_LT(names.indexOf("content-type"), names.indexOf("accept"));
    EXPECT_LT(names.indexOf("accept"), names.indexOf("authorization"));
    // Two quick requests can fall into the same millisecond, so equal times are accepted.
    EXPECT_LE(all[0].elapsedMs, all[1].elapsedMs);
    EXPECT_EQ(backend->requestsTo(QStringLiteral("/messagehub")).size(), 1);
    backend->clearRequests();
    EXPECT_TRUE(backend->requests().isEmpty());
}

TEST_F(BackendHttpTest, RecorderKeepsOnlyTheLatestRequests) {
    // A backend left running keeps a bounded tail of what it served, not everything.
    EXPECT_GT(BackendSettings{}.maxRecordedRequests, 0);
    BackendSettings settings;
    settings.maxRecordedRequests = 3;
    auto small = startBackend(settings);
    ASSERT_TRUE(small);
    Http h(small->baseUrl());
    QSignalSpy recorded(small.get(), &LocalBackend::requestRecorded);
    for (int i = 0; i < 5; ++i) h.send("GET", QStringLiteral("/nowhere/%1").arg(i));
    EXPECT_EQ(recorded.count(), 5);
    // Requests 0 to 4 were served with a limit of 3, so 0 and 1 have gone and the list runs from 2
    // to 4, oldest first. The signal still fired five times: the limit trims the stored list and
    // not the notifications.
    const auto kept = small->requests();
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[0].path, QStringLiteral("/nowhere/2"));
    EXPECT_EQ(kept[2].path, QStringLiteral("/nowhere/4"));
}

TEST_F(BackendHttpTest, StateFileKeepsChangesAcrossRestartsWithoutPasswords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BackendSettings settings;
    settings.statePath = dir.filePath(QStringLiteral("state.json"));
    {
        // The inner scope destroys the first backend before the file is read and before the second
        // one starts on the same path, so the two do not use the file at the same time.
        auto first = startBackend(settings);
        ASSERT_TRUE(first);
        Http h(first->baseUrl());
        const auto created = h.postJson(QStringLiteral("/command"),
                                        command({{"MessageName", "CreateChannel"},
                                                 {"ChannelId", "c0000000-0000-4000-8000-0000000000c5"},
                                                 {"ChannelName", "  Lab  "},
                                                 {"Type", 5},
                                                 {"LayoutId", ""},
                                                 {"EmergencySound", 1},
                                                 {"SignalSound", 9},
                                                 {"SignalExpirationInMinutes", 1},
                                                 {"ReadOnlySignals", false}},
                                                TestOffice::accountA, QStringLiteral("d")),
                                        first->issueAccessToken(TestOffice::ownerA, TestOffice::accountA));
        ASSERT_EQ(created.status, 200);
    }
    QFile file(settings.statePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_FALSE(saved.contains(TestOffice::password));

    auto second = startBackend(settings);
    ASSERT_TRUE(second);
    Http h(second->baseUrl());
    const auto list = h.postJson(QStringLiteral("/query"), queryChannels(),
                                 second->issueAccessToken(TestOffice::ownerA, TestOffice::accountA));
    ASSERT_EQ(list.status, 200);
    const Json items = (*list.json())["Items"];
    ASSERT_EQ(items.size(), 5u);
    // The new channel comes last, after four others. Its name was sent as "  Lab  " and returns
    // without the spaces, and its SignalSound was sent as 9 and returns as 1, so the cleaned
    // values are what survives the restart.
    EXPECT_EQ(items[4]["Name"], "Lab");
    EXPECT_EQ(items[4]["signalSoundReceived"], 1);
    // Logins still sign in with the seed's passwords.
    EXPECT_EQ(
        h.postJson(QStringLiteral("/v1/login"), Json{{"email", TestOffice::ownerA}, {"password", TestOffice::password}})
            .status,
        200);
}

}  // namespace
}  // namespace corvane::backend::testing
