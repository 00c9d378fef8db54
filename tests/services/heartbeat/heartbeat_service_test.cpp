// The heartbeat request, its update notice and its failures, against the local backend.

#include "services/heartbeat/heartbeat_service.h"

#include "backend/backend_test_support.h"
#include "services/activity/category_lines.h"
#include "support/await_task.h"
#include "support/owner_backend_test.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using corvane::backend::RouteRule;
using corvane::backend::UpdateNotice;
using corvane::backend::testing::TestOffice;
using corvane::models::Json;
using corvane::services::AppUpdate;
using corvane::services::heartbeatPlatformFor;
using corvane::services::HeartbeatService;
using corvane::services::updateNoticeVisible;
using corvane::testing::CategoryLines;

namespace {

// Checks the platform word taken from telemetry, the parsing and display rule of the update
// notice, and the heartbeat request with its failures. The first two tests are plain calls without
// a backend. The rest go through a fixture whose send() waits for the request to end, so the
// notice, the version and the count of rejected tokens can be read straight afterwards. Failures
// do not reach the caller; they show up as lines in the "corvane.heartbeat" log category.
TEST(HeartbeatPlatformTest, WordFromTelemetry) {
    // Letter case does not matter ("Linux" gives "linux"), fireOs turns android into "fire", and
    // an unknown or missing os falls back to "android".
    const QList<QPair<const char*, QString>> cases = {
        {R"({"os":"macos"})", "macos"},
        {R"({"os":"Linux"})", "linux"},
        {R"({"os":"windows"})", "windows"},
        {R"({"os":"ios"})", "ios"},
        {R"({"os":"web"})", "web"},
        {R"({"os":"android"})", "android"},
        {R"({"os":"android","fireOs":true})", "fire"},
        {R"({"os":"beos"})", "android"},
        {R"({})", "android"},
    };
    for (const auto& [json, word] : cases) EXPECT_EQ(heartbeatPlatformFor(Json::parse(json)), word) << json;
}

TEST(AppUpdateTest, ParseAndNotice) {
    // There is no notice when "update" is missing, is not an object, or holds no usable version; a
    // blank string and null both count as absent.
    EXPECT_FALSE(AppUpdate::tryParse(Json::parse(R"({})")));
    EXPECT_FALSE(AppUpdate::tryParse(Json::parse(R"({"update":"2.0"})")));
    EXPECT_FALSE(AppUpdate::tryParse(Json::parse(R"({"update":{"latest":"  ","minimum":null}})")));
    // One version is enough for a notice, and it is trimmed: " 1.2 " becomes "1.2".
    const auto onlyMinimum = AppUpdate::tryParse(Json::parse(R"({"update":{"minimum":" 1.2 "}})"));
    ASSERT_TRUE(onlyMinimum);
    EXPECT_FALSE(onlyMinimum->latest);
    EXPECT_EQ(onlyMinimum->toText(), "AppUpdate(latest=null, minimum=1.2)");
    const AppUpdate newer{QStringLiteral("2.4.0"), std::nullopt};
    // The notice shows when latest differs upwards from the running version: 2.4.0 against 2.3.0
    // shows, 2.4.0 against itself does not.
    EXPECT_TRUE(updateNoticeVisible(newer, "2.3.0", std::nullopt));
    EXPECT_FALSE(updateNoticeVisible(newer, "2.4.0", std::nullopt));
    // The third argument hides the notice when it equals latest. 2.4.0 hides 2.4.0, while the
    // older 2.3.5 leaves it visible.
    EXPECT_FALSE(updateNoticeVisible(newer, "2.3.0", QStringLiteral("2.4.0")));
    EXPECT_TRUE(updateNoticeVisible(newer, "2.3.0", QStringLiteral("2.3.5")));
    EXPECT_FALSE(updateNoticeVisible(std::nullopt, "2.3.0", std::nullopt));
    // A minimum without a latest shows nothing, even though 1.0 is below 1.2.
    EXPECT_FALSE(updateNoticeVisible(*onlyMinimum, "1.0", std::nullopt));
}

class HeartbeatServiceTest : public corvane::testing::OwnerBackendTest {
protected:
    void SetUp() override {
        OwnerBackendTest::SetUp();
        if (HasFatalFailure()) return;
        // The callback just counts, so the tests can tell a 401 from the other failures.
        service = std::make_unique<HeartbeatService>(newClient(), backend->baseUrl(), [this] { ++unauthorized; });
    }
    // An empty jwt stands for the owner's token here, so a send without a token has to call the
    // service directly.
    void send(const QString& name = "Front desk", const QString& version = "1.2.3", QString jwt = {}) {
        corvane::testing::awaitTask(service->send(QString(TestOffice::accountA), version, "hash-1",
                                                  jwt.isEmpty() ? ownerToken : jwt, name, "linux"));
    }

    std::unique_ptr<HeartbeatService> service;
    int unauthorized = 0;
};

TEST_F(HeartbeatServiceTest, PostsTheDeviceAndKeepsTheNotice) {
    // The second version is an empty string and must come out as absent, which the comparison with
    // std::nullopt below checks.
    backend->state().update = UpdateNotice{QStringLiteral("2.0.0"), QString()};
    QSignalSpy changed(service.get(), &HeartbeatService::updateChanged);
    // 100 characters go in and 80 are expected in the body: the service cuts the name.
    send(QString(100, u'n'));
    const auto sent = backend->requestsTo("/v1/device/heartbeat");
    ASSERT_EQ(sent.size(), 1);
    // The body is compared byte for byte, so the order of the fields is checked too.
    EXPECT_EQ(sent[0].body, QByteArray(R"({"deviceHash":"hash-1","name":")") + QByteArray(80, 'n') +
                                R"(","platform":"linux","appVersion":"1.2.3"})");
    EXPECT_EQ(sent[0].header("X-Corv-Account"), QByteArray(TestOffice::accountA));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + ownerToken.toUtf8());
    EXPECT_EQ(service->update(), (AppUpdate{QStringLiteral("2.0.0"), std::nullopt}));
    EXPECT_EQ(service->appVersion(), QStringLiteral("1.2.3"));
    EXPECT_EQ(changed.size(), 1);

    // An answer without a notice clears the one shown.
    backend->state().update.reset();
    // An empty version is sent as "unknown". The notice going away is a change as well, so the
    // signal count rises to 2.
    send("Desk", "");
    EXPECT_FALSE(service->update());
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(Json::parse(backend->requestsTo("/v1/device/heartbeat")[1].body.toStdString())["appVersion"], "unknown");
}

TEST_F(HeartbeatServiceTest, FailuresAreLinesAndA401AsksForAFreshToken) {
    CategoryLines lines("corvane.heartbeat");
    // An empty hash here and an empty token in the next call both end the send before anything
    // reaches the backend.
    corvane::testing::awaitTask(service->send(std::nullopt, "1", "", ownerToken, "n", "linux"));
    corvane::testing::awaitTask(service->send(std::nullopt, "1", "hash", "", "n", "linux"));
    EXPECT_TRUE(backend->requestsTo("/v1/device/heartbeat").isEmpty());

    // The backend answers this token with a 401, which is the one failure here that calls the
    // callback.
    send("Desk", "1", "not-a-token");
    EXPECT_EQ(unauthorized, 1);
    backend->setRouteRule("/v1/device/heartbeat", RouteRule::forceStatus(503, 1));
    // A 503 is logged and dropped; the callback count stays at 1.
    send();
    EXPECT_EQ(unauthorized, 1);
    backend->setRouteRule("/v1/device/heartbeat", RouteRule::dropConnection());
    send();
    // Five sends give five lines, one for each, in the order they were made.
    ASSERT_EQ(lines.lines().size(), 5);
    EXPECT_EQ(lines.lines()[0], "[Heartbeat] skipped: missing jwt or device hash");
    EXPECT_EQ(lines.lines()[1], "[Heartbeat] skipped: missing jwt or device hash");
    EXPECT_EQ(lines.lines()[2], "[Heartbeat] HTTP 401 (ignored)");
    EXPECT_EQ(lines.lines()[3], "[Heartbeat] HTTP 503 (ignored)");
    // A dropped connection has no status to report. Only the start of the line is compared, since
    // the text after it depends on the system.
    EXPECT_TRUE(lines.lines()[4].startsWith("[Heartbeat] failed (SocketException): "))
        << lines.lines()[4].toStdString();
}

TEST_F(HeartbeatServiceTest, DisposedServiceSendsNothingAndIgnoresALateAnswer) {
    backend->state().update = UpdateNotice{QStringLiteral("2.0.0"), QString()};
    // The delay keeps the answer out long enough for dispose() to come first.
    backend->setRouteRule("/v1/device/heartbeat", RouteRule::delayBy(200));
    auto running = service->send(std::nullopt, "1", "hash", ownerToken, "n", "linux");
    // The send already under way must still finish, or the wait below would hang, but its 2.0.0
    // notice is not stored.
    service->dispose();
    corvane::testing::awaitTask(std::move(running));
    EXPECT_FALSE(service->update());
    // A send after dispose() has to return as well, and it leaves the notice empty.
    send();
    EXPECT_FALSE(service->update());
}

// The client is shared, so a send can outlive the service that started it.
TEST_F(HeartbeatServiceTest, AServiceDestroyedMidSendIsNotTouchedByTheLateAnswer) {
    backend->state().update = UpdateNotice{QStringLiteral("2.0.0"), QString()};
    backend->setRouteRule("/v1/device/heartbeat", RouteRule::delayBy(50));
    auto running = service->send(std::nullopt, "1", "hash", ownerToken, "n", "linux");
    // The service goes while its request is pending; the task lives on by itself and is awaited
    // below.
    service.reset();
    corvane::testing::awaitTask(std::move(running));
    // No service is left to inspect, so getting here without a crash or a sanitizer report is the
    // result.
    SUCCEED();
}

}  // namespace
