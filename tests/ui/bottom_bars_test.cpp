#include "ui/bottom_bars.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace std::chrono_literals;
using corvane::models::Timestamp;
using corvane::ui::BottomBars;
using corvane::ui::SnackBar;
using corvane::ui::SnackBarClosedReason;
using corvane::ui::SnackBarMessenger;

namespace {

struct Bars {
    QWidget window;
    SnackBarMessenger* messenger;
    Timestamp now = Timestamp::fromMSecs(1'000'000);
    BottomBars bars;
    Bars() : messenger(new SnackBarMessenger(&window, {5ms, 5ms})), bars(messenger, [this] { return now; }) {
        window.resize(800, 600);
        window.show();
    }
    ~Bars() { QCoreApplication::processEvents(); }

    bool showing(const QString& text) {
        return corvane::testing::waitUntil([&] { return messenger->currentText() == text && messenger->isInPlace(); });
    }
    SnackBar failure(const QString& text) {
        SnackBar bar;
        bar.text = text;
        bar.persist = true;
        bar.duration = corvane::ui::kSnackBarPersistentDuration;
        return bar;
    }
};

}  // namespace

TEST(BottomBars, OnlyTheNewestFailureBarAndTheNewestUndoBarTouchTheSharedState) {
    Bars b;
    bool firstClosed = false;
    SnackBar first = b.failure(QStringLiteral("Send failed 1"));
    first.onClosed = [&](SnackBarClosedReason) { firstClosed = true; };
    b.bars.showFailureBar(first);
    ASSERT_TRUE(b.showing(QStringLiteral("Send failed 1")));
    b.bars.showUndoBar(QStringLiteral("undo A"), [] {});
    EXPECT_TRUE(b.bars.undoQueued());
    EXPECT_FALSE(b.bars.undoBarLive());

    // A second failure bar queues too; the first one closing leaves the state to the second.
    b.bars.showFailureBar(b.failure(QStringLiteral("Send failed 2")));
    b.messenger->hideCurrent(SnackBarClosedReason::dismiss);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return firstClosed; }));
    EXPECT_TRUE(b.bars.failureBarShowing());
    EXPECT_TRUE(b.bars.undoQueued()) << "the undo bar still waits for the newest failure bar";

    // The undo bar shows next (queued before the second failure bar), and its closing
    // does not clear a newer undo bar's state.
    ASSERT_TRUE(b.showing(QStringLiteral("undo A")));
    b.bars.showUndoBar(QStringLiteral("undo B"), [] {});  // a failure bar is up: queued
    b.messenger->hideCurrent(SnackBarClosedReason::dismiss);
    ASSERT_TRUE(b.showing(QStringLiteral("Send failed 2")));
    EXPECT_TRUE(b.bars.undoQueued()) << "A closing did not clear B";

    b.now = b.now.addSecs(3);
    b.messenger->hideCurrent(SnackBarClosedReason::dismiss);
    ASSERT_TRUE(b.showing(QStringLiteral("undo B")));
    EXPECT_FALSE(b.bars.failureBarShowing());
    EXPECT_EQ(b.bars.undoBarUntil(), b.now.addSecs(8));

    // Pressing Undo closes the bar and ends its live time.
    b.messenger->hideCurrent(SnackBarClosedReason::action);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !b.messenger->isShowing(); }));
    EXPECT_FALSE(b.bars.undoBarLive());
    EXPECT_EQ(b.bars.undoBarUntil(), std::nullopt);
}

TEST(BottomBars, NotesReplaceTheShowingBarAndRedNotesAreRed) {
    Bars b;
    b.bars.showNote(QStringLiteral("one"));
    ASSERT_TRUE(b.showing(QStringLiteral("one")));
    b.bars.showRedNote(QStringLiteral("two"));
    ASSERT_TRUE(b.showing(QStringLiteral("two")));
    EXPECT_EQ(b.messenger->currentView()->background(), corvane::ui::sharedMarks().note);

    // Without a messenger nothing shows, and nothing waits behind a failure bar.
    BottomBars alone(nullptr, [&] { return b.now; });
    alone.showFailureBar(b.failure(QStringLiteral("x")));
    EXPECT_FALSE(alone.failureBarShowing());
    alone.showUndoBar(QStringLiteral("u"), [] {});
    EXPECT_TRUE(alone.undoBarLive());
}

// A red note (a broadcast that failed after an automatic move) waits behind the
// move's undo bar instead of dismissing it.
TEST(BottomBars, ARedNoteWaitsBehindTheUndoBar) {
    Bars b;
    b.bars.showUndoBar(QStringLiteral("Moved to Room 2"), [] {});
    ASSERT_TRUE(b.showing(QStringLiteral("Moved to Room 2")));
    b.bars.showRedNote(QStringLiteral("Room 2 was not told"));
    corvane::testing::runReadyEvents();
    EXPECT_EQ(b.messenger->currentText(), "Moved to Room 2");
    EXPECT_TRUE(b.bars.undoBarLive());
    b.messenger->hideCurrent(SnackBarClosedReason::action);
    ASSERT_TRUE(b.showing(QStringLiteral("Room 2 was not told")));
    EXPECT_EQ(b.messenger->currentView()->background(), corvane::ui::sharedMarks().note);
}
