// The staff day chips and the small dialogs of the working screens.

#include "models/people/staff_day.h"
#include "shot_clock.h"
#include "shot_list.h"
#include "widgets/rooms/timer_length_dialog.h"
#include "widgets/staff/choice_chip.h"
#include "widgets/staff/date_picker_dialog.h"
#include "widgets/staff/staff_away_dialog.h"
#include "widgets/staff/staff_day_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane::shots {
namespace {

// One row per person: the name, then that person's chips, wrapping as a narrow pane would.
void staffChips(ShotStage& stage) {
    const models::Timestamp now = shotNow();
    // Times are set back from the shots' moment: Ana's lunch by ten minutes, Ben's arrival by an
    // hour. Cleo has no entry, so her row shows the chips of someone with nothing recorded.
    const models::StaffDays days = models::StaffDays()
                                       .lunch(QStringLiteral("Ana"), now.addSecs(-600))
                                       .markIn(QStringLiteral("Ben"), now.addSecs(-3600));
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    for (const QString& name : {QStringLiteral("Ana"), QStringLiteral("Ben"), QStringLiteral("Cleo")}) {
        column->addWidget(new QLabel(name));
        // The chips wrap onto further rows, as a narrow pane wraps them.
        const int available = stage.width() - 24;
        QHBoxLayout* row = nullptr;
        int used = 0;
        for (QWidget* chip : widgets::staffDayButtons(widgets::choiceChipMaker(host), host, days, name, now, {}, {})) {
            const int width = chip->sizeHint().width();
            // `used` is the width taken so far, gaps included. With chips 100 wide and 396
            // available, three take 316; a fourth would need 424 and starts a new row. A chip
            // wider than the whole pane still gets a row, as the first chip does.
            if (!row || used + 8 + width > available) {
                if (row) row->addStretch();
                row = new QHBoxLayout;
                row->setSpacing(8);
                column->addLayout(row);
                // Cancels the gap added with the first chip, which has no neighbour: -8 + 8 + 100
                // gives 100.
                used = -8;
            }
            row->addWidget(chip);
            used += 8 + width;
        }
        if (row) row->addStretch();
    }
    column->addStretch();
    stage.fill(host);
}

// Drawn in place on the stage: a separate window would not be in the shot.
void inPlace(ShotStage& stage, QDialog* dialog) {
    dialog->setWindowFlags(Qt::Widget);
    // A child widget has no background of its own by default, so the stage's would show through
    // the dialog.
    dialog->setAutoFillBackground(true);
    stage.centre(dialog);
}

// The name is both the command line filter and the start of the file name, so it must differ from
// those in the other lists. Each build runs once per stage size and makes its widgets afresh.
const std::vector<ShotState> kShots{
    {"staff-chips", staffChips},
    {"staff-away-dialog",
     [](ShotStage& s) {
         auto* dialog =
             new widgets::StaffAwayDialog(QStringLiteral("Ana"), shotNow(), models::StaffDays::defaultReasons(), &s);
         dialog->chooseReason(QStringLiteral("Sick"));
         inPlace(s, dialog);
     }},
    {"date-picker",
     [](ShotStage& s) {
         // Fixed dates, the first being the day of the shots' moment, keep the calendar from
         // following the machine's date.
         inPlace(s, new widgets::DatePickerDialog(QDate(2026, 3, 2), QDate(2026, 3, 2), QDate(2027, 3, 2), &s));
     }},
    {"timer-dialog",
     [](ShotStage& s) {
         inPlace(s, new widgets::TimerLengthDialog(QStringLiteral("Timer for Room 2"), QStringLiteral("Start"), &s));
     }},
    {"timer-dialog-filled",
     [](ShotStage& s) {
         auto* dialog = new widgets::TimerLengthDialog(QStringLiteral("Add a room timer"), QStringLiteral("Add"), &s);
         dialog->minutesField()->setText(QStringLiteral("12"));
         dialog->secondsField()->setText(QStringLiteral("30"));
         inPlace(s, dialog);
     }},
};

}  // namespace

const std::vector<ShotState>& staffShots() { return kShots; }

}  // namespace corvane::shots
