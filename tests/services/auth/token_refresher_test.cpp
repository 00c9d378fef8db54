/*
 * Exercises TokenRefresher with a loopback server, in-memory stores and a clock that the tests
 * move by hand. ensureFresh() answers the stored access token, first trading the refresh token for
 * a new pair when the access token nears its end or the caller forces it; exchangeIfNeeded() gets
 * such a pair for a session that has no refresh token yet. Both write the pair to the credential
 * store and share one back-off after a failure. The tests mostly fill the store, make a call and
 * count the requests by path.
 */
#include "services/auth/token_refresher.h"

#include "platform/credential_store.h"
#include "platform/preferences/memory_preference_store.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/token_test_util.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

#include <limits>

using corvane::platform::MemoryCredentialStore;
using corvane::platform::MemoryPreferenceStore;
using corvane::platform::NetTime;
using corvane::services::TokenRefresher;
using corvane::testing::jwtExpiringIn;
using Server = corvane::testing::LoopbackHttpServer;
using Json = nlohmann::ordered_json;

namespace {

// In seconds, the unit in which jwtExpiringIn takes the time left.
constexpr qint64 kHour = 3600;

class TokenRefresherTest : public ::testing::Test {
protected:
    void SetUp() override {
        refresher =
            std::make_unique<TokenRefresher>(creds, prefs, std::make_shared<NetTime>(), server.baseUrl().toString());
        // The refresher asks for the time through this function, so changing now moves its clock
        // at once and a minute of back-off costs the test no waiting.
        refresher->setClock([this] { return now; });
        server.setHandler([this](const Server::Request& r) { return handler(r); });
    }

    // Builds the body of a successful refresh or exchange. Both fields are needed:
    // FailureBacksOffSixtySecondsEvenWhenForced shows that a 200 with the access token alone
    // counts as a failure.
    QByteArray pair(const QString& access, const QString& refresh) {
        Json j = {{"accessToken", access.toStdString()}, {"refreshToken", refresh.toStdString()}};
        return QByteArray::fromStdString(j.dump());
    }

    // Without a handler of its own a test gets a 500, which the refresher treats as a passing
    // failure and not as a refusal.
    std::function<Server::Response(const Server::Request&)> handler = [](const Server::Request&) {
        return Server::Response::json(500, "{}");
    };

    Server server;
    MemoryCredentialStore creds;
    MemoryPreferenceStore prefs;
    // Starts at the real time, since the tokens made by jwtExpiringIn expire on that scale; it
    // then stands still until a test moves it.
    QDateTime now = QDateTime::currentDateTime();
    // Declared last and so destroyed first, while the stores it works on still exist.
    std::unique_ptr<TokenRefresher> refresher;
};

TEST_F(TokenRefresherTest, ThreeConcurrentCallersShareOneRequest) {
    // With 47 hours left the token is inside the 48-hour window, so even the unforced calls have a
    // reason to refresh.
    const QString old = jwtExpiringIn(47 * kHour);
    const QString fresh = jwtExpiringIn(30 * 24 * kHour);
    creds.put("jwt_v1", old);
    creds.put("refresh_v1", "r1");
    handler = [&](const Server::Request&) {
        auto r = Server::Response::json(200, pair(fresh, "r2"));
        // The delay keeps the first request open while the other two calls arrive; with an answer
        // already in, they could not show that they join it.
        r.delayMs = 100;
        return r;
    };
    QSignalSpy changed(refresher.get(), &TokenRefresher::currentChanged);
    // A QCoro task starts running when it is called, so all three are under way before the first
    // is awaited. The forced call joins the open request as well: a second one would send r1 again
    // although the first answer replaces it with r2.
    auto a = refresher->ensureFresh();
    auto b = refresher->ensureFresh();
    auto c = refresher->ensureFresh(true);
    EXPECT_EQ(corvane::testing::awaitTask(std::move(a)), fresh);
    EXPECT_EQ(corvane::testing::awaitTask(std::move(b)), fresh);
    EXPECT_EQ(corvane::testing::awaitTask(std::move(c)), fresh);
    EXPECT_EQ(server.count("/v1/token/refresh"), 1);
    const auto& req = server.requests().first();
    EXPECT_EQ(req.body, QByteArray(R"({"refreshToken":"r1"})"));
    EXPECT_EQ(req.header("content-type"), QByteArray("application/json"));
    EXPECT_EQ(req.header("accept"), QByteArray("application/json"));
    EXPECT_EQ(creds.value("jwt_v1"), fresh);
    EXPECT_EQ(creds.value("refresh_v1"), QStringLiteral("r2"));
    EXPECT_EQ(refresher->current(), fresh);
    EXPECT_TRUE(refresher->canRefresh());
    // The shared answer is stored once and announced once, however many callers waited for it.
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(TokenRefresherTest, RefreshesOnlyWithinFortyEightHoursUnlessForced) {
    // With 49 hours left the token is just outside the window: the plain call answers it without a
    // request, and only force gets past that check.
    const QString longLived = jwtExpiringIn(49 * kHour);
    creds.put("jwt_v1", longLived);
    creds.put("refresh_v1", "r1");
    handler = [&](const Server::Request&) {
        return Server::Response::json(200, pair(jwtExpiringIn(99 * kHour), "r2"));
    };
    EXPECT_EQ(corvane::testing::awaitTask(refresher->ensureFresh()), longLived);
    EXPECT_EQ(server.count("/v1/token/refresh"), 0);
    EXPECT_TRUE(refresher->canRefresh());
    EXPECT_NE(corvane::testing::awaitTask(refresher->ensureFresh(true)), longLived);
    EXPECT_EQ(server.count("/v1/token/refresh"), 1);
}

// The lowest and highest expiry would leave the qint64 range in a plain exp - now. The lowest
// minus 1'800'000'000 could wrap to a large positive rest, making a long expired token look fresh;
// the highest minus a negative now could wrap the other way and make a lasting token look due.
TEST(TokenRefresherDueTest, ExpiriesAtTheEdgesOfTheIntegerRangeDoNotWrapRound) {
    using corvane::testing::makeJwt;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    EXPECT_TRUE(TokenRefresher::isDue(makeJwt({{"exp", lowest}}), now));
    // An expiry given as text is read as a number too, and has to stand the same edge.
    EXPECT_TRUE(TokenRefresher::isDue(makeJwt({{"exp", "-9223372036854775808"}}), now));
    EXPECT_FALSE(TokenRefresher::isDue(makeJwt({{"exp", highest}}), now));
    EXPECT_FALSE(TokenRefresher::isDue(makeJwt({{"exp", highest}}), QDateTime::fromSecsSinceEpoch(-1'000'000)));
    // The window is 48 hours, or 172'800 seconds: 47 hours are 169'200 and due, 49 hours are
    // 176'400 and not.
    EXPECT_TRUE(TokenRefresher::isDue(makeJwt({{"exp", 1'800'000'000 + 47 * kHour}}), now));
    EXPECT_FALSE(TokenRefresher::isDue(makeJwt({{"exp", 1'800'000'000 + 49 * kHour}}), now));
}

TEST_F(TokenRefresherTest, Refused401DropsOnlyTheRefreshToken) {
    const QString old = jwtExpiringIn(kHour);
    creds.put("jwt_v1", old);
    creds.put("refresh_v1", "r1");
    // A 401 is final for the refresh token, so it is deleted and not tried again. The access token
    // still has an hour to run and stays in use. As the server did answer, this is not recorded as
    // a failure.
    handler = [](const Server::Request&) { return Server::Response::json(401, R"({"error":"revoked"})"); };
    EXPECT_EQ(corvane::testing::awaitTask(refresher->ensureFresh()), old);
    EXPECT_FALSE(creds.contains("refresh_v1"));
    EXPECT_EQ(creds.value("jwt_v1"), old);
    EXPECT_FALSE(refresher->canRefresh());
    EXPECT_FALSE(refresher->lastFailure().has_value());
    EXPECT_EQ(corvane::testing::awaitTask(refresher->ensureFresh(true)), old);
    // Still the one request from before: with the refresh token gone, even a forced call has
    // nothing to send.
    EXPECT_EQ(server.count("/v1/token/refresh"), 1);
}

TEST_F(TokenRefresherTest, FailureBacksOffSixtySecondsEvenWhenForced) {
    const QString old = jwtExpiringIn(kHour);
    creds.put("jwt_v1", old);
    creds.put("refresh_v1", "r1");
    struct Case {
        const char* name;
        Server::Response response;
    };
    Server::Response hang;
    hang.delayMs = 9000;  // beyond the 8 s bound
    // An answer that cannot be used weighs the same as an error status or a lost connection: the
    // old access token is answered, the failure is recorded and the refresh token is kept for the
    // next try.
    const Case cases[] = {
        {"500", Server::Response::json(500, "{}")},
        {"200 without pair", Server::Response::json(200, R"({"accessToken":"x"})")},
        {"200 not an object", Server::Response::json(200, "[1]")},
        {"dropped",
         [] {
             Server::Response r;
             r.drop = true;
             return r;
         }()},
    };
    for (const auto& c : cases) {
        // Ends the back-off that the last case left behind; now has not moved since then, so
        // without this the first call below would send nothing. The stored tokens are not touched.
        refresher->forget();
        server.clearRequests();
        handler = [&](const Server::Request&) { return c.response; };
        EXPECT_EQ(corvane::testing::awaitTask(refresher->ensureFresh()), old) << c.name;
        // The access manager may resend once on a dropped connection.
        const int first = server.count("/v1/token/refresh");
        EXPECT_GE(first, 1) << c.name;
        EXPECT_TRUE(refresher->lastFailure().has_value()) << c.name;
        // At 59 seconds after the failure the back-off holds, even against force. Two more seconds
        // make 61, and the next call asks again.
        now = now.addSecs(59);
        EXPECT_EQ(corvane::testing::awaitTask(refresher->ensureFresh(true)), old) << c.name;
        EXPECT_EQ(server.count("/v1/token/refresh"), first) << c.name;
        now = now.addSecs(2);
        EXPECT_EQ(corvane::testing::awaitTask(refresher->ensureFresh(true)), old) << c.name;
        // More than before rather than exactly one more, because a dropped connection can be sent
        // twice. That attempt fails too, so it starts a new back-off at the present now.
        EXPECT_GT(server.count("/v1/token/refresh"), first) << c.name;
        EXPECT_EQ(creds.value("refresh_v1"), QStringLiteral("r1")) << c.name;
    }

    // A clock corrected backwards after a failure ends the back-off rather than
    // stretching it until the clock catches up.
    const int before = server.count("/v1/token/refresh");
    // The time since the last failure is now minus one day. Taken simply as less than 60 seconds,
    // it would block refreshing for a day and a minute.
    now = now.addDays(-1);
    corvane::testing::awaitTask(refresher->ensureFresh(true));
    EXPECT_GT(server.count("/v1/token/refresh"), before);
}

TEST_F(TokenRefresherTest, AnswerAfterSignOutStoresNothing) {
    creds.put("jwt_v1", jwtExpiringIn(kHour));
    creds.put("refresh_v1", "r1");
    handler = [&](const Server::Request&) { return Server::Response::hung(); };
    auto pending = refresher->ensureFresh();
    // The request must have reached the server before the tokens are removed, or the refresher
    // might find an empty store and send nothing at all.
    ASSERT_TRUE(server.waitForRequests(1));
    // Sign-out meanwhile.
    corvane::testing::awaitTask(creds.remove("jwt_v1"));
    corvane::testing::awaitTask(creds.remove("refresh_v1"));
    // The late answer is a perfectly good pair, but for a session that is over. Storing it would
    // sign the user in again, so it is discarded and the waiting caller gets null.
    server.releaseHung(Server::Response::json(200, pair(jwtExpiringIn(99 * kHour), "r9")));
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(pending)).has_value());
    EXPECT_FALSE(creds.contains("jwt_v1"));
    EXPECT_FALSE(creds.contains("refresh_v1"));
    EXPECT_FALSE(refresher->current().has_value());
}

TEST_F(TokenRefresherTest, UnreadableStoreAnswersNull) {
    creds.put("jwt_v1", jwtExpiringIn(kHour));
    // A store that cannot be read gives null instead of an old token, and no request goes out,
    // since there is no refresh token to send.
    creds.setFailReads(true);
    EXPECT_FALSE(corvane::testing::awaitTask(refresher->ensureFresh()).has_value());
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(TokenRefresherTest, WithoutRefreshTokenAnswersTheStoredToken) {
    const QString jwt = jwtExpiringIn(kHour);
    creds.put("jwt_v1", jwt);
    // Force only skips the expiry check. Without a refresh token the stored access token is
    // answered as it is.
    EXPECT_EQ(corvane::testing::awaitTask(refresher->ensureFresh(true)), jwt);
    EXPECT_FALSE(refresher->canRefresh());
    EXPECT_EQ(server.requests().size(), 0);
}

// An exchange is asked for only when no refresh token is stored, the token has not expired, and it
// either comes from another issuer or is the server's own with corv:legacy set. That claim has to
// be the boolean true; the text "true" does not count.
TEST_F(TokenRefresherTest, ExchangeRules) {
    const QString base = server.baseUrl().toString();
    const QString own = jwtExpiringIn(kHour, {{"iss", base.toStdString()}});
    const QString ownLegacy = jwtExpiringIn(kHour, {{"iss", base.toStdString()}, {"corv:legacy", true}});
    const QString ownLegacyText = jwtExpiringIn(kHour, {{"iss", base.toStdString()}, {"corv:legacy", "true"}});
    const QString provider = jwtExpiringIn(kHour, {{"iss", "https://provider.example"}});
    // Ten seconds left already counts as expired here, so the provider's token is not sent
    // although its issuer would call for an exchange.
    const QString expiredProvider = jwtExpiringIn(10, {{"iss", "https://provider.example"}});
    const QString fresh = jwtExpiringIn(30 * 24 * kHour, {{"iss", base.toStdString()}});
    handler = [&](const Server::Request&) { return Server::Response::json(200, pair(fresh, "r-new")); };

    struct Case {
        const char* name;
        QString token;
        bool withRefresh;
        bool asks;
    };
    const Case cases[] = {
        {"own token", own, false, false},
        {"own legacy", ownLegacy, false, true},
        {"legacy as text", ownLegacyText, false, false},
        {"provider", provider, false, true},
        {"provider with refresh", provider, true, false},
        {"expired provider", expiredProvider, false, false},
    };
    for (const auto& c : cases) {
        // Each case must start without traces of the one before: a successful exchange stores
        // r-new, which would stop the next case from asking, and the refresher remembers state
        // that forget() drops.
        server.clearRequests();
        corvane::testing::awaitTask(creds.remove("refresh_v1"));
        creds.put("jwt_v1", c.token);
        if (c.withRefresh) creds.put("refresh_v1", "r-old");
        refresher->forget();
        corvane::testing::awaitTask(refresher->exchangeIfNeeded(QStringLiteral("dev-1")));
        EXPECT_EQ(server.count("/v1/token/exchange"), c.asks ? 1 : 0) << c.name;
        if (c.asks) {
            const auto& req = server.requests().first();
            EXPECT_EQ(req.body, QByteArray(R"({"deviceId":"dev-1"})")) << c.name;
            // The access token itself is what gets exchanged and travels as the bearer token; the
            // body names only the device.
            EXPECT_EQ(req.header("authorization"), "Bearer " + c.token.toUtf8()) << c.name;
            EXPECT_EQ(creds.value("jwt_v1"), fresh) << c.name;
            EXPECT_EQ(creds.value("refresh_v1"), QStringLiteral("r-new")) << c.name;
            EXPECT_TRUE(refresher->canRefresh()) << c.name;
            EXPECT_EQ(refresher->current(), fresh) << c.name;
        }
    }
}

TEST_F(TokenRefresherTest, RefusedExchangeIsSettledUntilANewSession) {
    const QString provider = jwtExpiringIn(kHour, {{"iss", "https://provider.example"}});
    creds.put("jwt_v1", provider);
    // A 409 is a refusal, not an outage. It is noted in the preferences so that the question is
    // not put again, and it leaves no failure behind. TokenStore::setSession clears the note for
    // the next session.
    handler = [](const Server::Request&) { return Server::Response::json(409, "{}"); };
    corvane::testing::awaitTask(refresher->exchangeIfNeeded(QString()));
    // Without a device id the body is an empty object, not one with an empty deviceId.
    EXPECT_EQ(server.requests().first().body, QByteArray("{}"));
    EXPECT_TRUE(prefs.readFlag("token_exchange_v1").value().value_or(false));
    EXPECT_FALSE(refresher->lastFailure().has_value());
    corvane::testing::awaitTask(refresher->exchangeIfNeeded(QString()));
    EXPECT_EQ(server.count("/v1/token/exchange"), 1);
}

TEST_F(TokenRefresherTest, ExchangeFailureBacksOffAndSharesTheBackOffWithRefresh) {
    const QString provider = jwtExpiringIn(kHour, {{"iss", "https://provider.example"}});
    creds.put("jwt_v1", provider);
    // A 502 is an outage, so the second call is held back by the back-off alone, as now does not
    // move between the two.
    handler = [](const Server::Request&) { return Server::Response::json(502, "{}"); };
    corvane::testing::awaitTask(refresher->exchangeIfNeeded(QString()));
    corvane::testing::awaitTask(refresher->exchangeIfNeeded(QString()));
    EXPECT_EQ(server.count("/v1/token/exchange"), 1);
    // With a refresh token in place only the back-off of the failed exchange can stop this forced
    // refresh; 61 seconds later the same call goes through.
    creds.put("refresh_v1", "r1");
    corvane::testing::awaitTask(refresher->ensureFresh(true));
    EXPECT_EQ(server.count("/v1/token/refresh"), 0);
    now = now.addSecs(61);
    corvane::testing::awaitTask(refresher->ensureFresh(true));
    EXPECT_EQ(server.count("/v1/token/refresh"), 1);
}

TEST_F(TokenRefresherTest, RevokeSendsOnlyARealToken) {
    handler = [](const Server::Request&) { return Server::Response::json(500, "{}"); };
    // Null and empty both mean that there is nothing to revoke, so neither reaches the server.
    corvane::testing::awaitTask(refresher->revoke(std::nullopt));
    corvane::testing::awaitTask(refresher->revoke(QString()));
    EXPECT_EQ(server.requests().size(), 0);
    corvane::testing::awaitTask(refresher->revoke(QStringLiteral("r1")));
    ASSERT_EQ(server.count("/v1/token/revoke"), 1);
    const auto& req = server.requests().first();
    EXPECT_EQ(req.body, QByteArray(R"({"refreshToken":"r1"})"));
    EXPECT_FALSE(req.header("accept").has_value());
}

TEST_F(TokenRefresherTest, LoadAndForget) {
    creds.put("refresh_v1", "r1");
    // load() makes canRefresh() true from the store alone, before any refresh has run. forget()
    // clears what the refresher remembers, not what is stored.
    corvane::testing::awaitTask(refresher->load());
    EXPECT_TRUE(refresher->canRefresh());
    refresher->forget();
    EXPECT_FALSE(refresher->canRefresh());
    EXPECT_FALSE(refresher->current().has_value());
}

}  // namespace
