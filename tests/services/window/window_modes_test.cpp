/*
 * Drives the window service through mode switches and raises against a fake platform window, then
 * checks the window, the stored bounds, the state and the log. A switch starts after the caller's
 * turn, reads the window, stores the full bounds, changes frame, size, position and pin, and
 * stores the bounds it reached. A failure or a newer request on the way puts the old geometry
 * back; if that fails too, the window is left recovering. Tests shape the fake with stalls, lags,
 * refusals or a call hook before they ask for a change.
 */
#include "services/window/window_service.h"
#include "services/window/window_store.h"
#include "support/await_task.h"
#include "support/window_harness.h"
#include "window_log_capture.h"

#include <gtest/gtest.h>

using namespace corvane::services;
using namespace std::chrono_literals;
using corvane::testing::WindowLogCapture;

namespace {

using ModesHarness = corvane::testing::WindowHarness;

// Must match the bounds the fake window starts with, since the tests expect it without setting it.
const QRectF kFull(100, 100, 1280, 800);

}  // namespace

TEST(WindowModes, FirstSwitchToMiniShrinksAtTheFullWindowsCornerAndRemembersBoth) {
    // Declared before the harness, so it is destroyed after it and still collects lines logged
    // while the harness goes down.
    WindowLogCapture log;
    ModesHarness h;
    EXPECT_TRUE(h.set(WindowMode::mini));
    // With no mini bounds stored, the panel takes its default size of 360 x 340 at the full
    // window's corner.
    EXPECT_EQ(h.ops.bounds, QRectF(100, 100, 360, 340));
    EXPECT_TRUE(h.ops.frameless);
    EXPECT_TRUE(h.ops.alwaysOnTop);
    EXPECT_EQ(h.ops.minimumSize, QSizeF(160, 280));
    EXPECT_EQ(h.stored(WindowMode::normal), kFull) << "the full window is remembered before it shrinks";
    EXPECT_EQ(h.stored(WindowMode::mini), QRectF(100, 100, 360, 340));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::mini));
    EXPECT_TRUE(h.service.windowState().showsPanel());
    // One changing state and one settled state: a clean switch publishes nothing in between.
    ASSERT_EQ(h.states.size(), 2);
    EXPECT_EQ(h.states[0], DesktopWindowState(ChangingWindow{WindowMode::normal, WindowMode::mini}));
    EXPECT_EQ(h.states[1], DesktopWindowState(SettledWindow{WindowMode::mini}));
    EXPECT_TRUE(log.contains(QStringLiteral("window mode: mini applied=(100.0, 100.0) 360.0x340.0")));
    EXPECT_EQ(h.service.geometryGeneration(), 2) << "raised when the change starts and when it ends";

    // And back: the full window returns where it was and stops floating.
    EXPECT_TRUE(h.set(WindowMode::normal));
    EXPECT_EQ(h.ops.bounds, kFull);
    EXPECT_FALSE(h.ops.frameless);
    EXPECT_FALSE(h.ops.alwaysOnTop);
    EXPECT_EQ(h.ops.minimumSize, QSizeF(560, 420));
}

TEST(WindowModes, StoredMiniBoundsAreFittedToTheDisplays) {
    ModesHarness h;
    // Written once the service already exists, so the switch has to read the preferences when it
    // runs. The stored 300 x 300 is used in place of the default size.
    ASSERT_TRUE(WindowStore(h.prefs).setMiniBounds(QRectF(5000, 5000, 300, 300)));
    EXPECT_TRUE(h.set(WindowMode::mini));
    // Off every display: centred on the first; grown to the mini minimum.
    EXPECT_EQ(h.ops.bounds, QRectF(570, 312.5, 300, 300));
}

TEST(WindowModes, AskingForTheSettledModeTouchesNothing) {
    ModesHarness h;
    ASSERT_TRUE(h.set(WindowMode::mini));
    h.ops.clearCalls();
    // A change raises the generation at its start and end, so an equal value afterwards shows that
    // none was begun.
    const int generation = h.service.geometryGeneration();
    EXPECT_TRUE(h.set(WindowMode::mini));
    EXPECT_TRUE(h.ops.calls.isEmpty()) << h.ops.calls.join(", ").toStdString();
    EXPECT_EQ(h.service.geometryGeneration(), generation);
}

// The newer request arrives after the change has begun but before its first write to the window,
// so there is nothing to undo.
TEST(WindowModes, ANewerRequestBeforeTheWindowIsTouchedWinsWithoutTouchingIt) {
    ModesHarness h;
    std::optional<QCoro::Task<bool>> second;
    h.ops.onCall = [&](const QString& call) {
        // The display areas are read before the window is altered, which makes this call the right
        // moment to step in. The check on second keeps the hook from asking again on later reads.
        if (call == QLatin1String("visibleDisplayAreas") && !second)
            second = h.service.setWindowMode(WindowMode::normal);
    };
    EXPECT_FALSE(h.set(WindowMode::mini));
    ASSERT_TRUE(second);
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(*second)));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
    EXPECT_EQ(h.ops.countOf(QStringLiteral("setFrameless")), 0);
    EXPECT_EQ(h.ops.countOf(QStringLiteral("setSize")), 0);
    EXPECT_EQ(h.ops.bounds, kFull);
}

// Here the newer request comes when the position is being set, so the older change has to undo its
// work. It ends as a failure in the log, and the full window's frame, size limit and pin state
// must all be back.
TEST(WindowModes, ANewerRequestAfterTheBoundsWereAppliedPutsTheFullWindowBack) {
    WindowLogCapture log;
    ModesHarness h;
    std::optional<QCoro::Task<bool>> second;
    h.ops.onCall = [&](const QString& call) {
        if (call.startsWith(QLatin1String("setPosition")) && !second)
            second = h.service.setWindowMode(WindowMode::normal);
    };
    EXPECT_FALSE(h.set(WindowMode::mini));
    ASSERT_TRUE(second);
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(*second)));
    EXPECT_TRUE(log.contains(QStringLiteral("window mode failed: Window request was superseded")));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
    EXPECT_EQ(h.ops.bounds, kFull);
    EXPECT_FALSE(h.ops.frameless);
    EXPECT_EQ(h.ops.minimumSize, QSizeF(560, 420));
    EXPECT_FALSE(h.ops.alwaysOnTop);
}

// Both states refuse the switch before the preferences are written, so the bounds of such a window
// cannot replace the remembered ones. A maximised window is treated differently, as the next test
// shows.
TEST(WindowModes, AMinimisedOrFullScreenWindowIsLeftAlone) {
    for (const char* which : {"minimized", "fullScreen"}) {
        SCOPED_TRACE(which);
        ModesHarness h;
        (QLatin1String(which) == QLatin1String("minimized") ? h.ops.minimized : h.ops.fullScreen) = true;
        EXPECT_FALSE(h.set(WindowMode::mini));
        EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
        EXPECT_TRUE(h.prefs.writeLog().isEmpty());
        EXPECT_EQ(h.ops.countOf(QStringLiteral("set")), 0);
    }
}

TEST(WindowModes, AMaximisedWindowIsUnmaximisedFirst) {
    ModesHarness h;
    // Maximised is no reason to refuse: the switch leaves that state itself and goes on.
    h.ops.maximized = true;
    EXPECT_TRUE(h.set(WindowMode::mini));
    EXPECT_FALSE(h.ops.maximized);
}

TEST(WindowModes, UnusableCurrentBoundsRefuseTheChange) {
    ModesHarness h;
    // A width of 0 gives no geometry to go back to, so the change is refused before the bounds are
    // stored.
    h.ops.bounds = QRectF(0, 0, 0, 800);
    EXPECT_FALSE(h.set(WindowMode::mini));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
    EXPECT_TRUE(h.prefs.writeLog().isEmpty());
}

TEST(WindowModes, WaitsForASlowPlatformAndAcceptsAStableDriftOnTheLastTry) {
    {
        ModesHarness h;
        // The fake goes on reporting the old size for some reads, and the switch must keep reading
        // instead of failing at once.
        h.ops.sizeLagReads = 3;
        EXPECT_TRUE(h.set(WindowMode::mini));
        EXPECT_EQ(h.ops.bounds.size(), QSizeF(360, 340));
    }
    {
        ModesHarness h;
        // The window settles 30 px off on both axes, 100 + 30 = 130. The first attempt does not
        // accept this; the second does, because the size is right and the position holds still.
        h.ops.positionDrift = QPointF(30, 30);
        EXPECT_TRUE(h.set(WindowMode::mini));
        EXPECT_EQ(h.ops.bounds, QRectF(130, 130, 360, 340));
        EXPECT_EQ(h.stored(WindowMode::mini), QRectF(130, 130, 360, 340)) << "the bounds reached are stored";
        EXPECT_EQ(h.ops.countOf(QStringLiteral("setSize")), 2) << "accepted only on the second attempt";
    }
}

TEST(WindowModes, ASizeNeverReachedFailsAndPutsThePreviousGeometryBack) {
    WindowLogCapture log;
    ModesHarness h;
    // Unlike a drifting position, a wrong size is not accepted on the last try. The mini bounds
    // are stored after they are reached, so none are stored here.
    h.ops.neverReachesSize = true;
    EXPECT_FALSE(h.set(WindowMode::mini));
    EXPECT_TRUE(
        log.contains(QStringLiteral("window mode failed: Window bounds did not settle at the requested size: "
                                    "wanted (100.0, 100.0) 360.0x340.0, last read (100.0, 100.0) "
                                    "1280.0x800.0")));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
    EXPECT_FALSE(h.ops.frameless);
    EXPECT_EQ(h.ops.bounds, kFull);
    EXPECT_FALSE(h.stored(WindowMode::mini));
}

TEST(WindowModes, ARefusedPinRollsEverythingBack) {
    WindowLogCapture log;
    ModesHarness h;
    h.ops.refusesPin = true;
    EXPECT_FALSE(h.set(WindowMode::mini));
    EXPECT_TRUE(log.contains(QStringLiteral("window mode failed: The window manager refused the pin state")));
    // The change fails but putting the window back succeeds, so no recovery line may appear.
    EXPECT_EQ(log.countStartingWith(QStringLiteral("window recovery failed")), 0);
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
    EXPECT_FALSE(h.service.windowState().showsPanel());
    EXPECT_EQ(h.ops.bounds, kFull);
    EXPECT_FALSE(h.ops.frameless);
    EXPECT_EQ(h.ops.minimumSize, QSizeF(560, 420));
    EXPECT_FALSE(h.ops.alwaysOnTop);
    // The first entry is the refused pin, the second is the recovery letting go of it.
    EXPECT_EQ(h.ops.raises, (QList<bool>{true, false}));
    EXPECT_FALSE(h.stored(WindowMode::mini)) << "nothing stored for a mode never reached";
}

TEST(WindowModes, AFailedRecoveryLeavesARecoveringWindowThatOnlyANewChangeLeaves) {
    WindowLogCapture log;
    ModesHarness h;
    h.ops.refusesPin = true;
    // The pin state is read back after the change has set its frame. Making setFrameless fail from
    // this moment on spares the change itself and hits the recovery.
    h.ops.onCall = [&](const QString& call) {
        if (call == QLatin1String("isAlwaysOnTop")) h.ops.failing.insert(QStringLiteral("setFrameless"));
    };
    EXPECT_FALSE(h.set(WindowMode::mini));
    EXPECT_TRUE(log.contains(QStringLiteral("window recovery failed: setFrameless failed")));
    // The state names the mode the window was being returned to, not the one that was asked for.
    EXPECT_EQ(h.service.windowState(), DesktopWindowState(RecoveringWindow{WindowMode::normal}));

    // A change from a recovering window has no verified geometry to go back to.
    h.ops.onCall = nullptr;
    EXPECT_FALSE(h.set(WindowMode::normal));
    EXPECT_TRUE(log.contains(QStringLiteral("window recovery failed: No verified geometry to restore")));
    EXPECT_EQ(h.service.windowState(), DesktopWindowState(RecoveringWindow{WindowMode::normal}));

    // Once the platform behaves, a change to its own mode applies it afresh.
    h.ops.failing.clear();
    h.ops.refusesPin = false;
    // The window is recovering and not settled, so asking for its own mode is carried out instead
    // of being answered at once.
    EXPECT_TRUE(h.set(WindowMode::normal));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
}

TEST(WindowModes, AWindowCallThatNeverAnswersIsBounded) {
    WindowLogCapture log;
    ModesHarness h;
    // This state is read before the window is altered, so when the time limit ends the wait the
    // service is still settled in normal mode.
    h.ops.stalled.insert(QStringLiteral("isFullScreen"));
    EXPECT_FALSE(h.set(WindowMode::mini));
    EXPECT_TRUE(log.contains(QStringLiteral("window mode failed: isFullScreen timed out after 300 ms")));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
    // Lets the held call end before the harness is torn down.
    h.ops.release();
}

// The full bounds are stored before the window is altered, so a failed write stops the change
// while there is still nothing to undo.
TEST(WindowModes, APreferenceStoreThatFailsBeforeTouchingRefusesTheChange) {
    ModesHarness h;
    h.prefs.setFailWrites(true);
    EXPECT_FALSE(h.set(WindowMode::mini));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
    EXPECT_EQ(h.ops.countOf(QStringLiteral("setSize")), 0);
}

// What counts is the mode of the newest request. It asks for mini, so the first change may finish,
// the second is dropped unstarted, and the third finds the window already settled in mini and
// succeeds without placing it again.
TEST(WindowModes, RequestsAreServedInOrder) {
    ModesHarness h;
    h.ops.sizeLagReads = 2;  // the change waits, so the others queue up
    auto first = h.service.setWindowMode(WindowMode::mini);
    auto second = h.service.setWindowMode(WindowMode::normal);
    auto third = h.service.setWindowMode(WindowMode::mini);
    // The newest request asks for the mode the running change heads for, so it goes on.
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(first)));
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(second))) << "superseded before it began";
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(third)));
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::mini));
    EXPECT_EQ(h.ops.countOf(QStringLiteral("setSize")), 1) << "the window was placed once";
}

// Here the newest request asks for a different mode, so the first gives up before it reads
// anything. The second finds normal mode already settled. Nothing was begun, so unlike a change
// superseded midway this logs no failure.
TEST(WindowModes, ARequestSupersededInTheSameTurnNeverTouchesTheWindow) {
    WindowLogCapture log;
    ModesHarness h;
    // Both asked before the event loop runs again: the first must not start on its own.
    auto first = h.service.setWindowMode(WindowMode::mini);
    auto second = h.service.setWindowMode(WindowMode::normal);
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(first)));
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(second)));
    EXPECT_TRUE(h.ops.calls.isEmpty()) << h.ops.calls.join(", ").toStdString();
    EXPECT_TRUE(h.states.isEmpty()) << "the window never left its settled state";
    EXPECT_FALSE(h.stored(WindowMode::normal)) << "no bounds were written";
    EXPECT_FALSE(h.stored(WindowMode::mini));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("window mode failed")), 0);
    EXPECT_TRUE(h.service.windowState().isSettledIn(WindowMode::normal));
}

TEST(BringToFront, RaisesOnTopThenDropsBackOutsideMiniMode) {
    ModesHarness h;
    corvane::testing::awaitTask(h.service.bringToFrontWithoutFocus());
    // Pinned to come up over other windows, then unpinned so that it does not stay there.
    EXPECT_EQ(h.ops.raises, (QList<bool>{true, false}));
    EXPECT_FALSE(h.ops.alwaysOnTop);
}

TEST(BringToFront, OnlyTheNewestRaiseDropsTheWindowBack) {
    ModesHarness h;
    // Its raise goes out during this call, before the stall is added, so the stall holds the
    // second one alone.
    auto first = h.service.bringToFrontWithoutFocus();
    // The newer raise is held in its call until the older one has ended its wait (the
    // call bound outlasts the drop back), so the order does not hang on the clock.
    h.ops.stalled.insert(QStringLiteral("raise"));
    auto second = h.service.bringToFrontWithoutFocus();
    corvane::testing::awaitTask(std::move(first));
    EXPECT_EQ(h.ops.raises, (QList<bool>{true})) << "the older raise did not drop the window back";
    h.ops.stalled.clear();
    h.ops.release();
    corvane::testing::awaitTask(std::move(second));
    // The second and third entries belong to the newer raise: its own pin and its drop back.
    EXPECT_EQ(h.ops.raises, (QList<bool>{true, true, false}));
}

TEST(BringToFront, TheMiniPanelStaysOnTop) {
    ModesHarness h;
    ASSERT_TRUE(h.set(WindowMode::mini));
    // The switch to mini has pinned the window already; without this its entry would be counted as
    // a raise.
    h.ops.clearCalls();
    // In mini mode the raise ends without a drop back to wait for.
    corvane::testing::awaitTask(h.service.bringToFrontWithoutFocus());
    // A drop back would take away the pin that the mini panel needs.
    EXPECT_EQ(h.ops.raises, (QList<bool>{true}));
    EXPECT_TRUE(h.ops.alwaysOnTop);
}

TEST(BringToFront, AChannelThatNeverAnswersIsLoggedAndSkipped) {
    WindowLogCapture log;
    ModesHarness h;
    h.ops.stalled.insert(QStringLiteral("raise"));
    // The task must finish although the platform never answers: the time limit ends the wait, and
    // the failure is logged and not passed to the caller.
    corvane::testing::awaitTask(h.service.bringToFrontWithoutFocus());
    EXPECT_TRUE(log.contains(QStringLiteral(
        "window raise skipped (non-fatal, TimeoutException): raiseWithoutFocus timed out after 300 ms")));
    h.ops.release();
}
