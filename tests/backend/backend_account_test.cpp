// The local backend's account service and broker: sign-in, real tokens with
// refresh and expiry, the account profile, queries of devices, and the report routes.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace corvane::backend::testing {
namespace {

// Reads the payload without checking the signature, as the tests want to see what the token says
// and leave its validity to the backend. Anything but three parts, or a payload that does not
// parse, gives JSON null, which fails an is_object check.
Json claimsOf(const QString& token) {
    const QList<QByteArray> parts = token.toLatin1().split('.');
    if (parts.size() != 3) return nullptr;
    return parseJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).value_or(nullptr);
}

// Each test gets its own started office, so clocks, devices and uploads changed by one test do not
// reach the next.
class BackendAccountTest : public BackendClientTest {
protected:
    // The lifetime of 3600 s is set here because the login test compares exp minus iat with it.
    // The fatal assertion keeps a test body from running against an office that did not start.
    void SetUp() override {
        BackendSettings settings;
        settings.accessTokenTtlSeconds = 3600;
        ASSERT_TRUE(startOffice(settings));
    }

    // Signs in under the fixed device dev-1. A status other than 200 is reported but does not stop
    // the test, which goes on with whatever JSON came back, or an empty object.
    Json login(const char* email, const char* password = TestOffice::password, bool refreshable = true) {
        const auto r = http->postJson(
            QStringLiteral("/v1/login"),
            Json{{"email", email}, {"password", password}, {"refreshable", refreshable}, {"deviceId", "dev-1"}});
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return r.json().value_or(Json::object());
    }
};

TEST_F(BackendAccountTest, LoginAnswersARealTokenWithTheClaimsTheClientReads) {
    const Json answer = login(TestOffice::ownerA);
    const QString token = textOf(answer, "accessToken");
    EXPECT_EQ(answer["accountUid"], TestOffice::accountA);
    EXPECT_EQ(answer["email"], TestOffice::ownerA);
    EXPECT_EQ(answer["role"], "owner");
    EXPECT_FALSE(textOf(answer, "refreshToken").isEmpty());
    const Json claims = claimsOf(token);
    ASSERT_TRUE(claims.is_object());
    // The issuer is the backend's own base URL; the broker's sign-in further down puts a longer
    // one in its tokens.
    EXPECT_EQ(claims["iss"], toStd(backend->baseUrl()));
    EXPECT_EQ(claims["email"], TestOffice::ownerA);
    EXPECT_EQ(claims["outseta:accountUid"], TestOffice::accountA);
    // Compares the span and not the two times, so the result does not depend on when the test
    // runs.
    EXPECT_EQ(claims["exp"].get<qint64>() - claims["iat"].get<qint64>(), 3600);
    // claimsOf took the payload on trust, so this adds that the running service accepts the
    // signature and the expiry.
    EXPECT_TRUE(backend->tokens().verify(token));
}

TEST_F(BackendAccountTest, LoginRefusalsAndSeveralAccounts) {
    const auto wrong =
        http->postJson(QStringLiteral("/v1/login"), Json{{"email", TestOffice::ownerA}, {"password", "nope"}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ((*wrong.json())["error"], "invalid_credentials");
    // An unknown e-mail gets the same status as a wrong password.
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/login"), Json{{"email", "nobody@x"}, {"password", "x"}}).status, 401);
    // E-mail matched without regard to case and blanks; no refresh token unless asked.
    const auto plain =
        http->postJson(QStringLiteral("/v1/login"),
                       Json{{"email", " OWNER@a.test "}, {"password", TestOffice::password}, {"refreshable", false}});
    ASSERT_EQ(plain.status, 200);
    EXPECT_FALSE(plain.json()->contains("refreshToken"));

    // A login of two accounts (one of them removed) is still a login of one active account.
    const Json both = login(TestOffice::both);
    // Only one of the two memberships is active, so the login can settle on that account without
    // asking which one is meant.
    EXPECT_EQ(both["accountUid"], TestOffice::accountA);
    const QString token = textOf(both, "accessToken");
    const auto accounts = http->get(QStringLiteral("/v1/me/accounts"), token);
    ASSERT_EQ(accounts.status, 200);
    const Json list = (*accounts.json())["accounts"];
    // The removed membership is still listed, with its status, though the login did not choose it.
    // The indexes below rely on the active account coming first.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Json{{"uid", TestOffice::accountA}, {"role", "admin"}, {"status", "active"}}));
    EXPECT_EQ(list[1]["status"], "removed");
}

// Follows one refresh token through its whole life: exchanged for a new pair, refused when used
// again, and its successor refused once revoked.
TEST_F(BackendAccountTest, RefreshRotatesThePairAndRefusesASpentToken) {
    const Json first = login(TestOffice::ownerA);
    const auto refreshed =
        http->postJson(QStringLiteral("/v1/token/refresh"), Json{{"refreshToken", first["refreshToken"]}});
    ASSERT_EQ(refreshed.status, 200);
    const Json pair = *refreshed.json();
    EXPECT_NE(pair["refreshToken"], first["refreshToken"]);
    // The new access token must still name the account, which the refresh request itself did not
    // repeat.
    EXPECT_EQ(claimsOf(textOf(pair, "accessToken"))["outseta:accountUid"], TestOffice::accountA);
    // The first exchange already spent this token, so a second use finds no grant and is refused,
    // although its lifetime has not passed.
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/token/refresh"), Json{{"refreshToken", first["refreshToken"]}}).status,
              401);

    // Revoking answers 200, and the refresh after it shows that the token is really gone and not
    // merely reported so.
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/token/revoke"), Json{{"refreshToken", pair["refreshToken"]}}).status,
              200);
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/token/refresh"), Json{{"refreshToken", pair["refreshToken"]}}).status,
              401);
}

TEST_F(BackendAccountTest, ExpiredTokensAreRefusedEverywhere) {
    const QString token = textOf(login(TestOffice::ownerA), "accessToken");
    // One query body serves before, at and just before the expiry, so only the clock differs
    // between the answers.
    const Json query = Json{{"MessageName", "QueryChannelList"}, {"AccountId", TestOffice::accountA}};
    EXPECT_EQ(http->postJson(QStringLiteral("/query"), query, token).status, 200);
    // Move the backend's clock past the expiry instead of waiting.
    const qint64 exp = claimsOf(token)["exp"].get<qint64>();
    // Set to exactly exp, the first second at which verify refuses. The lambda copies the value,
    // since it outlives this statement inside the service.
    backend->tokens().setClock([exp] { return exp; });
    EXPECT_EQ(http->postJson(QStringLiteral("/query"), query, token).status, 401);
    EXPECT_EQ(http->get(QStringLiteral("/v1/account"), token).status, 401);
    // The exchange must refuse too, or an expired access token could be turned into a fresh
    // session.
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/token/exchange"), Json{{"deviceId", "d"}}, token).status, 401);
    // One second earlier the same token works again: expiry is worked out on each check and a
    // refusal leaves no mark on the token.
    backend->tokens().setClock([exp] { return exp - 1; });
    EXPECT_EQ(http->postJson(QStringLiteral("/query"), query, token).status, 200);
}

// Covers the two-step way in: the broker's sign-in gives a token under item2, and the exchange
// turns it into an ordinary session.
TEST_F(BackendAccountTest, BrokerSignInAndExchangeForARefreshableSession) {
    const auto r = http->postJson(QStringLiteral("/api/v1/authentication/signin"),
                                  Json{{"Email", TestOffice::ownerA}, {"Password", TestOffice::password}});
    ASSERT_EQ(r.status, 200);
    const Json answer = *r.json();
    EXPECT_EQ(answer["item1"], TestOffice::accountA);
    const QString brokerToken = textOf(answer, "item2");
    // The issuer tells a broker token from one of the backend's own. It changes to the plain base
    // URL after the exchange, which is what the check on the exchanged token looks for.
    EXPECT_EQ(claimsOf(brokerToken)["iss"], toStd(backend->baseUrl() + QStringLiteral("/api/v1/authentication")));

    const auto exchanged =
        http->postJson(QStringLiteral("/v1/token/exchange"), Json{{"deviceId", "dev-1"}}, brokerToken);
    ASSERT_EQ(exchanged.status, 200);
    EXPECT_EQ(claimsOf(textOf(*exchanged.json(), "accessToken"))["iss"], toStd(backend->baseUrl()));
    // The broker's answer is read only for its access token; the refresh token comes with the
    // exchange, which also names the device.
    EXPECT_FALSE(textOf(*exchanged.json(), "refreshToken").isEmpty());

    const auto refused = http->postJson(QStringLiteral("/api/v1/authentication/signin"),
                                        Json{{"Email", TestOffice::ownerA}, {"Password", "bad"}});
    EXPECT_EQ(refused.status, 401);
}

TEST_F(BackendAccountTest, AccountProfileForTheAccountHeaderAndRefusalForOthers) {
    // Issued with an empty account uid, so the account has to come from the header passed as the
    // last argument of the request.
    const QString token = backend->issueAccessToken(TestOffice::memberA, QString());
    const auto r = http->get(QStringLiteral("/v1/account"), token, TestOffice::accountA);
    ASSERT_EQ(r.status, 200);
    const Json j = *r.json();
    EXPECT_EQ(j["accountUid"], TestOffice::accountA);
    EXPECT_EQ(j["name"], "Office A");
    EXPECT_EQ(j["me"]["email"], TestOffice::memberA);
    EXPECT_EQ(j["me"]["role"], "member");
    EXPECT_EQ(j["owner"]["email"], TestOffice::ownerA);
    // A valid token for an account this login does not belong to gives 403, while no token at all
    // gives 401 below. The two must stay apart, as only the second calls for signing in.
    EXPECT_EQ(http->get(QStringLiteral("/v1/account"), token, TestOffice::accountB).status, 403);
    EXPECT_EQ(http->get(QStringLiteral("/v1/account")).status, 401);
}

TEST_F(BackendAccountTest, DeviceQueriesFollowTheDeviceCommands) {
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // The device id is a parameter so that the same device can be asked for in another letter case
    // after the command.
    auto query = [&](const char* name, const char* device) {
        return http->postJson(QStringLiteral("/query"),
                              Json{{"MessageName", name},
                                   {"DeviceId", device},
                                   {"AccountId", TestOffice::accountA},
                                   {"TenantId", "corvane"}},
                              token);
    };
    // A device not stored yet answers with empty fields, not with an error status.
    EXPECT_EQ((*query("QueryDevice", "dev-x").json())["DeviceId"], "");
    EXPECT_EQ((*query("QueryDeviceName", "dev-x").json())["Name"], "");
    ASSERT_EQ(http->postJson(QStringLiteral("/command"),
                             command({{"MessageName", "SetDevicePreferences"},
                                      {"DeviceName", " Lab PC "},
                                      {"MuteAllSoundsOnDevice", true},
                                      {"UseDeviceLayout", false},
                                      {"LayoutId", TestOffice::layoutA},
                                      {"AllowNotifications", false},
                                      {"OriginalVersion", 0}},
                                     TestOffice::accountA, QStringLiteral("dev-x")),
                             token)
                  .status,
              200);
    // Asked for as DEV-X, the device is found and answers with its stored spelling dev-x. The
    // whole object is compared, so a field added to this answer fails the test.
    const Json device = *query("QueryDevice", "DEV-X").json();
    EXPECT_EQ(device, (Json{{"DeviceId", "dev-x"},
                            {"LayoutId", TestOffice::layoutA},
                            {"MuteAllSounds", true},
                            {"UseDeviceLayout", false}}));
    // The command sent the name with a blank on either side; it is stored trimmed.
    EXPECT_EQ((*query("QueryDeviceName", "dev-x").json())["Name"], "Lab PC");
    // Another account's data is refused.
    EXPECT_EQ(http->postJson(QStringLiteral("/query"),
                             Json{{"MessageName", "QueryLayouts"}, {"AccountId", TestOffice::accountB}}, token)
                  .status,
              403);
}

TEST_F(BackendAccountTest, HeartbeatAnswersTheUpdateNoticeAndLanKeyIsIssued) {
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    const Json beat = {{"deviceHash", "abc"}, {"name", "PC"}, {"platform", "linux"}, {"appVersion", "1.0.0"}};
    auto r = http->postJson(QStringLiteral("/v1/device/heartbeat"), beat, token, TestOffice::accountA);
    ASSERT_EQ(r.status, 200);
    // Without a notice in the state the key is absent altogether, not null or empty.
    EXPECT_FALSE(r.json()->contains("update"));
    // Written straight into the running backend's state, so the next heartbeat has to read it
    // afresh. The first text is left empty and must not show up in the answer.
    backend->state().update = UpdateNotice{QString(), QStringLiteral("1.2.0")};
    r = http->postJson(QStringLiteral("/v1/device/heartbeat"), beat, token, TestOffice::accountA);
    EXPECT_EQ((*r.json())["update"], (Json{{"minimum", "1.2.0"}}));
    // The last heartbeat is kept just as it was sent, under the account and the deviceHash.
    EXPECT_EQ(backend->accountRoutes()
                  .heartbeats()
                  .latest(QString::fromLatin1(TestOffice::accountA), QStringLiteral("abc"))
                  .value_or(Json()),
              beat);

    const auto key = http->get(QStringLiteral("/v1/account/lan-key"), token, TestOffice::accountA);
    ASSERT_EQ(key.status, 200);
    EXPECT_EQ((*key.json())["keyId"], 2);
    // The length is checked after decoding, since the base64 text of 32 bytes is itself 44
    // characters long.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString((*key.json())["key"].get<std::string>())).size(), 32);
}

// Uploads three pages, corrects one of them, and follows the figures worked out by hand through
// the statistics and the summary text.
TEST_F(BackendAccountTest, ActivityUploadsBecomeStatisticsAndASummary) {
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // Fixed in UTC and matched by off=0 and today in the requests, so the days do not shift with
    // the machine's time zone or date.
    const qint64 noon = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    Json events = Json::array();
    // Answered after 30 s, in Op 1.
    events.push_back(Json{{"id", "p1"},
                          {"t", noon},
                          {"off", 0},
                          {"ch", "c"},
                          {"who", "Dr. Lee"},
                          {"where", "Op 1"},
                          {"typed", false},
                          {"ack", noon + 30000}});
    // Not answered yet in this first upload, and without a room, so it will not count under rooms.
    events.push_back(Json{{"id", "p2"}, {"t", noon + 1000}, {"off", 0}, {"typed", true}, {"ack", nullptr}});
    // The same time one day earlier, also in Op 1, answered after 10 s.
    events.push_back(Json{{"id", "p3"},
                          {"t", noon - 86400000},
                          {"off", 0},
                          {"where", "Op 1"},
                          {"typed", false},
                          {"ack", noon - 86400000 + 10000}});
    ASSERT_EQ(
        http->postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", "abc"}, {"events", events}}, token)
            .status,
        200);
    // A late acknowledgement sends p2 again; it replaces the first copy.
    events = Json::array({Json{{"id", "p2"},
                               {"t", noon + 1000},
                               {"off", 0},
                               {"typed", true},
                               {"ack", noon + 61000},
                               {"sentAt", noon + 5000}}});
    ASSERT_EQ(
        http->postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", "abc"}, {"events", events}}, token)
            .status,
        200);

    const auto stats = http->get(QStringLiteral("/v1/account/activity?days=7&today=2026-03-10&off=0"), token);
    ASSERT_EQ(stats.status, 200);
    const Json j = *stats.json();
    EXPECT_EQ(j["period"]["days"], 7);
    // The day of p3, the earliest page kept, and not the first day of the seven asked for.
    EXPECT_EQ(j["firstDay"], "2026-03-09");
    // Three and not four, because the second p2 took the place of the first.
    EXPECT_EQ(j["tiles"]["pages"], 3);
    // The answer times are 10, 30 and 60 s, so the middle one is 30. Had p2 stayed unanswered, the
    // share below would not be zero.
    EXPECT_EQ(j["tiles"]["medianAnswerSec"], 30);
    EXPECT_EQ(j["tiles"]["unackedShare"], 0.0);
    EXPECT_EQ(j["perDay"].size(), 7u);
    // One entry for each day of the period, oldest first, so index 6 is today, with p1 and p2.
    EXPECT_EQ(j["perDay"][6], (Json{{"day", "2026-03-10"}, {"n", 2}}));
    // Op 1 has p1 and p3 with 30 and 10 s. For an even number the upper of the two middle values
    // is taken, so the median is 30 and not 20.
    EXPECT_EQ(j["rooms"][0], (Json{{"label", "Op 1"}, {"n", 2}, {"med", 30}}));
    // Due until a summary is made; the same request after the summary call must answer false.
    EXPECT_TRUE(j["summaryDue"].get<bool>());

    const auto summary = http->postJson(QStringLiteral("/v1/account/activity/summary"),
                                        Json{{"today", "2026-03-10"}, {"off", 0}}, token);
    ASSERT_EQ(summary.status, 200);
    // The text repeats the figures above: three pages, the median of 30 s, and the hour at noon in
    // which all three pages fell.
    EXPECT_EQ((*summary.json())["summary"]["text"],
              "3 pages in the last 7 days. Half were answered within 30 s. Answers were slowest around 12:00.");
    const auto after = http->get(QStringLiteral("/v1/account/activity?days=7&today=2026-03-10&off=0"), token);
    EXPECT_FALSE((*after.json())["summaryDue"].get<bool>());

    // Members may not read the statistics; the query must name its period.
    const QString member = backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA);
    // The query is the one the owner was just answered, so the refusal comes from the role alone.
    EXPECT_EQ(http->get(QStringLiteral("/v1/account/activity?days=7&today=2026-03-10&off=0"), member).status, 403);
    EXPECT_EQ(http->get(QStringLiteral("/v1/account/activity?days=x"), token).status, 400);
}

TEST_F(BackendAccountTest, ExtremeNumbersInUploadsAndQueriesAreAnsweredNormally) {
    // Spans between the ends of the 64-bit range overflow when subtracted or negated.
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // This value has no positive counterpart in 64 bits, so negating it overflows, as does highest
    // minus lowest.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    // The answer time of this page would be highest minus lowest, about twice what the type holds.
    // The upload must be accepted and the statistics after it still answered.
    const Json events = Json::array({Json{{"id", "far"}, {"t", lowest}, {"ack", highest}}});
    ASSERT_EQ(
        http->postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", "abc"}, {"events", events}}, token)
            .status,
        200);
    const auto stats =
        http->get(QStringLiteral("/v1/account/activity?days=7&today=2026-03-10&off=0"), token, TestOffice::accountA);
    EXPECT_EQ(stats.status, 200) << stats.body.toStdString();
    // Both numbers are out of reach for plain arithmetic: the first cannot be negated, and 1e300
    // fits no integer type, so it must be bounded before it is converted.
    const auto list = http->postJson(QStringLiteral("/query"),
                                     Json{{"MessageName", "QuerySignalList"},
                                          {"AccountId", TestOffice::accountA},
                                          {"SinceCurrentTimeInSeconds", lowest},
                                          {"NumberOfLastSignals", 1e300}},
                                     token);
    EXPECT_EQ(list.status, 200) << list.body.toStdString();
}

TEST_F(BackendAccountTest, AssistantAndReplyIntentAnswerDeterministically) {
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // Each row posts one body and checks the JSON that comes back; path and expectation stay
    // together, so a new case is just a new row.
    struct Case {
        const char* path;
        Json body;
        std::function<void(const Json&)> check;
    };
    const std::vector<Case> cases = {
        {"/v1/account/help", Json{{"question", "   "}},
         [](const Json& j) {
             // A question of blanks counts as empty and is answered with status 200 and a reason,
             // as the loop below demands of all rows.
             EXPECT_EQ(j, (Json{{"source", "guard"}, {"reason", "empty"}, {"maxLength", 300}}));
         }},
        {"/v1/account/help", Json{{"question", std::string(301, 'a')}},
         [](const Json& j) { EXPECT_EQ(j["reason"], "too_long"); }},
        {"/v1/account/help", Json{{"question", "How do I add a channel?"}},
         [](const Json& j) {
             EXPECT_TRUE(j["answer"]["answered"].get<bool>());
             EXPECT_EQ(j["answer"]["tab"], "channels");
         }},
        {"/v1/account/setup-draft",
         Json{{"text", "Two hygienists, exam 1 and exam 2"},
              {"kind", nullptr},
              {"kinds", Json::array({"dentalOffice"})}},
         [](const Json& j) {
             EXPECT_EQ(j["draft"]["kind"], "dentalOffice");
             // Only the rooms go under where, with a capital letter, in the order of the text; the
             // hygienists are not among them.
             EXPECT_EQ(j["draft"]["where"], Json::array({"Exam 1", "Exam 2"}));
         }},
        {"/v1/account/floor-plan-draft",
         Json{{"image", QByteArray("\x89PNG\r\n\x1a\n....").toBase64().toStdString()},
              {"type", "image/png"},
              {"rooms", Json::array({"Op 1", "Op 2", "Lab"})}},
         [](const Json& j) {
             // Three rooms were named, and the fourth entry is a hall the draft adds. The
             // assertion leaves only this lambda, so the indexes below are guarded while the loop
             // goes on to the next case.
             ASSERT_EQ(j["rooms"].size(), 4u);
             EXPECT_EQ(j["rooms"][0]["name"], "Op 1");
             EXPECT_TRUE(j["rooms"][0]["matched"].get<bool>());
             EXPECT_EQ(j["rooms"][3]["kind"], "hall");
             EXPECT_EQ(j["aspect"], 1.4);
         }},
        {"/v1/account/reply-intent", Json{{"label", "Heading over now"}},
         [](const Json& j) {
             EXPECT_EQ(j, (Json{{"going", true}, {"kind", "going"}, {"confidence", "high"}, {"source", "claude"}}));
         }},
        {"/v1/account/reply-intent", Json{{"label", "Ready for pickup"}, {"kind", "pickup"}},
         [](const Json& j) {
             // The request names the kind itself, and the answer keeps it; a pickup counts as
             // going too.
             EXPECT_EQ(j["kind"], "pickup");
             EXPECT_TRUE(j["going"].get<bool>());
         }},
    };
    for (const auto& c : cases) {
        const auto r = http->postJson(QString::fromLatin1(c.path), c.body, token);
        // Must hold before the check, which dereferences the parsed body. The path is printed
        // because the rows share this one line.
        ASSERT_EQ(r.status, 200) << c.path << " " << r.body.toStdString();
        c.check(*r.json());
    }
    EXPECT_EQ(
        http->postJson(QStringLiteral("/v1/account/floor-plan-draft"), Json{{"image", "bm90IGEgcG5n"}}, token).status,
        400);
    // The assistant is closed to members, though the same route answered the owner above.
    const QString member = backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA);
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/account/help"), Json{{"question", "channels"}}, member).status, 403);
}

}  // namespace
}  // namespace corvane::backend::testing
