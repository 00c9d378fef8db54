/*
 * Checks how a staff member's day status turns into chips, and how tapping a chip reaches the
 * host. Most chips call the action callback directly, while the away chip first opens a dialog and
 * calls a callback of its own only after that is confirmed. The dialog is also tested alone, as a
 * task that yields the last day away and a reason, with a date picker opened from inside it. All
 * tests share one fixed moment, so the expected dates don't depend on the clock. Since dialogs
 * come and go through the event loop, the tests wait for them before going on.
 */
#include "widgets/staff/staff_day_buttons.h"
#include "widgets/staff/choice_chip.h"
#include "widgets/staff/date_picker_dialog.h"
#include "widgets/staff/staff_away_dialog.h"

#include "support/accessible_controls.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/theme/app_theme_scope.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::widgets;
using models::StaffDays;
using models::StaffDayStatus;
using models::Timestamp;

namespace {

// 2026-03-02 11:00 in Berlin.
const Timestamp kStaffNow = Timestamp::fromMSecs(1772445600000);

// Flattens the chips to their labels in order, so one comparison covers both the content and the
// sequence. With selectedOnly set, just the highlighted ones remain.
QStringList labels(const QList<StaffDayChip>& chips, bool selectedOnly = false) {
    QStringList out;
    for (const auto& c : chips)
        if (!selectedOnly || c.selected) out.append(c.label);
    return out;
}

// Gives null for an unknown name, and the callers use the result unchecked, so a renamed button
// can crash the test instead of failing it.
QPushButton* button(QWidget* root, const char* name) {
    return root->findChild<QPushButton*>(QString::fromLatin1(name));
}

}  // namespace

TEST(StaffDayButtons, OffersTheChoicesThatFitTheStatus) {
    // The chip for lunch disappears during lunch and "In" becomes "Back from lunch", while notIn
    // has no "Not in yet". These two states highlight nothing; the others highlight the chip of
    // the present state.
    const struct {
        StaffDayStatus status;
        QStringList shown;
        QStringList selected;
    } cases[] = {
        {StaffDayStatus::lunch, {"Back from lunch", "Out today", "Away until…", "Not in yet"}, {}},
        {StaffDayStatus::notIn, {"In", "Lunch", "Out today", "Away until…"}, {}},
        {StaffDayStatus::here, {"In", "Lunch", "Out today", "Away until…", "Not in yet"}, {"In"}},
        {StaffDayStatus::out, {"In", "Lunch", "Out today", "Away until…", "Not in yet"}, {"Out today"}},
        {StaffDayStatus::away, {"In", "Lunch", "Out today", "Away until…", "Not in yet"}, {"Away until…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(models::toString(c.status).toStdString());
        const auto chips = staffDayChips(c.status);
        EXPECT_EQ(labels(chips), c.shown);
        EXPECT_EQ(labels(chips, true), c.selected);
    }
    // The positions follow the lunch row above: 0 is "Back from lunch", 2 is "Away until…" and 3
    // is "Not in yet".
    const auto lunch = staffDayChips(StaffDayStatus::lunch);
    EXPECT_EQ(lunch.at(0).action, StaffDayAction::markIn);
    EXPECT_EQ(lunch.at(2).action, std::nullopt) << "away opens the dialog";
    EXPECT_EQ(lunch.at(3).action, StaffDayAction::clear);
}

TEST(StaffDayButtons, TapsCallTheHostAndAwayAsksFirst) {
    QWidget context;
    new ui::AppThemeScope(&context, ui::themeFor(models::ThemePack::classicDaylight), {});
    // Lunch began 600 seconds, or ten minutes, before the fixed time, so Ana gets the four lunch
    // chips.
    const StaffDays days = StaffDays().lunch(QStringLiteral("Ana"), kStaffNow.addSecs(-600));
    struct Call {
        QString name;
        StaffDayAction action;
        bool announce;
    };
    QList<Call> actions;
    QList<std::tuple<QString, QDate, QString>> aways;
    const auto controls = staffDayButtons(
        choiceChipMaker(&context), &context, days, QStringLiteral("Ana"), kStaffNow,
        [&](const QString& n, StaffDayAction a, bool announce) {
            actions.append({n, a, announce});
        },
        [&](const QString& n, QDate day, const QString& reason) {
            aways.append({n, day, reason});
        });
    // Fatal, because the taps below pick controls by index.
    ASSERT_EQ(controls.size(), 4);
    auto* back = qobject_cast<ChoiceChip*>(controls.at(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), QStringLiteral("Back from lunch"));
    QTest::mouseClick(back, Qt::LeftButton);
    // Index 3 is "Not in yet", which reaches the host as clear.
    QTest::mouseClick(qobject_cast<QPushButton*>(controls.at(3)), Qt::LeftButton);
    // No waiting is needed here: both callbacks run inside the click itself.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0).name, QStringLiteral("Ana"));
    EXPECT_EQ(actions.at(0).action, StaffDayAction::markIn);
    EXPECT_TRUE(actions.at(0).announce);
    EXPECT_EQ(actions.at(1).action, StaffDayAction::clear);

    // Cancelling the away dialog calls nothing; "Set away" hands over day and reason.
    for (const char* press : {"staff-away-cancel", "staff-away-set"}) {
        // The same chip is used for both rounds, as the controls outlive the dialog they open.
        QTest::mouseClick(qobject_cast<QPushButton*>(controls.at(2)), Qt::LeftButton);
        StaffAwayDialog* dialog = nullptr;
        // The search assigns the pointer inside the condition, so once the wait succeeds the
        // dialog is ready to use.
        ASSERT_TRUE(
            corvane::testing::waitUntil([&] { return (dialog = context.findChild<StaffAwayDialog*>()) != nullptr; }));
        // Picks the second reason, so the result can't be mistaken for the preselected first one.
        QTest::mouseClick(button(dialog, "staff-away-reason-1"), Qt::LeftButton);
        QTest::mouseClick(button(dialog, press), Qt::LeftButton);
        // The closed dialog has to be gone before the next round, or the search there could find
        // it again.
        EXPECT_TRUE(corvane::testing::waitUntil([&] { return context.findChild<StaffAwayDialog*>() == nullptr; }));
    }
    // Still the two earlier taps: the away path doesn't go through the action callback.
    EXPECT_EQ(actions.size(), 2);
    // Two rounds but one entry, since the cancelled one adds nothing.
    ASSERT_EQ(aways.size(), 1);
    EXPECT_EQ(std::get<0>(aways.at(0)), QStringLiteral("Ana"));
    // The day was left alone in the dialog, so it is the date of the fixed moment.
    EXPECT_EQ(std::get<1>(aways.at(0)), QDate(2026, 3, 2));
    EXPECT_EQ(std::get<2>(aways.at(0)), QStringLiteral("Sick"));
}

TEST(StaffAwayDialog, StartsAtTodayAndTheFirstReasonAndPicksADayWithinAYear) {
    QWidget context;
    // The dialog exists as soon as this call returns, so it can be looked up at once. The task is
    // kept to collect the answer at the end.
    auto task = showStaffAwayDialog(&context, QStringLiteral("Ana"), kStaffNow, StaffDays::defaultReasons());
    auto* dialog = context.findChild<StaffAwayDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("staff-away-title"))->text(), QStringLiteral("Ana is away"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("staff-away-note"))->text(),
              QStringLiteral("They show as away through that day, then as not in yet."));
    EXPECT_EQ(dialog->reason(), QStringLiteral("Vacation"));
    EXPECT_TRUE(qobject_cast<ChoiceChip*>(button(dialog, "staff-away-reason-0"))->selected());
    EXPECT_EQ(button(dialog, "staff-away-last-day")->text(), QStringLiteral("Mar 2"));

    // The picker opens at the chosen day, from today to the same day next year.
    QTest::mouseClick(button(dialog, "staff-away-last-day"), Qt::LeftButton);
    DatePickerDialog* picker = nullptr;
    ASSERT_TRUE(
        corvane::testing::waitUntil([&] { return (picker = dialog->findChild<DatePickerDialog*>()) != nullptr; }));
    // A screen reader hears which dialog the focus starts in.
    EXPECT_EQ(corvane::testing::startPlaceFault(picker), "");
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2026, 3, 2));
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2026, 3, 2));
    // The upper limit is the same date one year on, and both ends can be chosen.
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate(2027, 3, 2));
    picker->calendar()->setSelectedDate(QDate(2026, 12, 24));
    QTest::mouseClick(button(picker, "date-picker-ok"), Qt::LeftButton);
    // The picked day reaches the away dialog only after the picker has closed, so the label is
    // read after this wait.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return dialog->lastDay() == QDate(2026, 12, 24); }));
    EXPECT_EQ(button(dialog, "staff-away-last-day")->text(), QStringLiteral("Dec 24"));

    // Queued, so the click happens while awaitTask below is running the event loop.
    QTimer::singleShot(0, button(dialog, "staff-away-set"), &QPushButton::click);
    const auto choice = corvane::testing::awaitTask(std::move(task));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->lastDay, QDate(2026, 12, 24));
    EXPECT_EQ(choice->reason, QStringLiteral("Vacation"));
}

TEST(StaffAwayDialog, WithoutReasonsShowsNoneAndAnswersAway) {
    QWidget context;
    auto task = showStaffAwayDialog(&context, QStringLiteral("Ben"), kStaffNow, {});
    auto* dialog = context.findChild<StaffAwayDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->findChildren<ChoiceChip*>().isEmpty());
    QTimer::singleShot(0, button(dialog, "staff-away-set"), &QPushButton::click);
    const auto choice = corvane::testing::awaitTask(std::move(task));
    ASSERT_TRUE(choice.has_value());
    // With no reasons to choose from, the answer still carries a text, so the host doesn't receive
    // an empty reason.
    EXPECT_EQ(choice->reason, QStringLiteral("Away"));
    EXPECT_EQ(choice->lastDay, QDate(2026, 3, 2));
    // The short form leaves the year out, even for a date in the year after the fixed one.
    EXPECT_EQ(shortDayText(QDate(2027, 1, 9)), QStringLiteral("Jan 9"));
}
