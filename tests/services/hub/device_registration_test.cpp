// Registration once per device and account, sign-in once per session, telemetry
// at most every six hours; failures tried again at the next connect.

#include "services/hub/device_registration.h"

#include "platform/preferences/memory_preference_store.h"
#include "services/cloud/device_telemetry.h"
#include "services/device/device_store.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QAction>

#include <QCoroSignal>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTimer>

namespace corvane::services {
namespace {

using models::Json;

// Runs DeviceRegistration against a recorder instead of a hub and checks which messages go out, in
// what order, and what is remembered. Each message is stored in a Posted before its result is
// given, so failed posts are visible too. make() builds a new session object on the shared store,
// which separates what is kept per device and account from what lasts for one session only. The
// clock is a field, so hours pass by assignment.
struct Posted {
    Json own;
    int messageType;
    int application;
};

class DeviceRegistrationTest : public ::testing::Test {
protected:
    DeviceRegistrationTest() {
        // The port reads these fields when asked, so a test switches device, connection or server
        // account by assigning to them.
        port.deviceId = [this] { return device; };
        port.accountId = [] { return QStringLiteral("acc-1"); };
        port.serverAccountId = [this] { return serverAccount; };
        port.connectionId = [this] { return connection; };
    }

    std::unique_ptr<DeviceRegistration> make() {
        auto r = std::make_unique<DeviceRegistration>(
            port, store, telemetry,
            [this](Json own, int type, int application) -> QCoro::Task<bool> {
                posted.append({own, type, application});
                co_return postsSucceed;
            },
            [this] { return token; }, [this](const QString& l) { lines << l; });
        // Time stands still until a test moves it, so two calls in a row fall inside the telemetry
        // cooldown.
        r->setClock([this] { return now; });
        return r;
    }

    // The message names in posting order, which is how the tests check the sequence.
    QStringList names() const {
        QStringList out;
        for (const auto& p : posted) out << models::toQString(p.own["MessageName"].get<std::string>());
        return out;
    }

    QString device = QStringLiteral("dev-1");
    QString connection = QStringLiteral("conn-1");
    QString serverAccount = QStringLiteral("server-acc");
    QString token = QStringLiteral("tok");
    bool postsSucceed = true;
    QDateTime now = QDateTime::currentDateTime();
    HubSessionPort port;
    platform::MemoryPreferenceStore prefs;
    // Built on prefs, so it has to be declared after it.
    DeviceStore store{prefs};
    DeviceTelemetry telemetry;
    QList<Posted> posted;
    QStringList lines;
};

TEST_F(DeviceRegistrationTest, RegistersOncePerDeviceAndAccountSignsInOncePerSession) {
    ASSERT_TRUE(corvane::testing::awaitTask(store.setDeviceName(QStringLiteral("Front desk"))).ok());
    auto first = make();
    corvane::testing::awaitTask(first->registerDevice());
    EXPECT_EQ(names(), (QStringList{"RegisterDevice", "SignInDevice", "LogMessage"}));
    // Collects the field names in the order they are sent, because the comparison covers the order
    // as well as the set.
    std::vector<std::string> keys;
    for (const auto& [key, value] : posted[0].own.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"MessageName", "ConnectionId", "Name", "LayoutId", "ActiveChannelId",
                                              "AssignedChannels", "SelectedChannels"}));
    EXPECT_EQ(posted[0].own["Name"], "Front desk");
    EXPECT_EQ(posted[0].own["ConnectionId"], "conn-1");
    EXPECT_EQ(posted[1].own, (Json{{"MessageName", "SignInDevice"}, {"ConnectionId", "conn-1"}}));
    EXPECT_EQ(posted[2].messageType, 7);
    EXPECT_TRUE(posted[2].own["Message"].is_string());
    EXPECT_EQ(lines,
              (QStringList{"RegisterDevice POST 200 ✅ (name=\"Front desk\")", "SignInDevice POST 200 ✅",
                           QStringLiteral("telemetry LogMessage POST 200 ✅ (appType=%1)").arg(posted[2].application)}));
    const auto registered = corvane::testing::awaitTask(store.registeredAccounts());
    // The key holds the server's account id, "server-acc", and not the port's "acc-1".
    EXPECT_TRUE(registered.value().contains(DeviceStore::registrationKey("dev-1", "server-acc")));

    // The same session again: nothing posted.
    posted.clear();
    lines.clear();
    corvane::testing::awaitTask(first->registerDevice());
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_EQ(lines, (QStringList{"Device already registered for THIS account — skipping RegisterDevice.",
                                  "SignInDevice skipped: already signed in this session.",
                                  "telemetry skipped: within 6h cooldown."}));

    // Six hours later telemetry goes again; a new session signs in again but never re-registers.
    now = now.addSecs(6 * 3600);
    corvane::testing::awaitTask(first->registerDevice());
    EXPECT_EQ(names(), QStringList{"LogMessage"});
    posted.clear();
    // The new object finds the registration in the store and skips it. It knows nothing of the
    // sign-in or the last telemetry, so both go out although the clock has not moved.
    auto second = make();
    corvane::testing::awaitTask(second->registerDevice());
    EXPECT_EQ(names(), (QStringList{"SignInDevice", "LogMessage"}));

    // Another account on the same device registers once more.
    posted.clear();
    // The registration key changes with the server account, so the entry for the first account
    // does not match.
    serverAccount = QStringLiteral("server-acc-2");
    auto third = make();
    corvane::testing::awaitTask(third->registerDevice());
    EXPECT_EQ(names(), (QStringList{"RegisterDevice", "SignInDevice", "LogMessage"}));
}

TEST_F(DeviceRegistrationTest, FailuresAreRetriedAtTheNextConnect) {
    postsSucceed = false;
    auto r = make();
    // A failed step does not stop the next: all three messages are tried and each logs its own
    // failure.
    corvane::testing::awaitTask(r->registerDevice());
    EXPECT_EQ(lines.join(u'|').toStdString(),
              "RegisterDevice POST FAILED ❌ (name=\"Corvane Device\")|SignInDevice POST FAILED ❌|"
              "telemetry LogMessage POST FAILED ❌ (will retry next connect)");
    // Neither the sign-in nor the telemetry time is marked after a failed post, and that is what
    // allows the retry below.
    EXPECT_FALSE(r->signedInThisSession());
    EXPECT_FALSE(r->lastTelemetryAt());
    posted.clear();
    postsSucceed = true;
    // Same object and same clock: had the failed telemetry started its cooldown, "LogMessage"
    // would be missing here.
    corvane::testing::awaitTask(r->registerDevice());
    EXPECT_EQ(names(), (QStringList{"RegisterDevice", "SignInDevice", "LogMessage"}));
}

TEST_F(DeviceRegistrationTest, ARegistrationAskedForWhileOneRunsRunsAfterIt) {
    // The first "RegisterDevice" hangs until the gate opens, then fails. The gate's signal carries
    // no private tag: awaiting QTimer::timeout here would put a copy of the hub's timer wait
    // without optimisation in the program, which the sanitizer faults on Qt's null tag.
    QAction gate;
    bool holdFirst = true;
    DeviceRegistration r(
        port, store, telemetry,
        [&](Json own, int type, int application) -> QCoro::Task<bool> {
            posted.append({own, type, application});
            // Reads the flag and clears it in one step, so the first post alone waits and fails;
            // later ones succeed at once.
            if (std::exchange(holdFirst, false)) {
                co_await qCoro(&gate, &QAction::triggered);
                co_return false;
            }
            co_return true;
        },
        [this] { return token; }, [this](const QString& l) { lines << l; });
    r.setClock([this] { return now; });
    QSignalSpy finished(&r, &DeviceRegistration::finished);
    auto first = r.registerDevice();
    // The first run is stopped inside its first post, so the sign-in has not gone out yet.
    ASSERT_EQ(names(), QStringList{"RegisterDevice"});
    // A reconnect meanwhile names a new connection.
    connection = QStringLiteral("conn-2");
    // Asked for while the first still runs, so it has to wait its turn.
    auto second = r.registerDevice();
    gate.trigger();
    corvane::testing::awaitTask(std::move(first));
    corvane::testing::awaitTask(std::move(second));
    // The first run fails to register, then signs in and sends telemetry. The second run finds
    // those two done and only repeats "RegisterDevice", which makes four messages.
    EXPECT_EQ(names(), (QStringList{"RegisterDevice", "SignInDevice", "LogMessage", "RegisterDevice"}));
    // The repeated registration takes the connection id at the time it is sent, so it names the
    // new connection.
    EXPECT_EQ(posted.back().own["ConnectionId"], "conn-2");
    // Two calls, one signal: it marks the end of the whole sequence, not of each run.
    EXPECT_EQ(finished.size(), 1);
    const auto registered = corvane::testing::awaitTask(store.registeredAccounts());
    EXPECT_TRUE(registered.value().contains(DeviceStore::registrationKey("dev-1", "server-acc")));
}

TEST_F(DeviceRegistrationTest, SkipsWithoutTokenDeviceOrAccount) {
    struct Case {
        const char* name;
        QString token, device, server;
        QString firstLine;
    };
    const std::vector<Case> cases = {
        {"no token", "", "dev-1", "s", "Device registration skipped: missing jwt/deviceId."},
        {"no device", "tok", "", "s", "Device registration skipped: missing jwt/deviceId."},
    };
    for (const auto& c : cases) {
        lines.clear();
        posted.clear();
        token = c.token;
        device = c.device;
        serverAccount = c.server;
        // The temporary session object lives until the end of this statement, so it outlasts the
        // task being awaited.
        corvane::testing::awaitTask(make()->registerDevice());
        // The list must hold this one line: a missing token or device ends the whole sequence
        // before sign-in and telemetry.
        EXPECT_EQ(lines, QStringList{c.firstLine}) << c.name;
        EXPECT_TRUE(posted.isEmpty()) << c.name;
    }
    lines.clear();
    token = QStringLiteral("tok");
    device = QStringLiteral("dev-1");
    serverAccount.clear();
    // Both sources of an account id are now empty, the server's and the port's.
    port.accountId = [] { return QString(); };
    corvane::testing::awaitTask(make()->registerDevice());
    EXPECT_EQ(lines.first(), "RegisterDevice skipped: no accountId yet — retries next connect.");
    // A missing account holds back only the registration; sign-in and telemetry still go out.
    EXPECT_EQ(names(), (QStringList{"SignInDevice", "LogMessage"}));
}

}  // namespace
}  // namespace corvane::services
