// When heartbeats go out: at connect, on reconnect, every 6 h, never twice within
// 60 s; what each carries and what follows it.

#include "services/heartbeat/heartbeat_driver.h"
#include "services/heartbeat/heartbeat_service.h"

#include "backend/backend_test_support.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/activity/ready_task.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/owner_backend_test.h"
#include "support/test_gate.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>
#include <QTest>

using corvane::backend::testing::TestOffice;
using corvane::models::Json;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::HeartbeatDriver;
using corvane::services::HeartbeatService;
using corvane::testing::ManualTimerSource;

namespace {

// Drives a HeartbeatDriver with a hand-moved clock and a local backend, and checks when it posts,
// what the request holds and which hooks follow the answer. make() builds the driver with hooks
// that read the fixture's fields when called, so a test can change the token, hash or telemetry
// between connects and keep the same driver. Sends are counted from the log lines the driver
// writes, while effects of the answer have to be waited for. The parameterised test builds its own
// driver, because it must free the preferences while a hook is still pending.
class HeartbeatDriverTest : public corvane::testing::OwnerBackendTest {
protected:
    void SetUp() override {
        OwnerBackendTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function alone, so without this
        // check the next line would use a backend that may not exist.
        if (HasFatalFailure()) return;
        service = std::make_unique<HeartbeatService>(newClient(), backend->baseUrl());
        (void)prefs.writeText("chosen_account_v1", TestOffice::accountA);
    }
    std::unique_ptr<HeartbeatDriver> make() {
        HeartbeatDriver::Hooks hooks;
        // Token and telemetry come back as finished tasks, which lets the tests count a POST line
        // right after onConnected() returns.
        hooks.freshToken = [this] { return corvane::testing::ready(jwt); };
        hooks.selfHash = [this] { return hash; };
        hooks.telemetry = [this] { return corvane::testing::ready(telemetry); };
        hooks.refreshAccount = [this](std::optional<QString> account, QString t) {
            // Keeps the account and whether the token was the owner's, as in "<account>/token"; a
            // missing account reads "none/token".
            refreshed << account.value_or("none") + "/" + (t == ownerToken ? "token" : "other");
        };
        hooks.needsIssuedKey = [this] { return onlyKeyOne; };
        hooks.provisionKey = [this](std::optional<QString>, QString) { ++provisions; };
        hooks.log = [this](const QString& line) { lines << line; };
        // One timer source serves as both clock and timers, so a single advance() moves the 60 s
        // check and the six-hour rhythm together.
        return std::make_unique<HeartbeatDriver>(
            *service, prefs, hooks, [t = timers] { return t->nowMs(); }, timers);
    }
    // Counts lines that contain "heartbeat POST"; the "heartbeat skipped" lines do not match, so a
    // held-back beat leaves the count as it was.
    int posts() const { return int(lines.filter("heartbeat POST").size()); }
    // The hooks after a report run once its answer is in.
    bool waitForRefreshes(int n) {
        return corvane::testing::waitUntil([&] { return refreshed.size() >= n; });
    }

    // The driver works on this service and on prefs, so both must outlive it; each test keeps its
    // driver in a local, which is destroyed before the fixture.
    std::unique_ptr<HeartbeatService> service;
    MemoryPreferenceStore prefs;
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // Empty at the start, so a test that wants a heartbeat to go out has to set it first.
    std::optional<QString> jwt;
    std::optional<QString> hash = QStringLiteral("hash-1");
    // The spaces around the version are deliberate: the request and the log line are expected to
    // hold the trimmed "1.4.0".
    Json telemetry = Json::parse(R"({"os":"linux","appVersion":" 1.4.0 "})");
    QStringList refreshed;
    bool onlyKeyOne = false;
    int provisions = 0;
    QStringList lines;
};

TEST_F(HeartbeatDriverTest, ConnectReconnectAndEverySixHoursNeverTwiceInAMinute) {
    jwt = ownerToken;
    auto driver = make();
    driver->onConnected();
    EXPECT_EQ(posts(), 1);
    timers->advance(30'000);
    driver->onReconnected();  // 30 s after the connect
    EXPECT_EQ(posts(), 1);
    EXPECT_EQ(lines.last(), "heartbeat skipped: within 60s of the last.");
    timers->advance(31'000);
    driver->onReconnected();  // 61 s after
    EXPECT_EQ(posts(), 2);
    // 61,000 ms have already passed, so this step of 21,539,000 ms ends exactly 21,600,000 ms
    // after the connect. The beat falls due there, which shows that the reconnect at 61 s did not
    // restart the six-hour rhythm.
    timers->advance(6 * 3600 * 1000 - 61'000);  // 6 h after the connect
    EXPECT_EQ(posts(), 3);
    timers->advance(6 * 3600 * 1000);
    EXPECT_EQ(posts(), 4);
    driver->onDisconnected();
    // Twelve hours would have held two more beats, so an unchanged count means the disconnect
    // stopped the timer.
    timers->advance(12 * 3600 * 1000);
    EXPECT_EQ(posts(), 4);
    // A new connect starts a new rhythm from its own moment.
    driver->onConnected();
    EXPECT_EQ(posts(), 5);
    // One millisecond short of six hours must send nothing; the next step supplies that
    // millisecond and the beat goes out.
    timers->advance(6 * 3600 * 1000 - 1);
    EXPECT_EQ(posts(), 5);
    timers->advance(1);
    EXPECT_EQ(posts(), 6);
    // After dispose() no timer may be left running, and a later connect is ignored.
    driver->dispose();
    EXPECT_EQ(timers->activeCount(), 0);
    driver->onConnected();
    EXPECT_EQ(posts(), 6);
}

TEST_F(HeartbeatDriverTest, IdentityIncompleteSkipsWithoutSpendingTheMinute) {
    auto driver = make();
    // The clock stands still for this whole test. The last call can post only because the two
    // skips before it did not start the 60 s window.
    driver->onConnected();  // no token yet
    EXPECT_EQ(lines, QStringList{"heartbeat skipped: identity incomplete."});
    jwt = ownerToken;
    // Now the token is there and the hash is missing; either gap gives the same line.
    hash.reset();
    driver->onReconnected();
    EXPECT_EQ(lines.last(), "heartbeat skipped: identity incomplete.");
    hash = QStringLiteral("hash-1");
    driver->onReconnected();
    EXPECT_EQ(posts(), 1);
}

TEST_F(HeartbeatDriverTest, ReportCarriesTelemetryAndStartsRefreshAndKeyProvisioning) {
    jwt = ownerToken;
    // Makes needsIssuedKey answer true, so the first report must call provisionKey once.
    onlyKeyOne = true;
    (void)prefs.writeText("device_name_v1", "   ");
    auto driver = make();
    driver->onConnected();
    EXPECT_EQ(lines.last(), "heartbeat POST (platform=linux, appVersion=1.4.0)");
    // The refresh hook runs after the answer, so the request and the provision count are read only
    // once it has been seen.
    ASSERT_TRUE(waitForRefreshes(1));
    EXPECT_EQ(refreshed.first(), QString(TestOffice::accountA) + "/token");
    EXPECT_EQ(provisions, 1);
    const auto sent = backend->requestsTo("/v1/device/heartbeat");
    ASSERT_EQ(sent.size(), 1);
    const Json body = Json::parse(sent[0].body.toStdString());
    EXPECT_EQ(body["name"], "linux");  // a blank stored name sends the platform word
    EXPECT_EQ(body["appVersion"], "1.4.0");

    // Once an issued key is held, no more requests for one.
    onlyKeyOne = false;
    // With empty telemetry the platform falls back to "android" and the version to "unknown".
    telemetry = Json::object();
    // 61 s is past the 60 s limit; without this step the reconnect would be skipped and the wait
    // below would fail.
    timers->advance(61'000);
    driver->onReconnected();
    ASSERT_TRUE(waitForRefreshes(2));
    EXPECT_EQ(provisions, 1);
    const Json second = Json::parse(backend->requestsTo("/v1/device/heartbeat")[1].body.toStdString());
    EXPECT_EQ(second["appVersion"], "unknown");
    EXPECT_EQ(second["platform"], "android");
}

TEST_F(HeartbeatDriverTest, DeviceWithoutAStoredNameSendsTheDefaultName) {
    jwt = ownerToken;
    // No name is written here. That differs from the blank name in the test above: a missing name
    // gives the default, a blank one the platform word.
    auto driver = make();
    driver->onConnected();
    ASSERT_TRUE(waitForRefreshes(1));
    const Json body = Json::parse(backend->requestsTo("/v1/device/heartbeat")[0].body.toStdString());
    EXPECT_EQ(body["name"], "Corvane Device");
}

// A hook's answer that comes once the gate opens.
template <typename T>
QCoro::Task<T> afterGate(corvane::testing::TestGate* gate, T value) {
    // A signal emitted before the await is not remembered, so waiting on a gate that is already
    // open would hang.
    if (!gate->isOpen()) co_await qCoro(gate, &corvane::testing::TestGate::opened);
    co_return value;
}

// The preferences taken (a quit) while a report waits on one of its hooks: the report is
// given up before it reads them (the sanitizers of the test build catch a read of the
// freed store), and nothing is sent.
class HeartbeatDriverPreferencesGone : public HeartbeatDriverTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeartbeatDriverPreferencesGone, AReportWaitingOnAHookIsGivenUp) {
    // True parks the report in the token hook, false in the telemetry hook; the other hook answers
    // at once.
    const bool duringToken = GetParam();
    jwt = ownerToken;
    // Owned by pointer, unlike the fixture's prefs, so that the test can destroy it in the middle
    // of a report.
    auto held = std::make_unique<MemoryPreferenceStore>();
    (void)held->writeText("chosen_account_v1", TestOffice::accountA);
    corvane::testing::TestGate gate;
    HeartbeatDriver::Hooks hooks;
    hooks.freshToken = [this, &gate, duringToken] {
        return duringToken ? afterGate(&gate, jwt) : corvane::testing::ready(jwt);
    };
    hooks.selfHash = [this] { return hash; };
    hooks.telemetry = [this, &gate, duringToken] {
        return duringToken ? corvane::testing::ready(telemetry) : afterGate(&gate, telemetry);
    };
    hooks.log = [this](const QString& line) { lines << line; };
    HeartbeatDriver driver(
        *service, *held, hooks, [t = timers] { return t->nowMs(); }, timers);

    // The task starts running at the call and stops at the gated hook. The store must go before
    // the gate opens, or the report would resume with its preferences still there and the test
    // would prove nothing.
    QCoro::Task<void> report = driver.sendHeartbeat();
    held.reset();
    gate.open();
    corvane::testing::awaitTask(std::move(report));
    EXPECT_EQ(posts(), 0);
    EXPECT_TRUE(backend->requestsTo("/v1/device/heartbeat").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(DuringItsHook, HeartbeatDriverPreferencesGone, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs ".../token" and ".../telemetry" in place of an
                             // index.
                             return std::string(info.param ? "token" : "telemetry");
                         });

}  // namespace
