// The toolbar, the LOCATE pane and the new day over a fake host: the controls
// per role, the next number, locating someone and the where-is sentences, and
// the new-day question's words in both noun packs and its answers.

#include "floor_pane_fixture.h"
#include "support/wait_until.h"
#include "widgets/floor/new_day_notice.h"
#include "widgets/floor/plan/floor_pane_texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <cmath>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The toolbar's controls live in this slot, outside the pane body, so the finders need it as their
// root.
QWidget* bar(FloorViewFixture& f) { return f.view->toolbarSlot(); }

// Designing adds the lock button, and a new-day callback adds "New day". The other controls are
// there for everyone, in the same order.
TEST(FloorPlanBar, ControlsFollowTheRole) {
    struct Case {
        bool canDesign;
        bool newDay;
        QStringList labels;
    };
    const Case cases[] = {
        {true, true, {"Locked", "−", "Fit 100%", "+", "Next number: 2", "New day", "Locate"}},
        {false, false, {"−", "Fit 100%", "+", "Next number: 2", "Locate"}},
    };
    for (const Case& c : cases) {
        FloorViewFixture f;
        auto in = paneData(f, false);
        in.canDesign = c.canDesign;
        // An empty callback is how the view is told that this user may not start a new day; the
        // button is then left out, not disabled.
        if (!c.newDay) in.onNewDay = nullptr;
        f.make(in, f.env());
        // zoomCenter multiplies the current zoom, so one divided by it brings the zoom to exactly
        // 1 and the label to "Fit 100%" whatever the window size.
        f.view->zoomCenter(1.0 / f.view->camera().zoom);
        EXPECT_EQ(labelsOf(shown(bar(f))), c.labels);
    }
}

// Whatever moves the zoom, the fit button reads the zoom that results: the first
// fit of a plan, the fit key after a zoom, the button itself, and an empty floor.
TEST(FloorPlanBar, TheFitButtonReadsTheZoomAfterEveryFit) {
    // What happens after the first fit. Both zoom steps move away from the fitted zoom first, so a
    // label that was not refreshed would show.
    enum class Step { none, zoomInThenFitKey, zoomInThenFitButton };
    struct Case {
        const char* what;
        bool empty;
        Step step;
        double zoom;  // after the step
    };
    // A single 288 × 192 room in a 1000 × 600 viewport fits at the 1.25 cap.
    const Case cases[] = {
        {"first fit", false, Step::none, 1.25},
        {"+ then the 0 key", false, Step::zoomInThenFitKey, 1.25},
        {"+ then the fit button", false, Step::zoomInThenFitButton, 1.25},
        {"empty floor: + then the 0 key", true, Step::zoomInThenFitKey, 1.0},
    };
    for (const Case& c : cases) {
        FloorViewFixture f;
        auto in = paneData(f, false);
        in.canDesign = false;
        in.plan = c.empty ? models::FloorPlan({}, true)
                          : models::FloorPlan(
                                {models::FloorElement("Exam 1", models::FloorElementKind::room, 0, 0, 288, 192)}, true);
        f.make(in, f.env());
        // Resizes the view by what its viewport lacks, leaving room for the toolbar and panes: a
        // view 1100 wide with a 900 wide viewport becomes 1100 + 1000 - 900 = 1200.
        f.view->resize(f.view->width() + 1000 - f.viewport()->width(), f.view->height() + 600 - f.viewport()->height());
        // The layout may settle later than the resize call, and fitting before that would use the
        // old size.
        ASSERT_TRUE(waitUntil([&] { return f.viewport()->size() == QSize(1000, 600); })) << c.what;
        f.view->fit();
        auto* fitButton = shown(bar(f), "floor-fit").value(0);
        ASSERT_TRUE(fitButton) << c.what;
        switch (c.step) {
            case Step::none: break;
            case Step::zoomInThenFitKey:
                tapButton(shown(bar(f), "floor-zoom-in").value(0));
                // If zooming in had changed nothing, the fit afterwards would prove nothing.
                ASSERT_NE(f.view->camera().zoom, c.zoom) << c.what;
                // The key goes to the viewport, not to the button, so this covers the shortcut's
                // own way to the label.
                QTest::keyClick(f.viewport(), Qt::Key_0);
                break;
            case Step::zoomInThenFitButton:
                tapButton(shown(bar(f), "floor-zoom-in").value(0));
                tapButton(fitButton);
                break;
        }
        // Compared with a tiny tolerance because the zoom is the result of floating-point
        // arithmetic.
        EXPECT_NEAR(f.view->camera().zoom, c.zoom, 1e-9) << c.what;
        // The label rounds to a whole percent: 1.25 reads "Fit 125%".
        EXPECT_EQ(shown(bar(f), "floor-fit").value(0)->label(),
                  QStringLiteral("Fit %1%").arg(std::lround(c.zoom * 100)))
            << c.what;
    }
}

// The next number is one above the highest patient number in the data, even if that patient has
// left: 3 and a gone 7 give 8. Staff have no number, so with staff alone or nobody it is 1.
TEST(FloorPlanBar, NextNumberCountsGonePatientsAndStartsAtOne) {
    struct Case {
        QList<models::Presence> people;
        const char* label;
    };
    const Case cases[] = {
        {{floorPatient(3, "Exam 1"), floorPatient(7, std::nullopt).copyWith({.gone = true})}, "Next number: 8"},
        {{floorStaff("Ana", "Exam 1")}, "Next number: 1"},
        {{}, "Next number: 1"},
    };
    for (const Case& c : cases) {
        FloorViewFixture f;
        auto in = paneData(f, false);
        // Patient 1 of the fixture's data would otherwise lift the two cases that expect 1.
        in.people.clear();
        for (const auto& p : c.people) in.people.insert(p.key(), p);
        f.make(in, f.env());
        auto* next = shown(bar(f), "floor-next-number").value(0);
        EXPECT_EQ(next->label(), c.label);
        tapButton(next);
        // The callback gets no number; the one on the label is for reading only.
        EXPECT_EQ(f.host->calls, QStringList{"next number"});
    }
}

TEST(FloorPlanBar, LocateOpensClearsTheSelectionAndFindsSomeone) {
    FloorViewFixture f;
    auto in = paneData(f, false);
    in.staffNames = {"Ana", "Front desk"};
    f.make(in, f.env());
    const QPoint room = f.at(QPointF(150, 20));
    f.press(room);
    f.release(room);
    // Makes sure a room is selected, or the check that Locate clears the selection would pass
    // without testing anything.
    ASSERT_TRUE(f.view->selection().selectedName);
    tapButton(shown(bar(f), "floor-locate").value(0));
    EXPECT_FALSE(f.view->selection().selectedName);
    EXPECT_TRUE(f.view->paneShown());
    QWidget* pane = f.view->paneBody();
    // Staff come first in roster order, then patients by their title; someone without a presence
    // can be located too.
    EXPECT_EQ(labelsOf(shown(pane, "floor-locate-chip")), (QStringList{"Ana", "Front desk", "Patient #1"}));
    tapButton(buttonLabelled(pane, "Front desk"));
    // Picking someone ends the choosing but keeps the key, which drives both the glow and the
    // sentence in the toolbar.
    EXPECT_FALSE(f.view->selection().locating);
    EXPECT_EQ(f.view->selection().locatedKey, "s:Front desk");
    EXPECT_TRUE(f.view->glowRunning());
    EXPECT_EQ(textOf(bar(f), "floor-where-is-text"), "Front desk is off the plan");
    tapButton(shown(bar(f), "floor-where-is-clear").value(0));
    // Clearing the sentence also forgets the person, not just the text.
    EXPECT_FALSE(f.view->selection().locatedKey);
    EXPECT_TRUE(shown<QWidget>(bar(f), "floor-where-is").isEmpty());
    // Pressing Locate twice closes the pane again.
    tapButton(shown(bar(f), "floor-locate").value(0));
    tapButton(shown(bar(f), "floor-locate").value(0));
    EXPECT_FALSE(f.view->selection().locating);
}

// A patient's state is added after a comma. A patient in a room the plan lacks reads the same as
// one without a room. A staff member who moved 7200 seconds ago is only "last seen" there, 2h ago,
// as their place may be out of date.
TEST(FloorPlanBar, WhereIsSentences) {
    const models::Timestamp now = floorTestNow();
    const models::FloorPlan plan = twoRoomPlan(true);
    struct Case {
        models::Presence person;
        const char* sentence;
    };
    const Case cases[] = {
        {floorPatient(4, "Exam 2").copyWith({.state = QStringLiteral("wait"), .stateLabel = QStringLiteral("Waiting")}),
         "Patient #4 is in Exam 2, Waiting"},
        {floorPatient(4, "Exam 2"), "Patient #4 is in Exam 2"},
        {floorPatient(5, std::nullopt)
             .copyWith({.state = QStringLiteral("wait"), .stateLabel = QStringLiteral("Waiting")}),
         "Patient #5 is checked in, not seated, Waiting"},
        {floorPatient(6, "Gone room"), "Patient #6 is checked in, not seated"},
        {floorStaff("Front desk", "Exam 1"), "Front desk is in Exam 1"},
        {floorStaff("Front desk", "Exam 1").copyWith({.movedAt = now.addSecs(-7200)}),
         "Front desk: last seen in Exam 1, 2h ago"},
        {floorStaff("Front desk", std::nullopt), "Front desk is off the plan"},
    };
    for (const Case& c : cases) EXPECT_EQ(widgets::floor::whereIs(c.person, plan, "Patient", now), c.sentence);
}

// Only the noun and the middle sentence change. Zero uses "Nobody", one takes "is" and the
// singular, three take "are" and the plural.
TEST(FloorPlanBar, NewDayWordsForEachCountAndNounPack) {
    struct Case {
        const char* noun;
        const char* plural;
        int present;
        const char* middle;
    };
    const Case cases[] = {
        {"Patient", "Patients", 0, "Nobody is on the plan right now."},
        {"Patient", "Patients", 1, "1 patient is still on the plan and will be checked out."},
        {"Patient", "Patients", 3, "3 patients are still on the plan and will be checked out."},
        {"Guest", "Guests", 0, "Nobody is on the plan right now."},
        {"Guest", "Guests", 1, "1 guest is still on the plan and will be checked out."},
        {"Guest", "Guests", 3, "3 guests are still on the plan and will be checked out."},
    };
    for (const Case& c : cases) {
        // The nouns are passed in with a capital and must appear in lower case inside a sentence.
        const QString expected = QStringLiteral("Every ") + QString(c.noun).toLower() +
                                 " and their history is cleared on every device on this account, and the next number "
                                 "becomes 1. " +
                                 c.middle + " Staff stay where they are. This cannot be undone.";
        EXPECT_EQ(widgets::newDayNotice(c.noun, c.plural, c.present), expected);
    }
}

// Hidden dialogs are skipped, so one that has closed but is not yet deleted counts as gone;
// nullptr therefore also serves as the sign that the question was answered.
QDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->objectName() == "floor-new-day-dialog")
            return d;
    return nullptr;
}

TEST(FloorPlanBar, NewDayAsksFirstAndOnlyYesStartsIt) {
    for (const bool yes : {false, true}) {
        FloorViewFixture f;
        f.make(paneData(f, false), f.env());
        // Gives the view someone located, so the end of the test can tell whether that was cleared
        // or kept.
        f.view->locate("p1");
        tapButton(shown(bar(f), "floor-new-day").value(0));
        QDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        // The question alone must not start anything; the host hears of it after a yes.
        EXPECT_TRUE(f.host->calls.isEmpty());
        if (yes) {
            dialog->findChild<QPushButton*>("floor-new-day-dialog-confirm")->click();
        } else {
            dialog->reject();
        }
        // Waits for the dialog to go before looking at the result, which may come after the click
        // or reject returns.
        ASSERT_TRUE(waitUntil([&] { return openDialog() == nullptr; }));
        if (yes) {
            ASSERT_TRUE(waitUntil([&] { return !f.host->calls.isEmpty(); }));
        } else {
            // A no has no event to wait for, so pending work gets time to run and a wrong call
            // would show up in the list.
            corvane::testing::settle();
        }
        EXPECT_EQ(f.host->calls, yes ? QStringList{"new day"} : QStringList{});
        // A new day drops the located person; answering no leaves them located.
        EXPECT_EQ(f.view->selection().locatedKey.has_value(), !yes);
    }
}

}  // namespace
