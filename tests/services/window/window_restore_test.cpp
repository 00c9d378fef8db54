/*
 * Drives the start-up window restore against a fake window and an in-memory preference store,
 * checking the recorded window calls and the captured log. The table test runs a whole restore for
 * each stored text and display layout. The tests after it stall the fake's waitUntilReadyToShow
 * call to look at the moment between preparing the window and placing it, make the store fail its
 * reads, and move the window to see the new bounds saved. A stalled call stays out until
 * release(), so what happens in between has to come before that.
 */
#include "services/window/window_restore.h"
#include "services/window/window_bounds_listener.h"
#include "services/window/window_service.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "support/window_harness.h"
#include "window_log_capture.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace corvane::services;
using corvane::testing::FakeWindowOps;
using corvane::testing::WindowLogCapture;

namespace {

// The restore runs with the service's own timings.
struct RestoreHarness : corvane::testing::WindowHarness {
    RestoreHarness() : WindowHarness(WindowTimings{}) {}
};

}  // namespace

TEST(WindowRestore, PlacesTheWindowFromWhatIsStored) {
    struct Case {
        const char* name;
        const char* stored;  // null: nothing
        // An empty list stands for a machine reporting no displays, where there is nothing to
        // centre in or clamp to.
        QList<QRectF> areas;
        const char* prepared;
        const char* applied;  // null: no bounds applied
        // Null only skips the log check; it does not assert that nothing was logged.
        const char* logLine;
    };
    // The area starts at y 25, so centring has to add that offset: 1280x800 lands at x
    // (1440-1280)/2 = 80 and y 25 + (875-800)/2 = 62.5.
    const QRectF mac(0, 25, 1440, 875);
    const Case cases[] = {
        {"first run",
         nullptr,
         {mac},
         "waitUntilReadyToShow 1280x800 centred",
         "setBounds 80,62.5 1280x800",
         "window restore: requested=nothing applied=(80.0, 62.5) 1280.0x800.0"},
        {"empty object counts as nothing",
         "{}",
         {mac},
         "waitUntilReadyToShow 1280x800 centred",
         "setBounds 80,62.5 1280x800",
         "window restore: requested=nothing applied=(80.0, 62.5) 1280.0x800.0"},
        {"zero width counts as nothing",
         R"({"x":1,"y":2,"width":0,"height":600})",
         {QRectF(0, 0, 500, 400)},
         "waitUntilReadyToShow 1280x800 centred",
         "setBounds 0,0 560x420",
         "window restore: requested=nothing applied=(0.0, 0.0) 560.0x420.0"},
        {"stored off every display: centred",
         R"({"x":3000,"y":100,"width":1200,"height":700})",
         {mac},
         "waitUntilReadyToShow 1200x700",
         "setBounds 120,112.5 1200x700",
         "window restore: requested=(3000.0, 100.0) 1200.0x700.0 applied=(120.0, 112.5) 1200.0x700.0"},
        {"stored and visible: kept",
         R"({"x":50,"y":60,"width":900,"height":600})",
         {mac},
         "waitUntilReadyToShow 900x600",
         "setBounds 50,60 900x600",
         "window restore: requested=(50.0, 60.0) 900.0x600.0 applied=(50.0, 60.0) 900.0x600.0"},
        {"no displays: stored applied grown to the minimum",
         R"({"x":3000,"y":100,"width":300,"height":200})",
         {},
         "waitUntilReadyToShow 300x200",
         "setBounds 3000,100 560x420",
         "window restore: requested=(3000.0, 100.0) 300.0x200.0 applied=(3000.0, 100.0) 560.0x420.0"},
        {"no displays on a first run: the centred start size stays",
         nullptr,
         {},
         "waitUntilReadyToShow 1280x800 centred",
         nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the harness, so it is already capturing when the harness is built and
        // outlives it.
        WindowLogCapture log;
        RestoreHarness h;
        h.ops.areas = c.areas;
        // A null case leaves the key unwritten, which is a different input from the stored text
        // "{}".
        if (c.stored) h.storeText(QString::fromUtf8(c.stored));
        h.restore();
        // The whole entry has to match, so a stored size that was also centred at this stage would
        // fail for lack of the " centred" ending.
        EXPECT_TRUE(h.ops.calls.contains(QString::fromUtf8(c.prepared))) << h.ops.calls.join(", ").toStdString();
        if (c.applied) {
            EXPECT_TRUE(h.ops.calls.contains(QString::fromUtf8(c.applied))) << h.ops.calls.join(", ").toStdString();
        } else {
            EXPECT_EQ(h.ops.countOf(QStringLiteral("setBounds")), 0);
        }
        if (c.logLine) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.lines().join("\n").toStdString();
        }
        EXPECT_EQ(h.ops.title, QStringLiteral("Corvane"));
        EXPECT_EQ(h.ops.minimumSize, QSizeF(560, 420));
        EXPECT_TRUE(h.ops.shown);
        EXPECT_TRUE(h.ops.focused);
        EXPECT_FALSE(h.ops.preventClose);
        // Asserted because the next line dereferences it; a failure here ends the whole test,
        // later cases included.
        ASSERT_NE(h.service.boundsListener(), nullptr);
        EXPECT_TRUE(h.service.boundsListener()->checking());
    }
}

TEST(WindowRestore, ReturnsBeforeTheFinalBoundsAreApplied) {
    RestoreHarness h;
    h.ops.stalled.insert(QStringLiteral("waitUntilReadyToShow"));
    // Returning at all while the call is stalled shows that the restore does not wait for the
    // window to be placed.
    corvane::testing::awaitTask(initAndRestoreWindow(h.service));
    EXPECT_NE(h.service.boundsListener(), nullptr);
    EXPECT_EQ(h.ops.countOf(QStringLiteral("setBounds")), 0);
    h.ops.release();
    // Lets the work left running finish before the harness goes, and shows that it does resume.
    EXPECT_TRUE(h.waitUntil([&] { return h.ops.calls.contains(QStringLiteral("focus")); }));
}

// A close while start-up prepares the window (the user's, or a logout's) is final: the
// window is not shown again, or the quit it started would be dropped and the run go on.
TEST(WindowRestore, AWindowClosedBeforeItsFirstShowStaysClosed) {
    RestoreHarness h;
    h.ops.stalled.insert(QStringLiteral("waitUntilReadyToShow"));
    corvane::testing::awaitTask(initAndRestoreWindow(h.service));
    h.ops.userCloses();
    h.ops.release();
    // Placing still happens after the close. Waiting for it proves the work got past the stall, so
    // a missing show is not merely a late one.
    ASSERT_TRUE(h.waitUntil([&] { return h.ops.countOf(QStringLiteral("setBounds")) == 1; }))
        << h.ops.calls.join(", ").toStdString();
    // Gives a show that was still queued its chance to run before the count is taken.
    ASSERT_TRUE(corvane::testing::runReadyEvents());
    EXPECT_EQ(h.ops.countOf(QStringLiteral("show")), 0) << h.ops.calls.join(", ").toStdString();
    EXPECT_FALSE(h.ops.shown);
    EXPECT_FALSE(h.ops.focused);
}

TEST(WindowRestore, AStoreThatCannotBeReadSkipsTheRestLoudly) {
    WindowLogCapture log;
    RestoreHarness h;
    h.prefs.setFailReads(true);
    // awaitTask rethrows a task's exception, so getting past this line also shows that the read
    // failure stayed inside the restore.
    corvane::testing::awaitTask(initAndRestoreWindow(h.service));
    EXPECT_EQ(log.countStartingWith(QStringLiteral("window restore skipped (non-fatal): ")), 1);
    EXPECT_EQ(h.service.boundsListener(), nullptr);
}

TEST(WindowRestore, AMovedWindowIsRememberedThroughTheListener) {
    RestoreHarness h;
    h.restore();
    // The listener exists only once the restore has run, so the spy cannot be attached earlier.
    QSignalSpy saved(h.service.boundsListener(), &WindowBoundsListener::boundsSaved);
    h.ops.userMoveTo(QRectF(10, 30, 1000, 700));
    ASSERT_TRUE(corvane::testing::waitForCount(saved, 1));
    // Read through a new store over the same preferences, so the value comes from what was written
    // and not from the listener's memory.
    EXPECT_EQ(WindowStore(h.prefs).bounds().value(), QRectF(10, 30, 1000, 700));
}
