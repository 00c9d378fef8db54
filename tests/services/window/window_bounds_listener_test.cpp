/*
 * Checks when window bounds reach the preferences and how the mini panel is kept on top. A move
 * schedules a debounced save, while tick() runs the periodic save, which wants two agreeing reads;
 * both go through saveIfChanged(), with false and true. A mode change made through the service
 * keeps moves from being scheduled and clears the last read. Tests set fields of the fake window,
 * run a save and then look at the writes.
 */
#include "services/window/window_bounds_listener.h"
#include "services/window/window_service.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "support/window_harness.h"
#include "window_log_capture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace corvane::services;
using namespace std::chrono_literals;
using corvane::testing::FakeWindowOps;
using corvane::testing::WindowLogCapture;

namespace {

struct Harness : corvane::testing::WindowHarness {
    // Runs after the base class is built, so the fake window and the service exist before the
    // listener is attached.
    WindowBoundsListener* listener = listenToBounds();

    // Runs one periodic save to its end without waiting for a timer. The first tick just records
    // the bounds, so tests that expect a write call it twice.
    void tick() { corvane::testing::awaitTask(listener->saveIfChanged(true)); }
};

const QRectF kA(100, 100, 1280, 800);

}  // namespace

TEST(WindowBoundsListener, AMoveIsSavedOnceAfterTheDebounce) {
    Harness h;
    QSignalSpy saved(h.listener, &WindowBoundsListener::boundsSaved);
    h.ops.userMoveTo(QRectF(200, 150, 1280, 800));
    h.ops.userMoveTo(QRectF(210, 150, 1000, 700));  // a second event restarts the debounce
    ASSERT_TRUE(corvane::testing::waitForCount(saved, 1));
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(h.stored(WindowMode::normal), QRectF(210, 150, 1000, 700));
    EXPECT_FALSE(h.stored(WindowMode::mini));

    // Within a pixel of what was saved: nothing is written.
    h.ops.userMoveTo(QRectF(210.5, 150, 1000, 700));
    // The half-pixel move is still scheduled. It is the save itself that compares with the stored
    // bounds and drops it.
    ASSERT_TRUE(h.listener->savePending());
    corvane::testing::awaitTask(h.listener->saveIfChanged(false));  // what the debounce runs, without its wait
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(h.writes(), 1);
}

TEST(WindowBoundsListener, ThePeriodicSaveNeedsTwoAgreeingReadsAndOnePixelIsAChange) {
    Harness h;
    h.ops.bounds = kA;
    struct Step {
        QRectF bounds;
        // Running total since the harness was made, not the writes of this step.
        int writesAfter;
        const char* why;
    };
    // Each read must be less than 1 px from the last read and at least 1 px from the saved bounds.
    // With 300 saved, the first 301 fails against the last read, 300, and its repeat passes both.
    // Then 301.5 agrees with 301 but is too near the saved 301. The steps share one harness, so
    // their order matters.
    const Step steps[] = {
        {kA, 0, "first read: nothing to compare with"},
        {QRectF(300, 100, 1280, 800), 0, "dragging: moved since the last read"},
        {QRectF(300, 100, 1280, 800), 1, "two reads agree: saved"},
        {QRectF(301, 100, 1280, 800), 1, "exactly 1 px away from the last read is not close"},
        {QRectF(301, 100, 1280, 800), 2, "agrees again and is 1 px from the saved bounds: saved"},
        {QRectF(301.5, 100.5, 1280, 800), 2, "agreeing, but within a pixel of the saved bounds"},
        {QRectF(301.5, 100.5, 1280, 800), 2, "still nothing new"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        h.ops.bounds = s.bounds;
        h.tick();
        EXPECT_EQ(h.writes(), s.writesAfter);
    }
    EXPECT_EQ(h.stored(WindowMode::normal), QRectF(301, 100, 1280, 800));
}

TEST(WindowBoundsListener, MinimisedMaximisedOrFullScreenWindowsAreNotSaved) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        // The conditional below yields the flag itself, so each pass sets one state on a fresh
        // window.
        Harness h;
        (which == 0 ? h.ops.minimized : which == 1 ? h.ops.maximized : h.ops.fullScreen) = true;
        // Two ticks meet the agreement rule, so the window's state is all that can hold the write
        // back. The debounced path is tried after them because it does not need a second tick.
        h.tick();
        h.tick();
        corvane::testing::awaitTask(h.listener->saveIfChanged(false));
        EXPECT_EQ(h.writes(), 0);
    }
}

TEST(WindowBoundsListener, TheMiniPanelIsSavedUnderItsOwnKey) {
    Harness h;
    ASSERT_TRUE(corvane::testing::awaitTask(h.service.setWindowMode(WindowMode::mini)));
    // Read after the switch, because the switch itself stores the full window's bounds.
    const auto fullBefore = h.stored(WindowMode::normal);
    h.ops.bounds = QRectF(900, 500, 360, 340);
    h.tick();
    h.tick();
    EXPECT_EQ(h.stored(WindowMode::mini), QRectF(900, 500, 360, 340));
    EXPECT_EQ(h.stored(WindowMode::normal), fullBefore);
}

TEST(WindowBoundsListener, MovesDuringAModeChangeAreNotScheduled) {
    Harness h;
    // Holds the change in the middle, so the move below arrives while the window is still
    // changing.
    h.ops.stalled.insert(QStringLiteral("isMinimized"));
    QSignalSpy firstCall(&h.ops, &FakeWindowOps::called);
    auto change = h.service.setWindowMode(WindowMode::mini);
    // The change starts once the caller's turn is over, and stalls at its first read.
    ASSERT_TRUE(corvane::testing::waitForCount(firstCall, 1));
    ASSERT_FALSE(h.service.windowState().isSettled());
    h.ops.userMoveTo(QRectF(5, 5, 800, 600));
    EXPECT_FALSE(h.listener->savePending());
    // Clearing first lets later calls of that name through; release() then lets the held one
    // finish.
    h.ops.stalled.clear();
    h.ops.release();
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(change)));
    EXPECT_FALSE(h.listener->lastSeen()) << "a change clears the memory";
}

TEST(WindowBoundsListener, AFailedWriteIsLoggedAndTheNextOneGoesThrough) {
    WindowLogCapture log;
    Harness h;
    h.prefs.setFailWrites(true);
    // The first tick has nothing to compare with, so just the second one tries to write, which
    // gives one log line.
    h.tick();
    h.tick();
    EXPECT_EQ(log.countStartingWith(QStringLiteral("window save skipped (non-fatal): ")), 1);
    h.prefs.setFailWrites(false);
    // One tick is enough here: the failed write kept the last read and did not count the bounds as
    // saved.
    h.tick();
    EXPECT_EQ(h.writes(), 1);
}

TEST(WindowBoundsListener, TheMiniPanelIsPutBackOnTopWhenThePlatformDropsIt) {
    WindowLogCapture log;
    Harness h;
    ASSERT_TRUE(corvane::testing::awaitTask(h.service.setWindowMode(WindowMode::mini)));
    // The switch to mini pins the window too, so its raises must be dropped before new ones are
    // checked.
    h.ops.clearCalls();

    h.ops.alwaysOnTop = false;
    h.ops.minimized = true;
    corvane::testing::awaitTask(h.listener->reassertAlwaysOnTop());
    EXPECT_TRUE(h.ops.raises.isEmpty()) << "a minimised panel is left alone";

    h.ops.minimized = false;
    // From here the listener's own checks do the work; the call above ran a single check by hand.
    h.listener->start();
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return h.ops.raises.contains(true); }));
    EXPECT_TRUE(h.ops.alwaysOnTop);
    EXPECT_TRUE(log.contains(QStringLiteral("window mode: always-on-top was dropped by the platform, re-asserting")));
    h.ops.windowClosing();
    EXPECT_FALSE(h.listener->checking());
}

TEST(WindowBoundsListener, TheFullWindowIsNeverReassertedOnTop) {
    Harness h;
    corvane::testing::awaitTask(h.listener->reassertAlwaysOnTop());
    // Not even a read is made, so the mode is checked before the window is asked anything.
    EXPECT_TRUE(h.ops.calls.isEmpty());
}
