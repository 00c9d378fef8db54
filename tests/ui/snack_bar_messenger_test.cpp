/*
 * Checks a queue of message bars shown one at a time over a window. A messenger belongs to its
 * window and is found from widgets inside it; show() returns an id, and the closed signal and the
 * bar's own onClosed tell how that bar ended. Bars come and go with a short animation, so tests
 * wait for a bar to be in place or for a number of closed signals before they go on. Persistent
 * bars have no timer, which keeps tests that act on a bar by hand from racing its timeout.
 */
#include "ui/snack_bar_messenger.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_view.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace std::chrono_literals;
using corvane::ui::SnackBar;
using corvane::ui::SnackBarAction;
using corvane::ui::SnackBarClosedReason;
using corvane::ui::SnackBarMessenger;

namespace {

// Both timings are cut to 5 ms, so the animations still run but the waits stay short.
constexpr corvane::ui::SnackBarTimings kQuick{5ms, 5ms};

// The messenger is a child of the window and is deleted by it, so Host has no delete of its own.
// The window is declared first because the messenger is built on it.
struct Host {
    QWidget window;
    SnackBarMessenger* messenger;
    Host() : messenger(new SnackBarMessenger(&window, kQuick)) {
        window.resize(800, 600);
        window.show();
    }
    ~Host() {
        // Let bars that are leaving finish before the window goes.
        QCoreApplication::processEvents();
    }
};

SnackBar bar(const QString& text, std::chrono::milliseconds duration = 4s) {
    SnackBar b;
    b.text = text;
    b.duration = duration;
    return b;
}

// Waits for the entrance, not for the bar's turn: the bar must already be the current one, so a
// queued id fails at once.
void waitShown(SnackBarMessenger& m, quint64 id) {
    ASSERT_EQ(m.currentId(), id);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return m.currentId() == id && m.isInPlace(); }))
        << "bar " << id << " never came in";
}

QList<SnackBarClosedReason> reasonsOf(const QSignalSpy& spy) {
    QList<SnackBarClosedReason> out;
    // The closed signal carries the bar's id as argument 0 and the reason as argument 1.
    for (const QList<QVariant>& args : spy) out.append(args.at(1).value<SnackBarClosedReason>());
    return out;
}

}  // namespace

TEST(SnackBarGeometry, FloatsAboveTheBottomCentredAndAtMost640Wide) {
    struct Case {
        QSize host;
        int height;
        double shown;
        QRect expected;
    };
    // The width is the host's less 16 on either side, at most 640 and never below 0; for 300 that
    // is 268. Fully shown, the bar ends 16 above the bottom: 600 - 48 - 16 = 536. Hidden, it
    // starts at the bottom edge, 600, so the travel is 64 and half way is 600 - 32 = 568. In the
    // host 20 wide the width is 0 and x is the middle, 10.
    const Case cases[] = {
        {{800, 600}, 48, 1.0, {80, 536, 640, 48}},  // wide: 640, centred
        {{300, 400}, 60, 1.0, {16, 324, 268, 60}},  // narrow: 16 clear of the sides
        {{800, 600}, 48, 0.0, {80, 600, 640, 48}},  // before its entrance: below the edge
        {{800, 600}, 48, 0.5, {80, 568, 640, 48}},  // half way
        {{20, 100}, 48, 1.0, {10, 36, 0, 48}},      // a host too small for a bar
    };
    for (const Case& c : cases)
        EXPECT_EQ(corvane::ui::snackBarRect(c.host, c.height, c.shown), c.expected)
            << c.host.width() << "x" << c.host.height() << " at " << c.shown;
}

TEST(SnackBar, StaysWhenPersistingOrForAYear) {
    EXPECT_FALSE(bar("t", 4s).stays());
    EXPECT_TRUE(bar("t", corvane::ui::kSnackBarPersistentDuration).stays());
    // 400 days is more than a year, so staying is decided by a limit and not by equality with the
    // constant.
    EXPECT_TRUE(bar("t", std::chrono::hours(24 * 400)).stays());
    SnackBar persisting = bar("t", 8s);
    persisting.persist = true;
    EXPECT_TRUE(persisting.stays());
}

TEST(SnackBarMessenger, ShowsOneAtATimeInOrderAndTimesOut) {
    Host host;
    SnackBarMessenger& m = *host.messenger;
    QSignalSpy closed(&m, &SnackBarMessenger::closed);
    QList<QString> heard;
    SnackBar first = bar("First", 30ms);
    first.onClosed = [&heard](SnackBarClosedReason) { heard.append("first"); };
    const quint64 a = m.show(first);
    const quint64 b = m.show(bar("Second", 30ms));
    EXPECT_EQ(m.currentId(), a);
    EXPECT_EQ(m.currentText(), "First");
    // Only bars that wait are counted, not the one showing.
    EXPECT_EQ(m.queued(), 1);
    ASSERT_NE(m.currentView(), nullptr);
    EXPECT_EQ(m.currentView()->parentWidget(), &host.window);
    EXPECT_EQ(m.currentView()->findChild<QToolButton*>("snack-bar-close"), nullptr) << "a timed bar has no close";

    ASSERT_TRUE(corvane::testing::waitForCount(closed, 1));
    EXPECT_EQ(closed.at(0).at(0).toULongLong(), a);
    EXPECT_EQ(reasonsOf(closed).value(0), SnackBarClosedReason::timeout);
    EXPECT_EQ(heard, QList<QString>{"first"});
    EXPECT_EQ(m.currentId(), b) << "the queued bar follows";
    ASSERT_TRUE(corvane::testing::waitForCount(closed, 2));
    EXPECT_FALSE(m.isShowing());
}

TEST(SnackBarMessenger, ABarOfAYearHasNoTimerAndCanBeDismissed) {
    Host host;
    SnackBarMessenger& m = *host.messenger;
    SnackBar failure = bar("Acknowledge failed. Not recorded on the server", corvane::ui::kSnackBarPersistentDuration);
    failure.background = QColor::fromRgba(0xFFAD3A1C);
    failure.key = "ack-failure";
    const quint64 id = m.show(failure);
    waitShown(m, id);
    EXPECT_FALSE(m.isCounting());
    // The bar's key serves as the object name of its view, which is how findChild gets at it.
    auto* view = host.window.findChild<corvane::ui::SnackBarView*>("ack-failure");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->background(), QColor::fromRgba(0xFFAD3A1C));

    QSignalSpy closed(&m, &SnackBarMessenger::closed);
    auto* close = view->findChild<QToolButton*>("snack-bar-close");
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(corvane::testing::waitForCount(closed, 1));
    EXPECT_EQ(reasonsOf(closed), QList{SnackBarClosedReason::dismiss});
}

TEST(SnackBarMessenger, TheActionRunsOnceAndClosesTheBar) {
    Host host;
    SnackBarMessenger& m = *host.messenger;
    int pressed = 0;
    SnackBar retry = bar("Send failed", corvane::ui::kSnackBarPersistentDuration);
    retry.action = SnackBarAction{"RETRY", [&pressed] { ++pressed; }};
    const quint64 id = m.show(retry);
    waitShown(m, id);
    QSignalSpy closed(&m, &SnackBarMessenger::closed);
    auto* action = m.currentView()->findChild<QPushButton*>("snack-bar-action");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), "RETRY");
    action->click();
    // The second click comes in the same turn, while the bar is leaving. The button must still
    // exist then but no longer run its callback.
    action->click();
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(corvane::testing::waitForCount(closed, 1));
    EXPECT_EQ(reasonsOf(closed), QList{SnackBarClosedReason::action});
}

TEST(SnackBarMessenger, ABarOutlivesTheScreenThatShowedIt) {
    Host host;
    auto* nav = new corvane::ui::Navigator(&host.window);
    nav->resize(800, 600);
    auto* home = new QWidget;
    nav->setRoot(home);
    auto* screen = new QWidget;
    nav->push(screen);
    SnackBarMessenger* m = SnackBarMessenger::of(screen);
    ASSERT_EQ(m, host.messenger) << "found through the screen's ancestors";

    // Starts as true, so the final check also fails if the callback never runs.
    bool ranWithScreen = true;
    SnackBar undo = bar("Patient placed", 8s);
    // The callback holds a QPointer by value, so it can outlive the screen and find out that it is
    // gone.
    const QPointer<QWidget> weak(screen);
    undo.action = SnackBarAction{"Undo", [weak, &ranWithScreen] { ranWithScreen = !weak.isNull(); }};
    const quint64 id = m->show(undo);
    // Deleted directly, without a pop and before the bar is in place, which is the hardest moment
    // for a bar that depended on its screen.
    delete screen;  // the screen goes; the bar stays
    EXPECT_EQ(m->currentId(), id);
    waitShown(*m, id);
    m->currentView()->findChild<QPushButton*>("snack-bar-action")->click();
    EXPECT_FALSE(ranWithScreen);
}

TEST(SnackBarMessenger, FoundFromADialogAndNotWithout) {
    Host host;
    auto* child = new QWidget(&host.window);
    // A dialog is a window of its own but still has a parent, so the search has to go on past the
    // window boundary.
    auto* dialog = new QDialog(child);
    EXPECT_EQ(SnackBarMessenger::of(dialog), host.messenger);
    QWidget lone;
    EXPECT_EQ(SnackBarMessenger::of(&lone), nullptr);
    EXPECT_EQ(SnackBarMessenger::of(nullptr), nullptr);
}

TEST(SnackBarMessenger, HideRemoveAndClear) {
    Host host;
    SnackBarMessenger& m = *host.messenger;
    QSignalSpy closed(&m, &SnackBarMessenger::closed);
    const quint64 a = m.show(bar("a"));
    const quint64 b = m.show(bar("b"));
    const quint64 c = m.show(bar("c"));

    // Removing goes at once and the next is up in the same turn.
    m.removeCurrent();
    // Checked without waiting: removal skips the leaving animation, so the signal has been sent
    // and b has moved up already.
    EXPECT_EQ(reasonsOf(closed), QList{SnackBarClosedReason::remove});
    EXPECT_EQ(closed.at(0).at(0).toULongLong(), a);
    EXPECT_EQ(m.currentId(), b);

    // Hiding lets it leave with its animation; a second hide changes nothing.
    m.hideCurrent();
    m.hideCurrent(SnackBarClosedReason::timeout);
    EXPECT_EQ(m.currentId(), b) << "still leaving";
    ASSERT_TRUE(corvane::testing::waitForCount(closed, 2));
    // The first call decides the reason, here the default one. The later timeout must not
    // overwrite it while the bar is leaving.
    EXPECT_EQ(reasonsOf(closed).value(1), SnackBarClosedReason::hide);
    EXPECT_EQ(m.currentId(), c);

    // Clearing drops the queue unseen and hides the showing bar.
    QList<SnackBarClosedReason> dropped;
    // d waits behind c, so it is dropped without ever having been shown, and its listener is still
    // told.
    SnackBar d = bar("d");
    d.onClosed = [&dropped](SnackBarClosedReason r) { dropped.append(r); };
    m.show(d);
    m.clear();
    EXPECT_EQ(dropped, QList{SnackBarClosedReason::remove});
    EXPECT_EQ(m.queued(), 0);
    // The four are a removed, b hidden, d dropped and c hidden. c comes last because it still has
    // its leaving animation to run, whereas d went at once.
    ASSERT_TRUE(corvane::testing::waitForCount(closed, 4));
    EXPECT_EQ(closed.last().at(0).toULongLong(), c);
    EXPECT_FALSE(m.isShowing());
}

TEST(SnackBarMessenger, AListenerSeesTheNextBarAndMayShowAnother) {
    Host host;
    SnackBarMessenger& m = *host.messenger;
    quint64 showingWhenClosed = 0;
    quint64 second = 0;
    SnackBar first = bar("failure", corvane::ui::kSnackBarPersistentDuration);
    // Runs within removeCurrent(), when the next bar has already taken over. A bar shown from here
    // therefore joins the queue behind it, which gives the queue length of 1 below.
    first.onClosed = [&](SnackBarClosedReason) {
        showingWhenClosed = m.currentId();
        m.show(bar("from the listener"));
    };
    m.show(first);
    second = m.show(bar("undo"));
    m.removeCurrent();
    EXPECT_EQ(showingWhenClosed, second) << "a bar queued behind the failure is live when it closes";
    EXPECT_EQ(m.currentId(), second);
    EXPECT_EQ(m.queued(), 1);
}

TEST(SnackBarMessenger, TheWindowGoingTakesTheBarsQuietly) {
    bool told = false;
    {
        QWidget window;
        auto* m = new SnackBarMessenger(&window, kQuick);
        SnackBar b = bar("going");
        b.onClosed = [&told](SnackBarClosedReason) { told = true; };
        m->show(b);
        m->show(bar("queued"));
    }
    EXPECT_FALSE(told) << "nobody is left to tell when the window goes";
}

TEST(SnackBarMessenger, AYieldingBarStepsAsideForLaterBarsAndComesBackUnclosed) {
    Host host;
    SnackBarMessenger& m = *host.messenger;
    SnackBar stays = bar("Not saved: a duplicate", corvane::ui::kSnackBarPersistentDuration);
    // Yielding lets a later bar take the place of one that would otherwise hold it for ever. The
    // later bar has a duration of 20 ms, so it times out and hands the place back.
    stays.yields = true;
    int closedCalls = 0;
    stays.onClosed = [&](SnackBarClosedReason) { ++closedCalls; };
    const quint64 first = m.show(stays);
    waitShown(m, first);
    const quint64 later = m.show(bar("Room states were not saved.", 20ms));
    EXPECT_TRUE(m.hasBar("Room states were not saved."));
    // The id alone would match before the entrance is over, so the bar must also be in place.
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return m.currentId() == later && m.isInPlace(); }))
        << "shown at once, not behind the staying bar";
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return m.currentId() == first && m.isInPlace(); }))
        << "the staying bar comes back";
    // Stepping aside is not closing: the listener hears nothing until the bar is really dismissed,
    // and then once.
    EXPECT_EQ(closedCalls, 0);
    EXPECT_FALSE(m.hasBar("Room states were not saved."));
    m.hideCurrent(SnackBarClosedReason::dismiss);
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return !m.isShowing(); }));
    EXPECT_EQ(closedCalls, 1);
}

TEST(SnackBarMessenger, AStayingBarThatDoesNotYieldKeepsLaterBarsWaiting) {
    Host host;
    SnackBarMessenger& m = *host.messenger;
    const quint64 first = m.show(bar("A page", corvane::ui::kSnackBarPersistentDuration));
    waitShown(m, first);
    m.show(bar("Later"));
    // Gives the messenger time to make a wrong switch, so that the unchanged id and queue mean
    // something.
    corvane::testing::settle();
    EXPECT_EQ(m.currentId(), first);
    EXPECT_EQ(m.queued(), 1);
}
