// The activity upload and the statistics client against the local backend.

#include "services/activity/activity_service.h"
#include "services/activity/activity_upload.h"

#include "backend/backend_test_support.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/activity/category_lines.h"
#include "services/activity/ready_task.h"
#include "support/await_task.h"
#include "support/owner_backend_test.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QTimeZone>

using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;
using corvane::models::Json;
using corvane::platform::NetTime;
using corvane::services::ActivityFailure;
using corvane::services::ActivityService;
using corvane::testing::CategoryLines;

namespace {

// Runs the real client code against the local backend from the base fixture, so requests, tokens
// and roles pass through actual routes instead of doubles.
class ActivityServiceTest : public corvane::testing::OwnerBackendTest {
protected:
    ActivityService service(std::optional<QString> jwt, QString base = {}) {
        // Today is fixed at noon on 10 March 2024, local time. The statistics request takes its
        // today and off values from this clock, so the expected query string does not change with
        // the date of the run.
        return ActivityService(newClient(), sessionOf(jwt), base.isEmpty() ? backend->baseUrl() : base,
                               [] { return QDateTime(QDate(2024, 3, 10), QTime(12, 0)); });
    }
    bool upload(QList<Json> events, const QString& token) {
        // Performs one upload and waits for its answer. False means that the caller has to keep
        // the batch.
        return corvane::testing::awaitTask(corvane::services::postActivity(
            newClient(), backend->baseUrl(), QString(TestOffice::accountA), "hash-1", events, token));
    }
    // Builds the uploaded form by hand, so these tests do not depend on the recorder. Without an
    // acknowledgement the key is still present, with a null value.
    static Json event(const char* id, qint64 t, std::optional<qint64> ack, const char* where) {
        Json e = Json::object();
        e["id"] = id;
        e["t"] = t;
        e["off"] = 60;
        e["where"] = where;
        e["typed"] = false;
        e["ack"] = ack ? Json(*ack) : Json(nullptr);
        return e;
    }
};

TEST_F(ActivityServiceTest, UploadedEventsComeBackAsStatistics) {
    // 2024-03-09 10:00 in Berlin (UTC+1).
    const qint64 t = QDateTime(QDate(2024, 3, 9), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    // Two pages for the same room, one second apart. e1 is answered after 30 s and e2 never.
    ASSERT_TRUE(
        upload({event("e1", t, t + 30'000, "Room 1"), event("e2", t + 1000, std::nullopt, "Room 1")}, ownerToken));
    const auto sent = backend->requestsTo("/v1/device/activity");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("X-Corv-Account"), QByteArray(TestOffice::accountA));
    EXPECT_EQ(Json::parse(sent[0].body.toStdString())["deviceHash"], "hash-1");

    auto stats = service(ownerToken);
    const auto result = corvane::testing::awaitTask(stats.load(7));
    ASSERT_TRUE(result.data) << int(result.failure.value_or(ActivityFailure::unavailable));
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(result.data->days, 7);
    EXPECT_EQ(result.data->pages, 2);
    // Only answered pages enter the median, so the single 30 s answer is the result. The
    // unanswered one shows in the share instead: 1 of 2 is 0.5.
    EXPECT_EQ(result.data->medianAnswerSec, 30);
    EXPECT_EQ(result.data->unackedShare, 0.5);
    ASSERT_EQ(result.data->rooms.size(), 1);
    EXPECT_EQ(result.data->rooms[0].n, 2);
    // One entry for each day of the range, including the days without a page.
    EXPECT_EQ(result.data->perDay.size(), 7);
    EXPECT_TRUE(result.data->summaryDue);
    const auto asked = backend->requestsTo("/v1/account/activity");
    ASSERT_EQ(asked.size(), 1);
    // The offset is 60 because Berlin is still on winter time on 10 March.
    EXPECT_EQ(asked[0].target, QByteArray("/v1/account/activity?days=7&today=2024-03-10&off=60"));

    const auto summary = corvane::testing::awaitTask(stats.summary());
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->text.startsWith("2 pages in the last 7 days."));
    // Once made, the summary comes along with the statistics, so a later load shows the same one
    // without asking for it separately.
    EXPECT_EQ(corvane::testing::awaitTask(stats.load(7)).data->summary, summary);
}

TEST_F(ActivityServiceTest, UploadFailuresKeepTheBatch) {
    // Must exist before the first upload, since it collects only what is logged during its own
    // lifetime.
    CategoryLines lines("corvane.activity");
    EXPECT_FALSE(upload({event("e1", 1, std::nullopt, "R")}, QString()));  // no token: no request
    EXPECT_TRUE(backend->requestsTo("/v1/device/activity").isEmpty());
    backend->setRouteRule("/v1/device/activity", RouteRule::forceStatus(500, 1));
    EXPECT_FALSE(upload({event("e1", 1, std::nullopt, "R")}, ownerToken));
    backend->setRouteRule("/v1/device/activity", RouteRule::dropConnection());
    EXPECT_FALSE(upload({event("e1", 1, std::nullopt, "R")}, ownerToken));
    // Three uploads failed but only two lines are expected: the one without a token returns before
    // the request and logs nothing.
    EXPECT_EQ(lines.lines(), (QStringList{"[Activity] HTTP 500 (kept for the next try)",
                                          "[Activity] failed (SocketException), kept for the next try"}));
}

TEST_F(ActivityServiceTest, PostFunctionNeedsTokenAndHash) {
    corvane::platform::MemoryPreferenceStore prefs;
    std::optional<QString> token, hash;
    // Token and hash are passed as functions and read at each post. That is why the same post
    // function starts to work once the variables below are filled, without being built again.
    auto post = corvane::services::activityPostFunction(newClient(), backend->baseUrl(),
                                                        {[&] { return token; }, [&] { return hash; }}, prefs);
    EXPECT_FALSE(corvane::testing::awaitTask(post({event("e1", 1, std::nullopt, "R")})));
    token = ownerToken;
    // A token alone is not enough. The upload also names the device by its hash, so without one no
    // request is made.
    EXPECT_FALSE(corvane::testing::awaitTask(post({event("e1", 1, std::nullopt, "R")})));
    EXPECT_TRUE(backend->requestsTo("/v1/device/activity").isEmpty());
    hash = QStringLiteral("h");
    (void)prefs.writeText("chosen_account_v1", TestOffice::accountA);
    // With token, hash and the chosen account from the store in place, the upload is accepted.
    EXPECT_TRUE(corvane::testing::awaitTask(post({event("e1", 1, std::nullopt, "R")})));
}

TEST_F(ActivityServiceTest, FailuresPerStatus) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // No value means that there is no session at all, and an empty string a session with an
        // empty token. Both must end as unavailable.
        std::optional<QString> token;
        ActivityFailure expected;
    };
    // A valid token for the same account, but with the member role, so the refusal comes from the
    // role and not from the login.
    const QString member = backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA);
    // Only the refused role is reported as forbidden. A missing session, a server error, a 200
    // whose body does not fit and a lost connection are all reported as unavailable.
    const QList<Case> cases = {
        {"no session", [] {}, std::nullopt, ActivityFailure::unavailable},
        {"empty token", [] {}, QString(), ActivityFailure::unavailable},
        {"member role (403)", [] {}, member, ActivityFailure::forbidden},
        {"server error", [&] { backend->setRouteRule("/v1/account/activity", RouteRule::forceStatus(500, 1)); },
         ownerToken, ActivityFailure::unavailable},
        {"unreadable 200",
         [&] { backend->setRouteRule("/v1/account/activity", RouteRule::forceStatus(200, 1, R"({"tiles":{}})")); },
         ownerToken, ActivityFailure::unavailable},
        {"dropped connection", [&] { backend->setRouteRule("/v1/account/activity", RouteRule::dropConnection()); },
         ownerToken, ActivityFailure::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backend is shared by the cases, so a rule left from the case before would decide
        // this one's answer.
        backend->clearRouteRules();
        c.arrange();
        auto stats = service(c.token);
        const auto result = corvane::testing::awaitTask(stats.load(30));
        // A failed load carries a failure and no data, so a caller never gets partial statistics.
        EXPECT_FALSE(result.data);
        EXPECT_EQ(result.failure, c.expected);
        // The summary route is not forced: it answers nothing only without a session or for the member.
        if (c.expected == ActivityFailure::forbidden || !c.token || c.token->isEmpty()) {
            // summary() has no failure reason to give. It simply comes back empty.
            EXPECT_FALSE(corvane::testing::awaitTask(stats.summary()));
        }
    }
}

TEST(ActivityClockTest, NetClockFollowsTheCorrectedTime) {
    // The base clock stands still at 5'000 ms and no correction is applied, so the function
    // returned by netClockMillis must give exactly that number.
    auto netTime = std::make_shared<NetTime>([] { return NetTime::TimePoint(std::chrono::milliseconds(5'000)); });
    EXPECT_EQ(corvane::services::netClockMillis(netTime)(), 5'000);
}

}  // namespace
