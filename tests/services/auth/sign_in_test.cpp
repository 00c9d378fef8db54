/*
 * Drives AuthService::signIn against two loopback servers, the worker and the broker, and checks
 * which is asked, what it is sent and how its answer ends the sign-in. The worker comes first: a
 * 200 with a token, a 401, a 403 or a 409 for a taken device id settles the matter there, while
 * the other worker answers tried here lead on to the broker. A test sets the two answer functions,
 * calls run() and reads the Outcome, which holds either the result or the failure that was caught.
 */
#include "platform/connect_failure.h"
#include "services/auth/auth_service.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/token_test_util.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::models::Role;
using corvane::platform::NetTime;
using corvane::services::AuthException;
using corvane::services::AuthService;
using corvane::services::SignInPath;
using corvane::services::SignInResult;
using corvane::testing::makeJwt;
using Server = corvane::testing::LoopbackHttpServer;

namespace {

// What one sign-in came to. signIn either returns or throws, so a finished capture() has set
// exactly one of these and left the others at their defaults; a test can therefore read one field
// to learn which way it ended.
struct Outcome {
    std::optional<SignInResult> result;
    std::optional<QString> authMessage;
    std::optional<QString> refusedFor;
    bool idTaken = false;
    bool networkFailure = false;
};

// QCoro::waitFor never returns when the task throws, so exceptions are caught inside a coroutine.
QCoro::Task<Outcome> capture(AuthService& auth, QString email, QString deviceId, QString deviceKey) {
    // The strings are parameters by value, so the coroutine keeps its own copies across the wait.
    // The service is only referenced and has to outlive the task, which run() ensures by waiting
    // before its local goes out of scope.
    Outcome out;
    try {
        // The spaces in and around the password matter: the body checks below expect them to
        // arrive unchanged at both services.
        out.result = co_await auth.signIn(email, QStringLiteral(" pass word "), deviceId, deviceKey);
    } catch (const AuthException& e) {
        out.authMessage = e.message();
    } catch (const corvane::services::SignInRefusedException& e) {
        out.refusedFor = e.reason();
    } catch (const corvane::services::DeviceIdTakenException&) {
        out.idTaken = true;
    } catch (const corvane::platform::NetworkFailureException&) {
        out.networkFailure = true;
    }
    co_return out;
}

class SignInTest : public ::testing::Test {
protected:
    // The handlers call whatever function is in the member at the time of the request, so a test
    // can assign a new answer between two runs without setting the handler again.
    void SetUp() override {
        worker.setHandler([this](const Server::Request& r) { return workerAnswer(r); });
        broker.setHandler([this](const Server::Request& r) { return brokerAnswer(r); });
    }

    // Signs in once with a new AuthService, so no state of the service passes from one run to the
    // next, and blocks until the outcome is there. An empty deviceId leaves the id out of the
    // request. The timeout only matters to a test whose server stays silent.
    Outcome run(const QString& email = QStringLiteral("desk@clinic.test"),
                const QString& deviceId = QStringLiteral("dev-1"),
                std::chrono::milliseconds timeout = std::chrono::seconds(5), const QString& deviceKey = {}) {
        AuthService auth(std::make_shared<NetTime>(), broker.baseUrl().toString() + "/api/v1/authentication",
                         worker.baseUrl().toString(), timeout);
        return corvane::testing::awaitTask(capture(auth, email, deviceId, deviceKey));
    }

    // A 500 is an outage to signIn, so a test that leaves this alone gets to the broker. The two
    // tests of broker failures depend on it.
    std::function<Server::Response(const Server::Request&)> workerAnswer = [](const Server::Request&) {
        return Server::Response::json(500, "{}");
    };
    // By default the broker fails too, so a test that reaches it without having set an answer gets
    // an authMessage and no result.
    std::function<Server::Response(const Server::Request&)> brokerAnswer = [](const Server::Request&) {
        return Server::Response::json(500, "{}");
    };
    // Both servers are declared after the answer functions and so are destroyed before them, while
    // the functions their handlers call still exist.
    Server worker;
    Server broker;
};

TEST_F(SignInTest, WorkerAnswerWins) {
    const QString token = makeJwt({{"outseta:accountUid", "acc-tok"}, {"email", "tok@clinic.test"}});
    // The answer has gaps on purpose: accountUid is empty and there is no email, so both must come
    // from the claims of the token. The role is matched without regard to case or the trailing
    // space, which makes "OWNER " Role::owner.
    workerAnswer = [&](const Server::Request&) {
        return Server::Response::json(
            200, QStringLiteral(R"({"accessToken":"%1","accountUid":"","role":"OWNER ","refreshToken":"r1"})")
                     .arg(token)
                     .toUtf8());
    };
    const Outcome out = run();
    ASSERT_TRUE(out.result);
    EXPECT_EQ(out.result->path, SignInPath::worker);
    EXPECT_EQ(out.result->jwt, token);
    EXPECT_EQ(out.result->accountUid, QStringLiteral("acc-tok"));
    EXPECT_EQ(out.result->email, QStringLiteral("tok@clinic.test"));
    EXPECT_EQ(out.result->role, Role::owner);
    EXPECT_EQ(out.result->refreshToken, QStringLiteral("r1"));
    EXPECT_TRUE(out.result->legacyAccount.isEmpty());
    EXPECT_EQ(broker.requests().size(), 0);
    ASSERT_EQ(worker.requests().size(), 1);
    const auto& req = worker.requests().first();
    EXPECT_EQ(req.path, QByteArray("/v1/login"));
    // The body is compared as bytes, so the order of the fields counts too. No deviceSecret
    // appears because run() passes an empty key.
    EXPECT_EQ(
        req.body,
        QByteArray(R"({"email":"desk@clinic.test","password":" pass word ","refreshable":true,"deviceId":"dev-1"})"));
    EXPECT_EQ(req.header("accept"), QByteArray("application/json"));
}

TEST_F(SignInTest, WorkerDefaultsWithoutOptionalFields) {
    // Nothing here can fill the gaps: the claim for the account is empty and the token has no
    // email. An empty uid or refresh token becomes null rather than an empty string, a missing
    // role becomes unknown, and the email is the typed one without its outer spaces.
    workerAnswer = [&](const Server::Request&) {
        return Server::Response::json(200, QStringLiteral(R"({"accessToken":"%1","refreshToken":""})")
                                               .arg(makeJwt({{"outseta:accountUid", ""}}))
                                               .toUtf8());
    };
    const Outcome out = run(QStringLiteral(" typed@clinic.test "), QString());
    ASSERT_TRUE(out.result);
    EXPECT_FALSE(out.result->accountUid.has_value());
    EXPECT_EQ(out.result->email, QStringLiteral("typed@clinic.test"));
    EXPECT_EQ(out.result->role, Role::unknown);
    EXPECT_FALSE(out.result->refreshToken.has_value());
    EXPECT_FALSE(worker.requests().first().body.contains("deviceId"));
}

// Wrong credentials are final, so the broker is left alone. The message carries the error code of
// the body and falls back to the status when the code is empty or the body has none, as with a
// body of no bytes.
TEST_F(SignInTest, Worker401StopsAtTheWorker) {
    struct Case {
        QByteArray body;
        QString message;
    };
    const Case cases[] = {{R"({"error":"bad_password"})", QStringLiteral("login refused: bad_password")},
                          {"", QStringLiteral("login refused: HTTP 401")},
                          {R"({"error":""})", QStringLiteral("login refused: HTTP 401")}};
    for (const auto& c : cases) {
        workerAnswer = [&](const Server::Request&) { return Server::Response::json(401, c.body); };
        const Outcome out = run();
        // authMessage is optional, so a run that ended in any other way fails this comparison as
        // well.
        EXPECT_EQ(out.authMessage, c.message);
    }
    EXPECT_EQ(broker.requests().size(), 0);
}

// A refusal is no outage: the broker would hand out a token the backend refuses the same way,
// and the main screen would open on a session nothing works in.
TEST_F(SignInTest, ARefusalOrATakenIdStopsAtTheWorker) {
    struct Case {
        const char* what;
        Server::Response answer;
        std::optional<QString> refusedFor;
        bool idTaken;
    };
    // A refusal is reported with the error code of the body, or with the status if there is none,
    // and a token in that field is masked before it becomes the reason. The 409 depends on its
    // code: device_id_taken stops here, whereas the 409 with "conflict" in
    // OtherWorkerOutcomesFallToTheBroker goes on to the broker.
    const Case cases[] = {
        {"403 with a reason", Server::Response::json(403, R"({"error":"no_account"})"), QStringLiteral("no_account"),
         false},
        {"403 without one", Server::Response::json(403, "{}"), QStringLiteral("HTTP 403"), false},
        {"403 echoing a token", Server::Response::json(403, ("{\"error\":\"" + makeJwt({{"a", 1}}) + "\"}").toUtf8()),
         QStringLiteral("[redacted]"), false},
        {"this computer's id is another computer's", Server::Response::json(409, R"({"error":"device_id_taken"})"),
         std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        workerAnswer = [&](const Server::Request&) { return c.answer; };
        const Outcome out = run();
        EXPECT_FALSE(out.result.has_value());
        EXPECT_EQ(out.refusedFor, c.refusedFor);
        EXPECT_EQ(out.idTaken, c.idTaken);
    }
    EXPECT_EQ(broker.requests().size(), 0) << "the broker is never asked";
}

TEST_F(SignInTest, TheComputersKeyFollowsItsIdAndOnlyWithIt) {
    // The worker has to fail for this test: only then does each run send a request to both
    // services, so that both bodies can be searched for the key.
    workerAnswer = [](const Server::Request&) { return Server::Response::json(500, "{}"); };
    brokerAnswer = [](const Server::Request&) {
        return Server::Response::json(200, R"({"item1":"legacy-1","item2":"tok"})");
    };
    ASSERT_TRUE(run(QStringLiteral("desk@clinic.test"), QStringLiteral("dev-1"), std::chrono::seconds(5),
                    QStringLiteral("key-1"))
                    .result);
    ASSERT_TRUE(
        run(QStringLiteral("desk@clinic.test"), QString(), std::chrono::seconds(5), QStringLiteral("key-1")).result);
    ASSERT_EQ(worker.requests().size(), 2);
    // Requests are kept in order of arrival, so index 0 is the run with a device id and index 1
    // the one without.
    EXPECT_EQ(worker.requests().at(0).body,
              QByteArray(R"({"email":"desk@clinic.test","password":" pass word ","refreshable":true,)"
                         R"("deviceId":"dev-1","deviceSecret":"key-1"})"));
    EXPECT_FALSE(worker.requests().at(1).body.contains("deviceSecret")) << "no key without the id it belongs to";
    for (const auto& r : broker.requests()) EXPECT_FALSE(r.body.contains("key-1")) << "the broker never gets it";
}

TEST_F(SignInTest, EachServiceGetsItsOwnHeaders) {
    // A failing worker followed by a working broker gives one request at each service from a
    // single run.
    workerAnswer = [](const Server::Request&) { return Server::Response::json(500, "{}"); };
    brokerAnswer = [](const Server::Request&) {
        return Server::Response::json(200, R"({"item1":"legacy-1","item2":"tok"})");
    };
    ASSERT_TRUE(run().result);
    ASSERT_EQ(worker.requests().size(), 1);
    EXPECT_EQ(worker.requests().first().header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(worker.requests().first().header("accept"), QByteArray("application/json"));
    ASSERT_EQ(broker.requests().size(), 1);
    EXPECT_EQ(broker.requests().first().header("content-type"), QByteArray("application/json"));
    // Unlike the worker, the broker is sent no Accept header, and no Authorization either, since
    // the password in the body is the only credential.
    EXPECT_FALSE(broker.requests().first().header("accept").has_value());
    EXPECT_FALSE(broker.requests().first().header("authorization").has_value());
}

TEST_F(SignInTest, OtherWorkerOutcomesFallToTheBroker) {
    // The token names an account but no email, so the results below show the uid taken from the
    // claims and the email taken from what was typed.
    const QString token = makeJwt({{"outseta:accountUid", "acc-b"}});
    brokerAnswer = [&](const Server::Request&) {
        return Server::Response::json(200, QStringLiteral(R"({"item1":"legacy-9","item2":"%1"})").arg(token).toUtf8());
    };
    const Server::Response hang = Server::Response::hung();
    Server::Response html = Server::Response::json(200, "<html>hi</html>");
    // Besides error statuses this covers a 200 that cannot be used, either because it is not JSON
    // or because its token is empty, a 409 with some other code, and a worker that never answers.
    const Server::Response cases[] = {Server::Response::json(404, "{}"),
                                      Server::Response::json(500, R"({"error":"x"})"),
                                      html,
                                      Server::Response::json(200, R"({"accessToken":""})"),
                                      Server::Response::json(409, R"({"error":"conflict"})"),
                                      hang};
    int n = 0;
    for (const auto& c : cases) {
        workerAnswer = [&](const Server::Request&) { return c; };
        // The hanging case ends only when the timeout does; 300 ms keeps it short where the
        // default of run() would take five seconds.
        const Outcome out =
            run(QStringLiteral("desk@clinic.test"), QStringLiteral("dev-1"), std::chrono::milliseconds(300));
        ASSERT_TRUE(out.result) << n;
        EXPECT_EQ(out.result->path, SignInPath::broker) << n;
        EXPECT_EQ(out.result->legacyAccount, QStringLiteral("legacy-9")) << n;
        EXPECT_EQ(out.result->accountUid, QStringLiteral("acc-b")) << n;
        EXPECT_EQ(out.result->email, QStringLiteral("desk@clinic.test")) << n;
        // The broker's answer has neither a role nor a refresh token, so a session made this way
        // has an unknown role and nothing to refresh with.
        EXPECT_EQ(out.result->role, Role::unknown) << n;
        EXPECT_FALSE(out.result->refreshToken.has_value()) << n;
        ++n;
    }
    // One broker request for each pass of the loop: no case was settled at the worker and none was
    // asked twice.
    ASSERT_EQ(broker.requests().size(), n);
    const auto& req = broker.requests().first();
    EXPECT_EQ(req.path, QByteArray("/api/v1/authentication/signin"));
    // The broker's field names begin with capitals, unlike the worker's, and it gets neither the
    // device id nor the refreshable flag.
    EXPECT_EQ(req.body, QByteArray(R"({"Email":"desk@clinic.test","Password":" pass word "})"));
}

TEST_F(SignInTest, BrokerFailuresGiveTheirTexts) {
    const QString token = makeJwt({{"email", "x@y"}});
    struct Case {
        Server::Response response;
        QString message;
    };
    // item2 is the token, and an empty one is treated like a missing one. The messages for a wrong
    // body or status quote what the broker sent, which helps in finding the cause but makes the
    // masking in the last case necessary.
    const Case cases[] = {
        {Server::Response::json(200, R"({"item1":"a","item2":""})"),
         QStringLiteral("signin returned an empty token (item2) \u2014 authentication failed")},
        {Server::Response::json(200, R"({"item1":"a"})"),
         QStringLiteral("signin returned an empty token (item2) \u2014 authentication failed")},
        {Server::Response::json(200, "nope"), QStringLiteral("signin returned non-JSON body: nope")},
        {Server::Response::json(503, "busy"), QStringLiteral("signin returned HTTP 503: busy")},
        // A token echoed by a broken broker never reaches the message.
        {Server::Response::json(500, ("leak " + token).toUtf8()),
         QStringLiteral("signin returned HTTP 500: leak [redacted]")},
    };
    for (const auto& c : cases) {
        brokerAnswer = [&](const Server::Request&) { return c.response; };
        const Outcome out = run();
        EXPECT_EQ(out.authMessage, c.message);
    }
}

// item1 may be missing where item2 may not: the sign-in succeeds with an empty legacyAccount. The
// second half tells a lost connection from a bad answer, as it ends in networkFailure and not in
// an authMessage.
TEST_F(SignInTest, BrokerWithoutItem1AndUnreachableBroker) {
    brokerAnswer = [&](const Server::Request&) {
        return Server::Response::json(200, QStringLiteral(R"({"item2":"%1"})").arg(makeJwt({{"a", 1}})).toUtf8());
    };
    Outcome out = run();
    ASSERT_TRUE(out.result);
    EXPECT_TRUE(out.result->legacyAccount.isEmpty());
    EXPECT_FALSE(out.result->accountUid.has_value());

    brokerAnswer = [](const Server::Request&) {
        Server::Response r;
        r.drop = true;
        return r;
    };
    out = run();
    EXPECT_TRUE(out.networkFailure);
}

}  // namespace
