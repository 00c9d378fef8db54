// The window service deleted while one of its window calls is out: the work it
// started ends without touching it (the sanitizers of the test build catch a read
// of the freed service).

#include "platform/preferences/memory_preference_store.h"
#include "services/window/window_bounds_listener.h"
#include "services/window/window_service.h"
#include "support/await_task.h"
#include "support/fake_window_ops.h"
#include "support/wait_until.h"
#include "window_log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace corvane::services;
using corvane::testing::awaitTask;
using corvane::testing::FakeWindowOps;
using corvane::testing::waitUntil;

namespace {

struct GoneCase {
    const char* name;
    // The call the service is deleted during (its first one).
    QString stalledCall;
    // Calls that fail, to drive the change into its recovery.
    QSet<QString> failing;
    // The mode change (true) or the raise (false).
    bool modeChange = true;
};

class WindowServiceDeleted : public ::testing::TestWithParam<GoneCase> {};

TEST_P(WindowServiceDeleted, WorkItStartedEndsWithoutTouchingIt) {
    const GoneCase& c = GetParam();
    FakeWindowOps ops;
    corvane::platform::MemoryPreferenceStore prefs;
    WindowTimings timings;
    // Longer than any test: the call stays out until released.
    timings.callBound = std::chrono::minutes(5);
    timings.settlePoll = std::chrono::milliseconds(1);
    auto service = std::make_unique<WindowService>(ops, prefs, timings);
    ops.failing = c.failing;
    // A call made after a failure is the recovery's: stall that one.
    bool failed = false;
    ops.onCall = [&](const QString& call) {
        for (const QString& op : c.failing)
            if (call.startsWith(op)) failed = true;
        if ((c.failing.isEmpty() || failed) && call.startsWith(c.stalledCall)) ops.stalled.insert(c.stalledCall);
    };
    std::optional<QCoro::Task<bool>> change;
    std::optional<QCoro::Task<void>> raise;
    if (c.modeChange)
        change.emplace(service->setWindowMode(WindowMode::mini));
    else
        raise.emplace(service->bringToFrontWithoutFocus());
    ASSERT_TRUE(waitUntil([&] { return ops.stalled.contains(c.stalledCall); })) << ops.calls.join(", ").toStdString();

    service.reset();
    const int callsAtDeletion = int(ops.calls.size());
    ops.release();

    if (change) {
        EXPECT_FALSE(awaitTask(std::move(*change)));
    } else {
        awaitTask(std::move(*raise));
    }
    EXPECT_EQ(ops.calls.size(), callsAtDeletion)
        << "no window call after the service went: " << ops.calls.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    DuringItsCall, WindowServiceDeleted,
    ::testing::Values(GoneCase{"raise", QStringLiteral("raise"), {}, false},
                      GoneCase{"firstRead", QStringLiteral("isMinimized"), {}},
                      GoneCase{"displays", QStringLiteral("visibleDisplayAreas"), {}},
                      GoneCase{"frame", QStringLiteral("setFrameless"), {}},
                      GoneCase{"resize", QStringLiteral("setSize"), {}},
                      GoneCase{"move", QStringLiteral("setPosition"), {}}, GoneCase{"pin", QStringLiteral("raise"), {}},
                      GoneCase{"pinCheck", QStringLiteral("isAlwaysOnTop"), {}},
                      GoneCase{"recovery", QStringLiteral("setFrameless"), {QStringLiteral("setPosition")}}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

// The bounds listener's save check with its service (and so the listener) deleted while
// one of its window reads is out: no read or write after it.
class WindowBoundsListenerDeleted : public ::testing::TestWithParam<QString> {};

TEST_P(WindowBoundsListenerDeleted, ItsSaveCheckEndsWithoutAnotherCall) {
    FakeWindowOps ops;
    corvane::platform::MemoryPreferenceStore prefs;
    WindowTimings timings;
    timings.callBound = std::chrono::minutes(5);
    auto service = std::make_unique<WindowService>(ops, prefs, timings);
    service->setBoundsListener(std::make_unique<WindowBoundsListener>(*service, service->newWindowStore()));
    ops.stalled.insert(GetParam());
    QCoro::Task<void> save = service->boundsListener()->saveIfChanged(false);
    ASSERT_TRUE(waitUntil([&] { return ops.calls.contains(GetParam()); })) << ops.calls.join(", ").toStdString();

    service.reset();
    const int callsAtDeletion = int(ops.calls.size());
    ops.stalled.clear();
    ops.release();

    awaitTask(std::move(save));
    EXPECT_EQ(ops.calls.size(), callsAtDeletion)
        << "no window call after the listener went: " << ops.calls.join(", ").toStdString();
    EXPECT_TRUE(prefs.writeLog().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(DuringItsRead, WindowBoundsListenerDeleted,
                         ::testing::Values(QStringLiteral("isMinimized"), QStringLiteral("isMaximized"),
                                           QStringLiteral("isFullScreen"), QStringLiteral("getBounds")),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

// The preferences taken (a quit takes them before the window service) while a mode change
// waits on its pin: the change writes nothing more, fails with that reason and puts the
// window back.
TEST(WindowServicePreferencesGone, AChangeWaitingOnItsPinEndsAndPutsTheWindowBack) {
    FakeWindowOps ops;
    auto prefs = std::make_unique<corvane::platform::MemoryPreferenceStore>();
    WindowTimings timings;
    timings.callBound = std::chrono::minutes(5);
    timings.settlePoll = std::chrono::milliseconds(1);
    WindowService service(ops, *prefs, timings);
    corvane::testing::WindowLogCapture log;
    ops.stalled.insert(QStringLiteral("raise"));
    QCoro::Task<bool> change = service.setWindowMode(WindowMode::mini);
    ASSERT_TRUE(waitUntil([&] { return ops.countOf(QStringLiteral("raise")) == 1; }))
        << ops.calls.join(", ").toStdString();

    prefs.reset();
    ops.stalled.clear();
    ops.release();

    EXPECT_FALSE(awaitTask(std::move(change)));
    EXPECT_TRUE(service.windowState().isSettledIn(WindowMode::normal));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("window mode failed: the preferences went")), 1)
        << log.lines().join('\n').toStdString();
}

}  // namespace
