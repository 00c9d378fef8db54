// The room list over a fake host with real clicks: every control's effect on
// the view's state and the callback it makes, one open chip row in the whole
// list, the clock's economy, Locate, the host's rebuilds and the new day.

#include "room_list_fixture.h"
#include "support/wait_until.h"
#include "ui/key_rules.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace corvane;
using namespace corvane::testing;
using namespace corvane::widgets::room_list;
using corvane::widgets::RoomListView;

namespace {

// Clicks the real controls of a RoomListView made by the fixture and compares the view's state,
// its widgets and the calls its host received. summary() flattens the state to one line:
// selection, open chip rows, who/what picks, Locate and collapsed groups, so a table step also
// catches changes it did not mean to make. Time is driven by hand through the fixture's now and
// timers. Steps in one test share a view and build on each other.
QString summary(const RoomListState& s) {
    QString sel = QStringLiteral("-");
    if (const auto room = s.selectedRoom()) sel = "room:" + *room;
    if (const auto key = s.selectedPerson()) sel = "person:" + *key;
    QStringList chips;
    if (s.stateChipsRoom) chips << "state:" + *s.stateChipsRoom;
    if (s.callChipsRoom) chips << "call:" + *s.callChipsRoom;
    if (s.stateChipsPerson) chips << "pstate:" + *s.stateChipsPerson;
    if (s.moveChipsPerson) chips << "move:" + *s.moveChipsPerson;
    if (s.dayChipsPerson) chips << "day:" + *s.dayChipsPerson;
    QStringList collapsed;
    for (const QString& key : s.collapsed) collapsed << (key == elsewhereKey() ? QStringLiteral("off") : key);
    // A QSet has no fixed order, so the keys are sorted to make the text comparable.
    collapsed.sort();
    // Each arg() fills the lowest markers still open, so the calls must follow the numbering: %1
    // to %4, then %5, then %6 and %7.
    return QStringLiteral("%1 | %2 | %3/%4 | locating=%5 located=%6 | %7")
        .arg(sel, chips.join(','), s.composeWho.value_or("-"), s.composeWhat.value_or("-"))
        .arg(int(s.locating))
        .arg(s.locatedKey.value_or("-"), collapsed.join(','));
}

TEST(RoomListView, EveryControlChangesTheStateAndCallsTheHostAsTheTableSays) {
    RoomListFixture f;
    auto in = f.data();
    // An empty StaffDays still counts as present, so the staff-day controls used further down
    // exist; the row of day chips could not be opened without them.
    in.staffDays = models::StaffDays();
    RoomListView& view = f.make(in);
    struct Step {
        const char* name;
        std::function<void()> act;
        QString state;
        QStringList calls;  // made by this step
    };
    // The steps run on one view, and several need the row or selection left by the step before.
    // The actions look their widgets up when they run, not when the table is built, because a
    // rebuild in between may have replaced them.
    const QList<Step> steps = {
        {"tap a header collapses and selects the room",
         [&] { f.tapHeader("Exam 1"); },
         "room:Exam 1 |  | -/- | locating=0 located=- | Exam 1",
         {}},
        {"tap it again expands", [&] { f.tapHeader("Exam 1"); }, "room:Exam 1 |  | -/- | locating=0 located=- | ", {}},
        {"State… opens the room's state chips",
         [&] { f.click(f.headerAction("Exam 1", "group-state")); },
         "room:Exam 1 | state:Exam 1 | -/- | locating=0 located=- | ",
         {}},
        {"a state chip closes them and sets the state",
         [&] { f.click(f.chip("room-list-chips-state", "In use")); },
         "room:Exam 1 |  | -/- | locating=0 located=- | ",
         {"roomstate Exam 1 inUse"}},
        {"Call… opens the call chips of another room",
         [&] { f.click(f.headerAction("Exam 2", "group-call")); },
         "room:Exam 2 | call:Exam 2 | -/- | locating=0 located=- | ",
         {}},
        {"a who is picked",
         [&] { f.click(f.chip("room-list-chips-who", "Dr. Bo")); },
         "room:Exam 2 | call:Exam 2 | Dr. Bo/- | locating=0 located=- | ",
         {}},
        {"a what is picked",
         [&] { f.click(f.chip("room-list-chips-what", "Help")); },
         "room:Exam 2 | call:Exam 2 | Dr. Bo/Help | locating=0 located=- | ",
         {}},
        {"Send sends (room, who, what) and clears the picks",
         [&] { f.click(f.chip("room-list-chips-what", "Send  Dr. Bo / Help")); },
         "room:Exam 2 |  | -/- | locating=0 located=- | ",
         {"send Exam 2 / Dr. Bo / Help"}},
        {"a tap on a row selects the person",
         [&] { f.tapRow("p1"); },
         "person:p1 |  | -/- | locating=0 located=- | ",
         {}},
        {"Move to… opens the move chips",
         [&] { f.click(f.rowAction("p1", "row-move")); },
         "person:p1 | move:p1 | -/- | locating=0 located=- | ",
         {}},
        {"a room's State… closes them: one open row",
         [&] { f.click(f.headerAction("Exam 1", "group-state")); },
         "room:Exam 1 | state:Exam 1 | -/- | locating=0 located=- | ",
         {}},
        {"Move to… again",
         [&] { f.click(f.rowAction("p1", "row-move")); },
         "person:p1 | move:p1 | -/- | locating=0 located=- | ",
         {}},
        {"and once more closes it",
         [&] { f.click(f.rowAction("p1", "row-move")); },
         "person:p1 |  | -/- | locating=0 located=- | ",
         {}},
        {"a blocked room's chip does nothing",
         [&] {
             // The row stays open after this step, since the disabled chip neither closes it nor
             // calls the host. The next step clicks another chip in that same row.
             f.click(f.rowAction("p1", "row-move"));
             auto* lab = f.chip("room-list-chips-move", "Lab");
             ASSERT_TRUE(lab);
             EXPECT_FALSE(lab->isEnabled());
             f.click(lab);
         },
         "person:p1 | move:p1 | -/- | locating=0 located=- | ",
         {}},
        {"a room chip moves the person there",
         [&] { f.click(f.chip("room-list-chips-move", "Exam 2")); },
         "person:p1 |  | -/- | locating=0 located=- | ",
         {"move p1 Exam 2"}},
        {"Back to checked in moves to no room",
         [&] {
             // The chip of the step before closed the row, so it has to be opened again first.
             f.click(f.rowAction("p1", "row-move"));
             f.click(f.chip("room-list-chips-move", "Back to checked in"));
         },
         "person:p1 |  | -/- | locating=0 located=- | ",
         {"move p1 none"}},
        {"a patient state chip",
         [&] {
             // A patient's state is reported under the presence key, as "personstate p1 seen".
             f.click(f.rowAction("p1", "row-state"));
             f.click(f.chip("room-list-chips-person-state", "Seen"));
         },
         "person:p1 |  | -/- | locating=0 located=- | ",
         {"personstate p1 seen"}},
        {"a staff state chip sets the staff member's room state",
         [&] {
             // The same chip row on a staff row reports a room state instead, under the plain name
             // "Ana" rather than the key "s:Ana".
             f.click(f.rowAction("s:Ana", "row-state"));
             f.click(f.chip("room-list-chips-person-state", "Ready"));
         },
         "person:s:Ana |  | -/- | locating=0 located=- | ",
         {"roomstate Ana ready"}},
        {"a staff-day chip closes its row, then acts",
         [&] {
             f.click(f.rowAction("s:Ana", "row-today"));
             // Inside the lambda a failed ASSERT leaves only the lambda; the loop still goes on to
             // compare the state and calls.
             ASSERT_TRUE(f.chipRowOpen("room-list-chips-day"));
             f.click(f.chip("room-list-chips-day", "In"));
         },
         "person:s:Ana |  | -/- | locating=0 located=- | ",
         {"day Ana 0 1"}},
        {"Check out of the selected person clears the selection",
         [&] {
             // Selects p2 first, so that checking out has a matching selection to clear; until
             // here Ana was selected.
             f.tapRow("p2");
             f.click(f.rowAction("p2", "row-checkout"));
         },
         "- |  | -/- | locating=0 located=- | ",
         {"checkout p2"}},
        {"Locate opens the chooser",
         [&] { f.click(f.named("room-list-locate")); },
         "- |  | -/- | locating=1 located=- | ",
         {}},
        {"a Locate chip locates and selects",
         [&] { f.click(f.named("room-list-locate-p2")); },
         "person:p2 |  | -/- | locating=0 located=p2 | ",
         {}},
        {"× in the toolbar clears the located person only",
         [&] { f.click(f.named("room-list-located-clear")); },
         "person:p2 |  | -/- | locating=0 located=- | ",
         {}},
        {"× of the Locate pane closes it",
         [&] {
             // Opening and closing the chooser in one step must leave p2 selected and make no
             // call.
             f.click(f.named("room-list-locate"));
             f.click(f.named("room-list-locate-close"));
         },
         "person:p2 |  | -/- | locating=0 located=- | ",
         {}},
        {"Collapse all",
         [&] { f.click(f.named("room-list-collapse")); },
         "person:p2 |  | -/- | locating=0 located=- | Exam 1,Exam 2,Lab,off",
         {}},
        {"Expand all", [&] { f.click(f.button("Expand all")); }, "person:p2 |  | -/- | locating=0 located=- | ", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The fixture's log of calls keeps growing, so only the part after this size belongs to
        // the step. A step with an empty list therefore also proves that nothing was called.
        const qsizetype before = f.calls().size();
        step.act();
        EXPECT_EQ(summary(view.state()), step.state);
        EXPECT_EQ(f.calls().mid(before), step.calls);
    }
}

TEST(RoomListView, SendWaitsForBothPicks) {
    RoomListFixture f;
    f.make();
    f.click(f.headerAction("Exam 1", "group-call"));
    auto* send = f.named("room-list-send");
    ASSERT_TRUE(send);
    EXPECT_FALSE(send->isEnabled());
    EXPECT_EQ(send->label(), "Send");
    // The chip's text is the name plus the current state words, so Ana has to be looked up as "Ana
    // · In use".
    f.click(f.chip("room-list-chips-who", "Ana · In use"));
    // The button is looked up again rather than through the earlier pointer, because the pick may
    // have rebuilt the chip row.
    EXPECT_FALSE(f.named("room-list-send")->isEnabled()) << "only a who";
    // A click on the disabled button must not reach the host with half a call.
    f.click(f.named("room-list-send"));
    EXPECT_TRUE(f.calls().isEmpty());
    // Closing and opening the call chips again forgets the picks.
    f.click(f.headerAction("Exam 1", "group-call"));
    // The header button is a toggle: the click before closed the row, this one opens it afresh
    // without Ana.
    f.click(f.headerAction("Exam 1", "group-call"));
    EXPECT_FALSE(f.view->state().composeWho);
}

TEST(RoomListView, WithinAMinuteOnlyTheClocksMove) {
    RoomListFixture f;
    auto in = f.data();
    // 10:00:05, and patient 3's five minutes end ten seconds from now.
    *f.now = listNow().addSecs(5);
    // The age is counted from listNow(), which is five seconds behind the clock set above: 285 + 5
    // = 290 s have passed, which leaves 10 of the 300.
    in.people.insert("p3", listPatient(3, QStringLiteral("Exam 1"), 290 - 5, QStringLiteral("wait")));
    RoomListView& view = f.make(in);
    ASSERT_TRUE(view.clockRunning());
    // Making the view builds it too, so the checks below count from here instead of from zero.
    const int builds = view.fullBuilds();
    const QString before = view.rowOf("p3")->clockText();
    // The time moves before the timers fire, so the view's tick already reads the new second.
    auto tick = [&] {
        *f.now = f.now->addSecs(1);
        f.timers->advance(1000);
    };
    tick();
    EXPECT_NE(view.rowOf("p3")->clockText(), before) << "the clock moved";
    // With the tick above this makes nine seconds, up to 10:00:14, one second before the countdown
    // ends.
    for (int i = 0; i < 8; ++i) tick();
    EXPECT_EQ(view.fullBuilds(), builds) << "nothing but clocks within the minute";
    EXPECT_FALSE(view.rowOf("p3")->look().overdue);
    tick();  // 10:00:15: the countdown runs out
    // Running out changes the look of the row and not just its text, so it costs exactly one full
    // build.
    EXPECT_EQ(view.fullBuilds(), builds + 1);
    EXPECT_TRUE(view.rowOf("p3")->look().overdue);
    // At exactly zero the row already counts as over, not as having 0:00 left.
    EXPECT_EQ(view.rowOf("p3")->clockText(), "0:00 over");
    // From second 15, 44 more ticks reach second 59. An overdue row must not cause a build on each
    // of them.
    for (int i = 0; i < 44; ++i) tick();  // to 10:00:59
    EXPECT_EQ(view.fullBuilds(), builds + 1);
    tick();  // 10:01:00, a new minute: room ages move
    EXPECT_EQ(view.fullBuilds(), builds + 2);

    // The clock runs only while somebody is present and the view may animate.
    view.setMayAnimate(false);
    EXPECT_FALSE(view.clockRunning());
    view.setMayAnimate(true);
    EXPECT_TRUE(view.clockRunning());
    view.hide();
    EXPECT_FALSE(view.clockRunning());
    view.show();
    in.people.clear();
    // The marker is an entry in the people map like any other, so a map that is not empty does not
    // yet mean that somebody is present.
    in.people.insert("reset", models::Presence::reset(listNow()));
    view.setInputs(in);
    EXPECT_FALSE(view.clockRunning()) << "only the reset marker";
}

TEST(RoomListView, LocateIntoACollapsedGroupExpandsSelectsScrollsAndGlows) {
    RoomListFixture f;
    auto in = f.data();
    // Fourteen more patients make the list taller than the 420 px window, so reaching patient 40
    // takes a real scroll.
    for (int n = 10; n < 24; ++n)
        in.people.insert(QStringLiteral("p%1").arg(n), listPatient(n, QStringLiteral("Exam 2")));
    in.people.insert("p40", listPatient(40, QStringLiteral("Lab")));
    RoomListView& view = f.make(in, 1200, 420);
    f.tapHeader("Lab");
    ASSERT_TRUE(view.state().collapsed.contains("Lab"));
    // A collapsed group may leave its rows unbuilt or only hide them; either is accepted.
    EXPECT_TRUE(view.rowOf("p40") == nullptr || view.rowOf("p40")->isHidden());
    f.click(f.named("room-list-locate"));
    f.click(f.named("room-list-locate-p40"));
    EXPECT_FALSE(view.state().collapsed.contains("Lab"));
    EXPECT_EQ(view.state().selectedPerson(), "p40");
    EXPECT_TRUE(view.glowRunning());
    // The target is not known right after the click, so the test waits for it first and only then
    // for the bar to arrive there.
    ASSERT_TRUE(waitUntil([&] { return view.scrollTarget() > 0; })) << "scrolled after the next frame";
    QScrollBar* bar = view.listArea()->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->value() == view.scrollTarget(); }));
    const int rowTop = view.rowOf("p40")->y() - bar->value();
    // The located row should end up 30 percent down the viewport; a height of 300 px would put it
    // at 90. Near the end of the list the bar stops at its maximum first, so the row may stand
    // lower, which the check below allows.
    const int wanted = int(view.listArea()->viewport()->height() * 0.3);
    EXPECT_TRUE(rowTop == wanted || bar->value() == bar->maximum()) << rowTop << " vs " << wanted;
    auto* line = view.findChild<QLabel*>("room-list-located-line");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Patient #40 is in Lab");
    EXPECT_TRUE(view.rowOf("p40")->look().located);

    f.click(f.named("room-list-located-clear"));
    EXPECT_FALSE(view.glowRunning());
    // Once the glow stops, the pulse goes back to its resting value instead of staying wherever
    // the animation was.
    EXPECT_DOUBLE_EQ(view.pulse(), 0.9);
    EXPECT_EQ(view.state().selectedPerson(), "p40") << "the selection stays";
    EXPECT_FALSE(view.rowOf("p40")->look().located);
}

TEST(RoomListView, HostRebuildsKeepRowsAndDropWhatTheDataNoLongerHold) {
    RoomListFixture f;
    auto in = f.data();
    RoomListView& view = f.make(in);
    // Kept to compare the pointer after the rebuild: the same widget has to come back, not a new
    // one for the same person.
    auto* row = view.rowOf("p2");
    f.tapRow("p1");
    in.people.remove("p1");
    view.setInputs(in);
    EXPECT_FALSE(view.state().selection) << "the vanished person's selection clears";
    EXPECT_EQ(view.rowOf("p2"), row) << "a row lives on across rebuilds";
    EXPECT_EQ(view.rowOf("p1"), nullptr);

    f.tapHeader("Exam 2");
    in.roomNames.removeAll("Exam 2");
    view.setInputs(in);
    // Unlike a person, a selected room outlives its removal from the room names.
    EXPECT_EQ(view.state().selectedRoom(), "Exam 2") << "a room selection stays";

    // A located staff name without a presence lives while the name is known.
    f.click(f.named("room-list-locate"));
    // Bo has no presence, yet the chooser offers him because it also lists known staff names. He
    // can be located, but there is no person to show, hence the pane's "Nothing selected" below.
    f.click(f.named("room-list-locate-s:Bo"));
    EXPECT_EQ(view.state().locatedKey, "s:Bo");
    auto* line = view.findChild<QLabel*>("room-list-located-line");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text(), "Bo is off the plan");
    auto* title = view.findChild<QLabel*>("room-list-pane-title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Nothing selected");
    view.setInputs(in);
    EXPECT_EQ(view.state().locatedKey, "s:Bo");
    // The name was the only thing keeping Bo located, so removing it clears the located key at the
    // next setInputs().
    in.staffNames.removeAll("Bo");
    view.setInputs(in);
    EXPECT_FALSE(view.state().locatedKey);
}

TEST(RoomListView, NarrowWindowsShowThePaneInPlaceOfTheList) {
    RoomListFixture f;
    // 800 px lies between the two limits of the width rule: wide enough for full rows, too narrow
    // for list and pane together. The pane shows only once something is selected.
    RoomListView& view = f.make(f.data(), 800, 600);
    EXPECT_FALSE(view.body().paneShown);
    EXPECT_FALSE(view.body().compact);
    f.tapHeader("Exam 1");
    EXPECT_TRUE(view.body().paneFull);
    // isVisibleTo() asks whether the list would show if the view did, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(view.listArea()->isVisibleTo(&view));
    // Going back works by clearing the selection; with nothing selected the pane is no longer
    // wanted and the list returns.
    f.click(f.named("room-list-back"));
    EXPECT_FALSE(view.state().selection);
    EXPECT_TRUE(view.listArea()->isVisibleTo(&view));

    // 920 px: the pane beside the list and the rows stacked.
    view.resize(920, 600);
    // Handles the pending layout work, so that the row heights read below belong to the new width.
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.body().paneShown);
    EXPECT_FALSE(view.body().paneFull);
    // 920 px less the pane's 328 leaves 592 for the list, under the 600 that full rows need. At
    // 1300 px there is ample room again.
    EXPECT_TRUE(view.body().compact);
    EXPECT_EQ(view.rowOf("p2")->height(), PersonRow::kCompactHeight);
    view.resize(1300, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.rowOf("p2")->height(), PersonRow::kHeight);
}

TEST(RoomListView, NewDayAsksAndOnlyYesStartsIt) {
    RoomListFixture f;
    RoomListView& view = f.make();
    f.tapRow("p1");
    // The dialog is a window of its own, so it is searched for among the top-level widgets by
    // object name. A null result means that none is visible, which lets the same lambda wait for
    // both opening and closing.
    auto dialogOpen = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "new-day-dialog" && w->isVisible()) return static_cast<QDialog*>(w);
        return static_cast<QDialog*>(nullptr);
    };
    f.click(f.named("room-list-new-day"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen() != nullptr; }));
    // Only the sentence with the count is matched. The staff on the list are not part of the 2.
    EXPECT_TRUE(dialogOpen()
                    ->findChild<QLabel*>("new-day-body")
                    ->property("plainText")
                    .toString()
                    .contains("2 patients are still on the list"));
    dialogOpen()->findChild<QPushButton*>("new-day-not-yet")->click();
    ASSERT_TRUE(waitUntil([&] { return dialogOpen() == nullptr; }));
    // Gives a late callback time to arrive, as otherwise the empty list of calls could be checked
    // too early.
    corvane::testing::settle();
    EXPECT_TRUE(f.calls().isEmpty());
    EXPECT_TRUE(view.state().selection);

    f.click(f.named("room-list-new-day"));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen() != nullptr; }));
    dialogOpen()->findChild<QPushButton*>("new-day-confirm")->click();
    // The host's callback need not come within the click, so the test waits for it before
    // comparing.
    ASSERT_TRUE(waitUntil([&] { return !f.calls().isEmpty(); }));
    EXPECT_EQ(f.calls(), QStringList{"newday"});
    EXPECT_FALSE(view.state().selection);

    // Without the capability there is no button.
    auto in = f.data();
    // The callback itself is the capability: with it null, the rebuild leaves the button out
    // altogether.
    in.onNewDay = nullptr;
    view.setInputs(in);
    EXPECT_EQ(f.named("room-list-new-day"), nullptr);
}

TEST(RoomListView, TheLabelFieldKeepsTypingAndSendsTrimmed) {
    RoomListFixture f;
    RoomListView& view = f.make();
    f.tapRow("p1");
    auto* field = view.findChild<QLineEdit*>("room-list-label-field");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->maxLength(), 8);
    // The leading space counts toward the eight characters, so " THJ 123" fits and "456" is cut
    // off. Trimming happens only on sending, which is why the field keeps the space and the call
    // does not.
    QTest::keyClicks(field, " THJ 123456");
    // A tick rebuild keeps what was typed.
    *f.now = f.now->addSecs(61);
    f.timers->advance(1000);
    field = view.findChild<QLineEdit*>("room-list-label-field");
    // More than one field with this name may exist after the rebuild, so the one visible in the
    // view is taken.
    for (auto* candidate : view.findChildren<QLineEdit*>("room-list-label-field"))
        if (candidate->isVisibleTo(&view)) field = candidate;
    EXPECT_EQ(field->text(), " THJ 123");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(f.calls(), QStringList{"label p1 THJ 123"});
}

}  // namespace

// A keyboard user reaches the headers and the rows with Tab and opens a room's or
// a person's pane with Enter or Space; a screen reader hears whom each is about.
TEST(RoomListView, HeadersAndRowsAreReachedByKeyboardAndNamed) {
    RoomListFixture f;
    RoomListView& view = f.make();
    QWidget* window = view.window();
    // The window's key rules, as the navigator holds them in the app: Enter comes as Space.
    ui::KeyRules keys(window);
    // A widget gets the keyboard focus only in the active window, so this has to come before
    // setFocus().
    QApplication::setActiveWindow(window);
    // A button in the toolbar gives Tab a known place to start from.
    QWidget* start = view.bar()->findChild<widgets::CorvButton*>();
    ASSERT_TRUE(start);
    start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return start->hasFocus(); }));
    // Tab until the focus reaches `target` (or gives up after every control).
    const auto tabTo = [&](QWidget* target) {
        // The limit of 80 presses turns a control missing from the Tab order into a failure
        // instead of an endless loop. The keys go to the window, not to a widget, so that each
        // press acts on whatever holds the focus.
        for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    const QString p1 = listPatient(1, QStringLiteral("Exam 1")).key();
    ASSERT_TRUE(tabTo(view.rowOf(p1))) << "the row is reached by Tab";
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(view.state().selectedPerson(), p1) << "Enter opens the person's pane";
    ASSERT_TRUE(tabTo(view.headerOf(QStringLiteral("Lab")))) << "the header is reached by Tab";
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(view.state().selectedRoom(), QStringLiteral("Lab")) << "Space opens the room's pane";

    EXPECT_EQ(view.headerOf(QStringLiteral("Lab"))->accessibleName(), QStringLiteral("Lab"));
    // The visible text "State…" repeats on other headers and rows, so the accessible name adds the
    // room or person it belongs to.
    EXPECT_EQ(f.headerAction("Lab", "group-state")->accessibleName(), QStringLiteral("State… Lab"));
    EXPECT_EQ(f.headerAction("Lab", "group-call")->accessibleName(), QStringLiteral("Call… Lab"));
    const QString ana = listStaff(QStringLiteral("Ana"), QStringLiteral("Exam 1")).key();
    EXPECT_EQ(view.rowOf(ana)->accessibleName(), QStringLiteral("Ana"));
    EXPECT_EQ(f.rowAction(ana, "row-move")->accessibleName(), QStringLiteral("Move to… Ana"));
    EXPECT_EQ(f.rowAction(ana, "row-state")->accessibleName(), QStringLiteral("State… Ana"));
    // Only the number is required here, which leaves the wording of a patient's name open.
    EXPECT_TRUE(view.rowOf(p1)->accessibleName().contains(QLatin1Char('1')));
}
