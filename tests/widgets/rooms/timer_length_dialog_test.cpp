/*
 * Checks how a timer length is entered, first in the function that turns two texts into a length,
 * then in the dialog itself. The dialog tests open it as a task, look it up under the context,
 * type into its fields, queue the closing action on the event loop and only then await the answer.
 */
#include "widgets/rooms/timer_length_dialog.h"

#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/theme/app_theme_scope.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace corvane;
using namespace corvane::widgets;
using namespace std::chrono_literals;

TEST(TimerLengthDialog, ReadsMinutesAndSeconds) {
    const struct {
        const char* minutes;
        const char* seconds;
        // Minutes times 60 plus seconds, so 999 and 59 give 59940 + 59 = 59999. Spaces around a
        // number are ignored, and an empty or unreadable text counts as 0. A total of 0 is no
        // length.
        std::optional<std::chrono::seconds> length;
    } cases[] = {
        {"", "", std::nullopt}, {"0", "0", std::nullopt}, {"2", "", 120s},  {" 2 ", "5", 125s},
        {"", "1", 1s},          {"999", "59", 59999s},    {"x", "30", 30s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(timerLengthFrom(QString::fromLatin1(c.minutes), QString::fromLatin1(c.seconds)), c.length)
            << c.minutes << "/" << c.seconds;
}

TEST(TimerLengthDialog, RefusesBadDigitsEnablesTheActionAndAnswersTheLength) {
    QWidget context;
    new ui::AppThemeScope(&context, ui::themeFor(models::ThemePack::classicDim), {});
    const auto& theme = ui::themeFor(models::ThemePack::classicDim);
    for (const char* how : {"action", "enter", "cancel"}) {
        SCOPED_TRACE(how);
        auto task = askTimerLength(&context, QStringLiteral("Timer for Room 2"));
        auto* dialog = context.findChild<TimerLengthDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("timer-length-title"))->text(),
                  QStringLiteral("Timer for Room 2"));
        QPushButton* action = dialog->actionButton();
        EXPECT_EQ(action->text(), QStringLiteral("Start"));
        EXPECT_FALSE(action->isEnabled());
        // The text colour follows the enabled state, muted while the action is off and accent once
        // it is on, so both have to change together.
        EXPECT_EQ(action->palette().color(QPalette::ButtonText), theme.surfaces().textMuted);

        // The field judges each key as it comes: 7 is accepted, then 5 is refused because it would
        // make 75, and the 7 stays.
        QTest::keyClicks(dialog->secondsField(), QStringLiteral("75"));
        EXPECT_EQ(dialog->secondsField()->text(), QStringLiteral("7")) << "75 is refused";
        QTest::keyClicks(dialog->secondsField(), QStringLiteral("a"));
        EXPECT_EQ(dialog->secondsField()->text(), QStringLiteral("7"));
        // Removes the 7 left from above, so that the next key leaves a plain 0 in the field.
        QTest::keyClick(dialog->secondsField(), Qt::Key_Backspace);
        QTest::keyClicks(dialog->minutesField(), QStringLiteral("0"));
        QTest::keyClicks(dialog->secondsField(), QStringLiteral("0"));
        EXPECT_FALSE(action->isEnabled()) << "0 and 0 is no length";
        // Both fields are emptied because typing adds to what is there, and the 0 in minutes would
        // use up one of the three digits.
        dialog->secondsField()->clear();
        dialog->minutesField()->clear();
        QTest::keyClicks(dialog->minutesField(), QStringLiteral("1234"));
        EXPECT_EQ(dialog->minutesField()->text(), QStringLiteral("123")) << "three digits at most";
        dialog->minutesField()->clear();
        QTest::keyClicks(dialog->minutesField(), QStringLiteral("2"));
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(action->palette().color(QPalette::ButtonText), theme.status().accent);

        const QString press = QString::fromLatin1(how);
        // Queued so that the press arrives from the event loop while the task is being awaited
        // below. With dialog as the context object, the call is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(0, dialog, [dialog, press] {
            if (press == QLatin1String("action")) QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
            // Enter goes to the seconds field, which is empty at this point; the 2 in minutes is
            // enough to answer.
            if (press == QLatin1String("enter")) QTest::keyClick(dialog->secondsField(), Qt::Key_Return);
            if (press == QLatin1String("cancel"))
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("timer-length-cancel")),
                                  Qt::LeftButton);
        });
        const auto length = corvane::testing::awaitTask(std::move(task));
        // Two minutes and no seconds make 120 s. Cancelling gives no value although a valid length
        // stands in the fields.
        EXPECT_EQ(length, press == QLatin1String("cancel") ? std::nullopt : std::optional(120s));
        // Carries out the queued deletions so that the next pass does not find the finished dialog
        // under the same context.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(TimerLengthDialog, NamesItsActionAndFocusesMinutes) {
    QWidget context;
    // Shown so that the focus check further down has a visible window to work with.
    context.show();
    auto task = askTimerLength(&context, QStringLiteral("Add a room timer"), QStringLiteral("Add"));
    auto* dialog = context.findChild<TimerLengthDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Add"));
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return dialog->minutesField()->hasFocus(); }));
    // Enter in Seconds without a length does nothing.
    QTest::keyClick(dialog->secondsField(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    // Closes through QDialog::reject without using any button, and this too has to finish the task
    // with no length.
    QTimer::singleShot(0, dialog, &QDialog::reject);
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(task)).has_value());
}
