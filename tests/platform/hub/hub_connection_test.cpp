// The hub client against the local backend: negotiate, handshake, the first
// message, reconnects with a fresh token, keep-alive and server time-out on an
// injected clock, close messages, framing across WebSocket messages, refusals.

#include "platform/hub/hub_connection.h"

#include "backend/backend_test_support.h"
#include "platform/connect_failure.h"
#include "platform/hub/hub_test_support.h"
#include "support/await_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

namespace corvane::platform {
namespace {

using backend::LocalBackend;
using backend::RouteRule;
using backend::testing::TestOffice;
using models::Json;
using namespace std::chrono_literals;
using testing::Inbox;
using testing::LogCapture;
using testing::tryStart;

// Notes each question the connection puts to the retry policy and answers with the same short
// delay, so reconnect tests need no long waits. Tests read asked for the number of waits and for
// the count and reason given with each.
class CountingPolicy : public HubRetryPolicy {
public:
    std::optional<std::chrono::milliseconds> nextRetryDelay(const HubRetryContext& context) override {
        asked.append(context);
        return answer;
    }
    QList<HubRetryContext> asked;
    std::optional<std::chrono::milliseconds> answer = 1ms;
};

// Turns the outcome of an invoke into text: the exception's message, or an empty string when none
// was thrown. target is taken by value so that the coroutine frame owns it, while connection is a
// reference that is not touched once the co_await has thrown. That lets a test destroy the
// connection while this task is waiting.
QCoro::Task<QString> invokeError(HubConnection& connection, QString target) {
    QString error;
    try {
        co_await connection.invoke(target, Json::array());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    co_return error;
}

QCoro::Task<QString> startError(HubConnection& connection) {
    QString error;
    try {
        co_await connection.start();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    co_return error;
}

// The callbacks given to a connection capture this and read token and now when they are called, so
// a test steers a live connection by assigning to these fields. For the same reason a connection
// must not outlive the fixture; the tests hold theirs as locals.
class HubConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = backend::testing::startBackend();
        // A fatal failure leaves SetUp here, before backend is dereferenced, and GoogleTest then
        // skips the test body.
        ASSERT_TRUE(backend);
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        identity = backend::testing::identityFor(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-1"));
        http = std::make_shared<NetTimeClient>(std::make_shared<NetTime>());
        policy = std::make_shared<CountingPolicy>();
    }

    // Builds a connection without starting it. adjust runs after the defaults are filled in and
    // before the connection is constructed, so a test can replace any of them, as the throwing
    // token factory does. The ReceiveMessage handler is registered before start, so the first
    // message finds it in place.
    std::unique_ptr<HubConnection> make(const std::function<void(HubConnection::Options&)>& adjust = {}) {
        HubConnection::Options options;
        options.url = testing::hubUrl(backend->baseUrl(), identity);
        options.accessTokenFactory = [this] {
            ++tokenCalls;
            return token;
        };
        options.retryPolicy = policy;
        // Time, in milliseconds, stands still until a test adds to now, so no ping or server
        // time-out falls due by itself, however slow the machine is.
        options.clock = [this] { return now; };
        options.livenessTick = 5ms;
        if (adjust) adjust(options);
        auto connection = std::make_unique<HubConnection>(options, http);
        connection->on(QStringLiteral("ReceiveMessage"), [this](const Json& args) { inbox.take(args); });
        return connection;
    }

    // Starts the connection and waits for the backend's greeting, which leaves one entry in inbox;
    // later waits count it, so waitFor(2) means one message more. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<HubConnection> connected(const std::function<void(HubConnection::Options&)>& adjust = {}) {
        auto connection = make(adjust);
        const auto failure = corvane::testing::awaitTask(tryStart(*connection));
        EXPECT_FALSE(failure);
        EXPECT_TRUE(inbox.waitFor(1));  // NotifyConnectionCreated
        return connection;
    }

    QList<backend::RecordedRequest> negotiations() const { return backend->requestsTo("/messagehub/negotiate"); }

    std::unique_ptr<LocalBackend> backend;
    QString token;
    QString identity;
    std::shared_ptr<NetTimeClient> http;
    std::shared_ptr<CountingPolicy> policy;
    Inbox inbox;
    qint64 now = 0;
    int tokenCalls = 0;
};

TEST_F(HubConnectionTest, StartsAndHandsOverTheFirstMessage) {
    auto connection = connected();
    EXPECT_EQ(connection->state(), HubConnection::State::connected);
    EXPECT_EQ(backend->hub().connectionIds(), QStringList{connection->connectionId()});
    const auto created = models::parseJson(inbox.texts.first());
    ASSERT_TRUE(created);
    EXPECT_EQ((*created)["MessageName"], "NotifyConnectionCreated");

    ASSERT_EQ(negotiations().size(), 1);
    const backend::RecordedRequest n = negotiations().first();
    // The token is expected both in the query and in the Authorization header. Here it is inserted
    // unescaped while identity is percent-encoded, so the comparison relies on issued tokens
    // holding no characters that need escaping.
    EXPECT_EQ(n.target, "/messagehub/negotiate?negotiateVersion=1&access_token=" + token.toUtf8() +
                            "&identity=" + QUrl::toPercentEncoding(identity));
    EXPECT_EQ(n.header("Authorization"), QByteArray("Bearer " + token.toUtf8()));
    EXPECT_EQ(tokenCalls, 1);
}

TEST_F(HubConnectionTest, ADroppedSocketReconnectsWithTheTokenOfThatMoment) {
    LogCapture logs;
    auto connection = connected();
    const QString firstId = connection->connectionId();
    const QString firstToken = token;
    token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA, 3600);
    ASSERT_NE(token, firstToken);

    QSignalSpy reconnecting(connection.get(), &HubConnection::reconnecting);
    QSignalSpy reconnected(connection.get(), &HubConnection::reconnected);
    backend->hub().dropConnections();
    ASSERT_TRUE(corvane::testing::waitForCount(reconnected, 1));
    EXPECT_EQ(reconnecting.size(), 1);
    EXPECT_EQ(connection->state(), HubConnection::State::connected);
    const QString newId = reconnected.first().first().toString();
    EXPECT_NE(newId, firstId);
    EXPECT_EQ(newId, connection->connectionId());
    EXPECT_EQ(backend->hub().connectionIds(), QStringList{newId});
    ASSERT_EQ(policy->asked.size(), 1);
    EXPECT_EQ(policy->asked.first().previousRetryCount, 0);

    // One call for the start and one for the reconnect, which shows that the factory is asked
    // again instead of the first token being kept.
    EXPECT_EQ(tokenCalls, 2);
    ASSERT_EQ(negotiations().size(), 2);
    EXPECT_TRUE(negotiations().last().target.contains("access_token=" + token.toUtf8()));
    EXPECT_TRUE(inbox.waitFor(2));  // a fresh NotifyConnectionCreated

    for (const QString& line : logs.lines()) {
        // The backend logs into the same capture, and its own lines are not under test; the others
        // must hold neither token nor the query parameter that carries it.
        if (line.startsWith(u"corvane.backend")) continue;
        EXPECT_FALSE(line.contains(firstToken) || line.contains(token) || line.contains(u"access_token="))
            << line.toStdString();
    }
}

TEST_F(HubConnectionTest, FailedReconnectAttemptsAskThePolicyWithTheirCount) {
    auto connection = connected();
    // Two refusals are set up, so the drop leads to three waits with previousRetryCount 0, 1 and
    // 2, and the third attempt connects. The first question follows the lost socket; asked[1] is
    // the one after the first 503, hence the check on its reason.
    backend->setRouteRule("/messagehub/negotiate", RouteRule::forceStatus(503, 2));
    QSignalSpy reconnected(connection.get(), &HubConnection::reconnected);
    backend->hub().dropConnections();
    ASSERT_TRUE(corvane::testing::waitForCount(reconnected, 1));
    ASSERT_EQ(policy->asked.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(policy->asked[i].previousRetryCount, i);
    EXPECT_TRUE(policy->asked[1].retryReason.contains(u"503"));
}

TEST_F(HubConnectionTest, PingsAfterFifteenSecondsOfSilenceAndDropsAfterNinetyWithoutHearing) {
    auto connection = connected();
    QSignalSpy records(&backend->hub(), &backend::Hub::recordReceived);
    // The greeting arrived with the clock at 0, so this lands exactly on the 15 second mark. The
    // spy was attached after the handshake, which makes the ping its first record.
    now += 15000;
    ASSERT_TRUE(corvane::testing::waitForCount(records, 1));
    EXPECT_EQ(records.first().at(1).toByteArray(), R"({"type":6})");

    QSignalSpy reconnecting(connection.get(), &HubConnection::reconnecting);
    QSignalSpy reconnected(connection.get(), &HubConnection::reconnected);
    // 15000 + 75000 brings the clock to 90000. The ping sent at 15000 is the client's own traffic
    // and does not push the server time-out back.
    now += 75000;  // 90 s since the last message arrived
    ASSERT_TRUE(corvane::testing::waitForCount(reconnecting, 1));
    EXPECT_EQ(reconnecting.first().first().toString(),
              "Server timeout elapsed without receiving a message from the server.");
    ASSERT_TRUE(corvane::testing::waitForCount(reconnected, 1));
}

TEST_F(HubConnectionTest, CloseMessagesReconnectOrCloseAsAsked) {
    struct Case {
        const char* name;
        bool allowReconnect;
        bool reconnectAfterServerClose;
        bool closeIsFinal;  // the client takes the close's error as the end
        bool expectReconnect;
    };
    // The rows follow one rule: reconnect when allowReconnect or reconnectAfterServerClose is set,
    // unless closeIsFinal accepts the error. In the fourth row the kiosk setting by itself would
    // reconnect, but the final error wins and closed is reported. The fifth shows the same veto
    // over the server's own allowReconnect.
    const std::vector<Case> cases = {
        {"allowReconnect", true, false, false, true},
        {"final close", false, false, false, false},
        {"final close, kiosk reconnects", false, true, false, true},
        {"final close the kiosk knows cannot be helped", false, true, true, false},
        {"allowReconnect the client knows cannot be helped", true, false, true, false},
    };
    for (const auto& c : cases) {
        auto connection = connected([&](HubConnection::Options& o) {
            o.reconnectAfterServerClose = c.reconnectAfterServerClose;
            if (c.closeIsFinal) o.closeIsFinal = [](const QString& error) { return error == u"bye"; };
        });
        QSignalSpy closed(connection.get(), &HubConnection::closed);
        QSignalSpy reconnecting(connection.get(), &HubConnection::reconnecting);
        QSignalSpy reconnected(connection.get(), &HubConnection::reconnected);
        backend->hub().sendClose(TestOffice::accountA, QStringLiteral("bye"), c.allowReconnect);
        if (c.expectReconnect) {
            ASSERT_TRUE(corvane::testing::waitForCount(reconnected, 1)) << c.name;
            EXPECT_EQ(reconnecting.first().first().toString(), "Server returned an error on close: bye") << c.name;
            EXPECT_TRUE(closed.isEmpty()) << c.name;
        } else {
            ASSERT_TRUE(corvane::testing::waitForCount(closed, 1)) << c.name;
            EXPECT_EQ(closed.first().first().toString(), "Server returned an error on close: bye") << c.name;
            EXPECT_TRUE(reconnecting.isEmpty()) << c.name;
            EXPECT_EQ(connection->state(), HubConnection::State::disconnected) << c.name;
        }
        connection->stop();
        // connected() waits for one entry, so a greeting left from this round would satisfy the
        // next wait before the new connection has received its own.
        inbox.texts.clear();
    }
}

// A reconnect refused with a status the client names as final stops reconnecting at once
// and reports the close; any other refusal is tried again as the policy says.
TEST_F(HubConnectionTest, AReconnectRefusedForGoodClosesInsteadOfRetrying) {
    struct Case {
        int status;
        bool final;
    };
    for (const Case c : {Case{403, true}, Case{503, false}}) {
        SCOPED_TRACE(c.status);
        auto connection = connected([](HubConnection::Options& o) {
            o.reconnectAfterServerClose = true;
            o.refusalIsFinal = [](int status) { return status == 403; };
        });
        QSignalSpy closed(connection.get(), &HubConnection::closed);
        QSignalSpy reconnected(connection.get(), &HubConnection::reconnected);
        policy->asked.clear();
        // The rule covers two requests. With 503 both are refused and the third negotiate
        // connects; with 403 the first refusal ends the connection and one stays unused.
        backend->setRouteRule("/messagehub/negotiate", RouteRule::forceStatus(c.status, 2));
        backend->hub().dropConnections();
        if (c.final) {
            ASSERT_TRUE(corvane::testing::waitForCount(closed, 1));
            EXPECT_TRUE(closed.first().first().toString().contains(u"403"));
            EXPECT_EQ(connection->state(), HubConnection::State::disconnected);
            EXPECT_EQ(policy->asked.size(), 1) << "only the wait before the refused attempt";
        } else {
            ASSERT_TRUE(corvane::testing::waitForCount(reconnected, 1));
            EXPECT_TRUE(closed.isEmpty());
        }
        connection->stop();
        // Removes the 403 left over from the first round, which would otherwise refuse the next
        // start.
        backend->clearRouteRules();
    }
}

TEST_F(HubConnectionTest, RecordsAreSplitAndJoinedAcrossWebSocketMessages) {
    auto connection = connected();
    auto invocation = [](const char* text) {
        return QByteArray(R"({"type":1,"target":"ReceiveMessage","arguments":[")") + text + R"("]})" + '\x1e';
    };
    const QByteArray third = invocation("three");
    auto& hub = backend->hub();
    hub.sendRawText(TestOffice::accountA, invocation("one") + R"({"type":6})" + '\x1e' + invocation("two"));
    // The first 12 bytes end after the t that opens target, so neither half is a JSON record by
    // itself and the connection has to hold the first until the second arrives.
    hub.sendRawText(TestOffice::accountA, third.left(12));
    hub.sendRawText(TestOffice::accountA, third.mid(12));
    // Four entries are the greeting and the three texts; the ping adds none, and mid(1) skips the
    // greeting.
    ASSERT_TRUE(inbox.waitFor(4));
    EXPECT_EQ(inbox.texts.mid(1), (QStringList{"one", "two", "three"}));
    EXPECT_EQ(connection->state(), HubConnection::State::connected);
}

TEST_F(HubConnectionTest, AnOversizedMessageIsALostConnection) {
    // The limit must still let the greeting through, or connected() would fail. The 2000
    // characters sent below exceed it even before the envelope around them is counted.
    auto connection = connected([](HubConnection::Options& o) { o.maxMessageBytes = 1000; });
    QSignalSpy reconnecting(connection.get(), &HubConnection::reconnecting);
    backend->hub().sendReceiveMessage(TestOffice::accountA, QString(2000, u'x'));
    ASSERT_TRUE(corvane::testing::waitForCount(reconnecting, 1));
    EXPECT_TRUE(reconnecting.first().first().toString().contains(u"exceeded 1000 bytes"));
}

TEST_F(HubConnectionTest, ARefusedStartIsClassifiedAndNotRetried) {
    struct Case {
        const char* name;
        int status;
        ConnectFailure failure;
    };
    const std::vector<Case> cases = {
        {"unauthorised", 401, ConnectFailure::rejected},
        {"forbidden", 403, ConnectFailure::rejected},
        {"not found", 404, ConnectFailure::unreachable},
        {"unavailable", 503, ConnectFailure::unreachable},
    };
    for (const auto& c : cases) {
        // One refusal per row is enough: if start() tried again by itself, the second negotiate
        // would succeed and the ASSERT on failure would catch it.
        backend->setRouteRule("/messagehub/negotiate", RouteRule::forceStatus(c.status, 1));
        auto connection = make();
        const auto failure = corvane::testing::awaitTask(tryStart(*connection));
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(classifyConnectFailure(failure.error), c.failure) << c.name;
        EXPECT_EQ(connection->state(), HubConnection::State::disconnected) << c.name;
        EXPECT_EQ(connection->attempts(), 1) << c.name;
        EXPECT_TRUE(policy->asked.isEmpty()) << c.name;
    }
}

TEST_F(HubConnectionTest, UnusableNegotiateAnswersFailTheStartAsUnreachable) {
    struct Case {
        const char* name;
        QByteArray body;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"not JSON", "<html>", "negotiate answer is not a JSON object"},
        {"no connection id", R"({"negotiateVersion":1})", "negotiate answer holds no connection id"},
        {"server error", R"({"error":"Negotiate refused"})", "negotiate refused: Negotiate refused"},
        {"no WebSockets",
         R"({"negotiateVersion":1,"connectionId":"c","connectionToken":"t","availableTransports":[{"transport":"LongPolling","transferFormats":["Text"]}]})",
         "the server offers no WebSocket text transport"},
    };
    for (const auto& c : cases) {
        backend->setRouteRule("/messagehub/negotiate", RouteRule::forceStatus(200, 1, c.body));
        auto connection = make();
        const auto failure = corvane::testing::awaitTask(tryStart(*connection));
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(classifyConnectFailure(failure.error), ConnectFailure::unreachable) << c.name;
        // All rows share one failure class, so the exception is rethrown to check its type and
        // exact text. Anything other than a HubProtocolException lands in the last handler and
        // fails the row.
        try {
            std::rethrow_exception(failure.error);
        } catch (const HubProtocolException& e) {
            EXPECT_STREQ(e.what(), c.error) << c.name;
        } catch (...) {
            ADD_FAILURE() << c.name;
        }
    }
}

TEST_F(HubConnectionTest, ATokenFactoryThatThrowsFailsTheAttempt) {
    auto connection = make([](HubConnection::Options& o) {
        // The return type is spelled out because a lambda that merely throws would deduce void,
        // which does not convert to a function returning QString.
        o.accessTokenFactory = []() -> QString { throw std::runtime_error("no token store"); };
    });
    const auto failure = corvane::testing::awaitTask(tryStart(*connection));
    ASSERT_TRUE(failure);
    EXPECT_EQ(connection->state(), HubConnection::State::disconnected);
    // The factory is asked before negotiate is sent, so its exception fails the start without a
    // request reaching the backend.
    EXPECT_TRUE(negotiations().isEmpty());
}

TEST_F(HubConnectionTest, AnUnreachableHubFailsTheStart) {
    const QString base = backend->baseUrl();
    // The address is copied first because the backend cannot be asked for it once it is gone.
    // make() reads backend->baseUrl(), so the options are built by hand below.
    backend.reset();
    HubConnection::Options options;
    options.url = testing::hubUrl(base, identity);
    options.accessTokenFactory = [this] { return token; };
    HubConnection connection(options, http);
    const auto failure = corvane::testing::awaitTask(tryStart(connection));
    ASSERT_TRUE(failure);
    EXPECT_EQ(classifyConnectFailure(failure.error), ConnectFailure::unreachable);
}

TEST_F(HubConnectionTest, StopSendsCloseAndReportsClosedWithoutError) {
    auto connection = connected();
    QSignalSpy records(&backend->hub(), &backend::Hub::recordReceived);
    QSignalSpy gone(&backend->hub(), &backend::Hub::clientDisconnected);
    QSignalSpy closed(connection.get(), &HubConnection::closed);
    connection->stop();
    // No wait here: closed must be emitted inside stop() itself, before control returns to the
    // event loop.
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.first().first().toString(), QString());
    // The close record travels through the socket, so the records are read after the backend has
    // seen the client leave; by then the last one must be the close.
    ASSERT_TRUE(corvane::testing::waitForCount(gone, 1));
    ASSERT_FALSE(records.isEmpty());
    EXPECT_EQ(records.last().at(1).toByteArray(), R"({"type":7})");
    EXPECT_TRUE(policy->asked.isEmpty());
}

TEST_F(HubConnectionTest, InvocationsAndCompletions) {
    auto connection = connected();
    // The backend knows no client-callable method and answers with an error completion.
    EXPECT_EQ(corvane::testing::awaitTask(invokeError(*connection, QStringLiteral("Anything"))), "Unknown hub method.");
    EXPECT_TRUE(connection->send(QStringLiteral("Anything"), Json::array({1})));

    // A server invocation that waits for a result is told that none comes.
    QSignalSpy records(&backend->hub(), &backend::Hub::recordReceived);
    backend->hub().sendRawRecord(TestOffice::accountA,
                                 R"({"type":1,"invocationId":"9","target":"ReceiveMessage","arguments":["x"]})");
    // Searches all records because the invocation from send() above may reach the backend after
    // the spy was attached, so the completion need not come first. An empty array means it is not
    // there yet, which keeps waitUntil waiting.
    auto completionRecord = [&]() -> QByteArray {
        for (const auto& r : records)
            if (r.at(1).toByteArray().contains(R"("type":3)")) return r.at(1).toByteArray();
        return {};
    };
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !completionRecord().isEmpty(); }));
    const auto completion = models::parseJson(QString::fromUtf8(completionRecord()));
    ASSERT_TRUE(completion);
    EXPECT_EQ((*completion)["type"], 3);
    EXPECT_EQ((*completion)["invocationId"], "9");
    // The greeting and the x: the handler still runs although no result is returned.
    EXPECT_TRUE(inbox.waitFor(2));
}

TEST_F(HubConnectionTest, CallersOfAConnectionDestroyedUnderThemResumeWithAnErrorOnALaterTurn) {
    auto connection = connected();
    // Each caller holds the only handle on its own flight; the connection goes while they wait.
    QCoro::Task<QString> first = invokeError(*connection, QStringLiteral("First"));
    QCoro::Task<QString> second = invokeError(*connection, QStringLiteral("Second"));
    // QCoro tasks run up to their first suspension when called, so both invokes are already
    // waiting here. Destroying the connection must end them with an error, or awaitTask would wait
    // for answers that can no longer come.
    connection.reset();
    EXPECT_EQ(corvane::testing::awaitTask(std::move(first)), "the hub connection was destroyed");
    EXPECT_EQ(corvane::testing::awaitTask(std::move(second)), "the hub connection was destroyed");

    // A start under way ends with the connection too.
    auto starting = make();
    QCoro::Task<QString> start = startError(*starting);
    starting.reset();
    EXPECT_EQ(corvane::testing::awaitTask(std::move(start)), "the hub connection was destroyed while starting");
}

}  // namespace
}  // namespace corvane::platform
