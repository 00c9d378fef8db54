/*
 * Checks how facts about the device and the app are gathered into one JSON map. DeviceTelemetry
 * gets five asynchronous readers, for system name, system version, locale, an optional screen
 * measure and app info, and gather() awaits them and builds the map. The tests pass readers that
 * answer at once, throw, or wait for a signal, which shows the key order, what is left out and how
 * results are shared between calls. The last ones use the built-in readers and the build's own
 * values.
 */
#include "services/cloud/device_telemetry.h"
#include "services/app/app_info.h"

#include "app_build_info.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>

#include <stdexcept>

using corvane::services::DeviceTelemetry;
using Json = nlohmann::ordered_json;

namespace {

// The counter is optional and held by pointer, so it has to outlive the reader.
template <typename T>
DeviceTelemetry::Reader<T> constant(T value, int* calls = nullptr) {
    return [value, calls]() -> QCoro::Task<T> {
        if (calls) ++*calls;
        co_return value;
    };
}

template <typename T>
DeviceTelemetry::Reader<T> failing() {
    return []() -> QCoro::Task<T> {
        throw std::runtime_error("no answer");
        // Never reached, but it makes the lambda a coroutine: the error is then stored in the task
        // and rises when awaited, instead of leaving the call itself.
        co_return T{};
    };
}

DeviceTelemetry::AppInfo info(const QString& version, const QString& build) {
    return {{QStringLiteral("version"), version}, {QStringLiteral("build"), build}};
}

TEST(DeviceTelemetry, GathersTheMapInItsKeyOrder) {
    DeviceTelemetry telemetry(constant(QStringLiteral("linux")), constant(QStringLiteral("Debian 12")),
                              constant(QStringLiteral("de-DE")), constant(std::optional<double>()),
                              constant(info(QStringLiteral("1.2.3"), QStringLiteral("45"))));
    const Json map = corvane::testing::awaitTask(telemetry.gather());
    // Comparing the dumped text checks the key order too, since ordered_json keeps the order of
    // insertion.
    EXPECT_EQ(map.dump(), R"({"v":1,"src":"qt","appVersion":"1.2.3","build":"45","locale":"de-DE","os":"linux",)"
                          R"("osVersion":"Debian 12","appType":9})");
}

TEST(DeviceTelemetry, EmptyPartsAreLeftOut) {
    DeviceTelemetry telemetry(constant(QStringLiteral("macos")), constant(QString()), constant(QString()),
                              constant(std::optional<double>()), constant(info(QString(), QString())));
    const Json map = corvane::testing::awaitTask(telemetry.gather());
    // Empty strings and a missing measure leave no key at all, not even an empty one.
    EXPECT_EQ(map.dump(), R"({"v":1,"src":"qt","os":"macos","appType":9})");
}

TEST(DeviceTelemetry, AFailingReaderIsLeftOutAndAFailingOsNameIsUnknown) {
    DeviceTelemetry telemetry(failing<QString>(), failing<QString>(), failing<QString>(),
                              failing<std::optional<double>>(), failing<DeviceTelemetry::AppInfo>());
    const Json map = corvane::testing::awaitTask(telemetry.gather());
    // The system name is the one failed reader that still gets a key, and "unknown" then leads to
    // type 0.
    EXPECT_EQ(map.dump(), R"({"v":1,"src":"qt","os":"unknown","appType":0})");
}

// Q_OBJECT in a source file needs the moc output included at the end of that file, or the signal
// has no definition.
class TelemetryGate : public QObject {
    Q_OBJECT
signals:
    void opened(bool);
};

TEST(DeviceTelemetry, TwoCallsDuringOneGatherShareItAndReadersAreAskedOnce) {
    int osCalls = 0;
    int infoCalls = 0;
    // A signal of our own as the gate: QCoro 0.8 mishandles private signals such as QTimer::timeout.
    TelemetryGate gateOwner;
    QTimer gate;
    gate.setSingleShot(true);
    QObject::connect(&gate, &QTimer::timeout, &gateOwner, [&] { emit gateOwner.opened(true); });
    DeviceTelemetry::Reader<QString> slowOs = [&]() -> QCoro::Task<QString> {
        ++osCalls;
        co_await qCoro(&gateOwner, &TelemetryGate::opened);
        co_return QStringLiteral("linux");
    };
    DeviceTelemetry telemetry(slowOs, constant(QStringLiteral("v")), constant(QStringLiteral("en-US")),
                              constant(std::optional<double>()), constant(info("1", "2"), &infoCalls));
    auto first = telemetry.gather();
    auto second = telemetry.gather();
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());
    // Started once both calls are pending: the slow reader must already be waiting, since a signal
    // sent earlier would be missed. The timer fires when awaitTask runs the event loop.
    gate.start(0);
    const Json a = corvane::testing::awaitTask(first);
    const Json b = corvane::testing::awaitTask(second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a["os"], "linux");
    const Json c = corvane::testing::awaitTask(telemetry.gather());  // cached now
    EXPECT_EQ(c, a);
    // The cache is handed out again, not moved out by the first cached read.
    const Json d = corvane::testing::awaitTask(telemetry.gather());
    EXPECT_EQ(d, a);
    // One call for four gathers: the second joined the first, and the last two came from the
    // cache.
    EXPECT_EQ(osCalls, 1);
    EXPECT_EQ(infoCalls, 1);
}

TEST(DeviceTelemetry, AppTypeByOperatingSystem) {
    struct Row {
        const char* os;
        std::optional<double> side;
        int type;
    };
    // The measure matters for android alone: 599 gives 6, while 600 and a missing value give 5. A
    // system name that is not known gives 0.
    const Row rows[] = {{"macos", {}, 9},   {"linux", {}, 9},      {"windows", {}, 1},
                        {"ios", {}, 4},     {"android", 599.0, 6}, {"android", 600.0, 5},
                        {"android", {}, 5}, {"fuchsia", {}, 0},    {"unknown", {}, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(DeviceTelemetry::computeAppType(QString::fromLatin1(row.os), row.side), row.type) << row.os;
    }
}

TEST(DeviceTelemetry, DefaultsDescribeThisLinuxBuild) {
    DeviceTelemetry telemetry;
    const Json map = corvane::testing::awaitTask(telemetry.gather());
    // Holds on Linux alone, because the default readers ask the running system.
    EXPECT_EQ(map["os"], "linux");
    EXPECT_EQ(map["appType"], 9);
    EXPECT_EQ(map["appVersion"], corvane::build::kVersion);
    EXPECT_EQ(map["build"], corvane::build::kBuildNumber);
}

TEST(DefaultAppInfo, ComesFromTheBuild) {
    const auto appInfo = corvane::services::defaultAppInfo();
    EXPECT_EQ(appInfo.value(QStringLiteral("version")), QString::fromUtf8(corvane::build::kVersion));
    EXPECT_EQ(appInfo.value(QStringLiteral("build")), QString::fromUtf8(corvane::build::kBuildNumber));
}

}  // namespace

#include "device_telemetry_test.moc"
