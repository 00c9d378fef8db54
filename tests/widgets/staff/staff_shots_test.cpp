/*
 * Draws the staff chips and three kinds of dialog offscreen in a dim and a daylight theme and
 * saves each as a PNG. Nothing compares the pictures; the test fails only when an image can't be
 * saved. Each theme gets a fresh root widget that carries the theme for all it contains.
 */
#include "widgets/rooms/timer_length_dialog.h"
#include "widgets/staff/choice_chip.h"
#include "widgets/staff/date_picker_dialog.h"
#include "widgets/staff/staff_away_dialog.h"
#include "widgets/staff/staff_day_buttons.h"

#include "ui/theme/app_theme_scope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace corvane;
using namespace corvane::widgets;

// Renders the staff day chips and the dialogs to PNG files for a look: run with
// --gtest_also_run_disabled_tests and CORVANE_SHOTS_DIR set.
TEST(StaffShots, DISABLED_RenderSamples) {
    // Without the variable the pictures go to the system's temporary folder. A folder that is
    // named must already exist, since saving doesn't create it.
    const QString dir = qEnvironmentVariable("CORVANE_SHOTS_DIR", QDir::tempPath());
    const auto now = models::Timestamp::fromMSecs(1772445600000);
    for (auto pack : {models::ThemePack::classicDim, models::ThemePack::classicDaylight}) {
        const QString suffix = pack == models::ThemePack::classicDim ? QStringLiteral("dim") : QStringLiteral("day");
        QWidget root;
        new ui::AppThemeScope(&root, ui::themeFor(pack), {});
        // Makes the root paint its own background, so the chips are pictured on the palette's
        // window colour.
        root.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&root);
        // Gives three different rows: Ana at lunch for ten minutes, Ben in for an hour, and Cleo
        // with no entry at all.
        const models::StaffDays days = models::StaffDays()
                                           .lunch(QStringLiteral("Ana"), now.addSecs(-600))
                                           .markIn(QStringLiteral("Ben"), now.addSecs(-3600));
        for (const QString& name : {QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Cleo")}) {
            auto* row = new QHBoxLayout;
            // The callbacks can stay empty because the chips are drawn and never tapped.
            for (QWidget* chip : staffDayButtons(choiceChipMaker(&root), &root, days, name, now, {}, {}))
                row->addWidget(chip);
            row->addStretch();
            column->addLayout(row);
        }
        root.resize(560, 140);
        EXPECT_TRUE(root.grab().save(QStringLiteral("%1/staff-chips-%2.png").arg(dir, suffix)));

        // Lives on the stack with the root as parent, so it must be declared after the root: it is
        // then destroyed first and the root doesn't delete it again.
        StaffAwayDialog away(QStringLiteral("Ana"), now, models::StaffDays::defaultReasons(), &root);
        away.chooseReason(QStringLiteral("Sick"));
        // The dialog is never shown, so it is given its size here before the grab.
        away.adjustSize();
        EXPECT_TRUE(away.grab().save(QStringLiteral("%1/staff-away-dialog-%2.png").arg(dir, suffix)));

        DatePickerDialog picker(QDate(2026, 3, 2), QDate(2026, 3, 2), QDate(2027, 3, 2), &root);
        picker.adjustSize();
        EXPECT_TRUE(picker.grab().save(QStringLiteral("%1/date-picker-%2.png").arg(dir, suffix)));

        TimerLengthDialog empty(QStringLiteral("Timer for Room 2"), QStringLiteral("Start"), &root);
        empty.adjustSize();
        EXPECT_TRUE(empty.grab().save(QStringLiteral("%1/timer-dialog-%2.png").arg(dir, suffix)));
        // The same dialog with other texts and 12 minutes 30 seconds filled in, to set beside the
        // empty one.
        TimerLengthDialog filled(QStringLiteral("Add a room timer"), QStringLiteral("Add"), &root);
        filled.minutesField()->setText(QStringLiteral("12"));
        filled.secondsField()->setText(QStringLiteral("30"));
        filled.adjustSize();
        EXPECT_TRUE(filled.grab().save(QStringLiteral("%1/timer-dialog-filled-%2.png").arg(dir, suffix)));
    }
}
