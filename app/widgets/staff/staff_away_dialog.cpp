/*
 * Runs the dialog that records why someone is away and through which day. The reason chips and the
 * day picker write _reason and _lastDay, and _refresh then copies both back into the controls, so
 * the members and not the widgets hold the state. Confirming packs them into _choice before the
 * dialog closes. showStaffAwayDialog waits for that close and hands _choice to its caller.
 */
#include "widgets/staff/staff_away_dialog.h"

#include "platform/unawaited_task.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/staff/choice_chip.h"
#include "widgets/staff/date_picker_dialog.h"
#include "widgets/staff/dialog_parts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane::widgets {

namespace {

constexpr int kReasonsPerRow = 3;

}  // namespace

// The month number is one-based and the table zero-based, so 5 January reads kMonths[0] and gives
// "Jan 5". An invalid date has month 0 and would index before the table, hence the early empty
// string.
QString shortDayText(const QDate& date) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (!date.isValid()) return {};
    return QLatin1String(kMonths[date.month() - 1]) + u' ' + QString::number(date.day());
}

// _lastDay is initialised from _today, which works because _today is declared before it in the
// class; keep that order. Without reasons there are no chips and the reason stays "Away";
// otherwise the first one is preselected.
StaffAwayDialog::StaffAwayDialog(const QString& name, models::Timestamp now, const QStringList& reasons,
                                 QWidget* parent)
    : ui::AppDialog(parent),
      _today(now.toLocalTime().date()),
      _reason(reasons.isEmpty() ? QStringLiteral("Away") : reasons.first()),
      _lastDay(_today) {
    setObjectName(QStringLiteral("staff-away-dialog"));
    setWindowTitle(name + QStringLiteral(" is away"));
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(8);
    auto* title = dialogTitle(name + QStringLiteral(" is away"), this);
    title->setObjectName(QStringLiteral("staff-away-title"));
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(dialogLabel(QStringLiteral("Why"), theme, this));
    if (!reasons.isEmpty()) {
        auto* grid = new QGridLayout;
        grid->setSpacing(8);
        for (int i = 0; i < reasons.size(); ++i) {
            const QString reason = reasons.at(i);
            auto* chip = new ChoiceChip(reason, false, this);
            chip->setObjectName(QStringLiteral("staff-away-reason-%1").arg(i));
            // The reason is captured by value, because the loop's variable is gone by the time of
            // a click.
            connect(chip, &QAbstractButton::clicked, this, [this, reason] { chooseReason(reason); });
            _reasonButtons.append(chip);
            // Fills the grid row by row: with three to a row, index 4 lands in row 1, column 1.
            grid->addWidget(chip, i / kReasonsPerRow, i % kReasonsPerRow);
        }
        column->addLayout(grid);
    }
    column->addSpacing(6);
    column->addWidget(dialogLabel(QStringLiteral("Last day away"), theme, this));
    _dayButton = new ui::ThemedButton(QString(), ui::neutralStyle, 16, 12, this);
    _dayButton->setObjectName(QStringLiteral("staff-away-last-day"));
    _dayButton->setFixedSize(140, 40);
    connect(_dayButton, &QAbstractButton::clicked, this,
            [this] { platform::startUnawaited(_pickDay(), QStringLiteral("staff away dialog: _pickDay")); });
    column->addWidget(_dayButton, 0, Qt::AlignLeft);
    auto* note = dialogNote(QStringLiteral("They show as away through that day, then as not in yet."), theme, this);
    note->setObjectName(QStringLiteral("staff-away-note"));
    column->addWidget(note);
    column->addSpacing(8);
    const TextButtonRow buttons = textButtonRow(QStringLiteral("Set away"), theme, this);
    QPushButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("staff-away-cancel"));
    QPushButton* set = buttons.confirm;
    set->setObjectName(QStringLiteral("staff-away-set"));
    column->addLayout(buttons.row);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        _choice.reset();
        reject();
    });
    // The choice is stored before accept(), as the waiting coroutine reads it once the dialog has
    // closed.
    connect(set, &QAbstractButton::clicked, this, [this] {
        _choice = StaffAwayChoice{_lastDay, _reason};
        accept();
    });
    setMinimumWidth(340);
    // The chips were made unselected and the day button without text; this first call brings both
    // in line with the members.
    _refresh();
}

// Ends the token that _pickDay watches, so a pick still being awaited does not touch a destroyed
// dialog.
StaffAwayDialog::~StaffAwayDialog() { _life.end(); }

void StaffAwayDialog::chooseReason(const QString& reason) {
    _reason = reason;
    _refresh();
}

// An invalid day leaves the earlier one in place. The allowed range is not checked here: _pickDay
// keeps to it by passing firstAllowed and lastAllowed to the picker.
void StaffAwayDialog::chooseLastDay(const QDate& day) {
    if (!day.isValid()) return;
    _lastDay = day;
    _refresh();
}

QCoro::Task<> StaffAwayDialog::_pickDay() {
    // Taken before the wait, because afterwards `this` may be gone and only the local watch can
    // still be asked.
    const platform::LifeWatch life = _life.watch();
    const QDate initial = _lastDay;
    const QDate first = firstAllowed();
    const QDate last = lastAllowed();
    const std::optional<QDate> picked = co_await showDatePicker(this, initial, first, last);
    if (life.alive() && picked) chooseLastDay(*picked);
}

void StaffAwayDialog::_refresh() {
    // The cast holds because the constructor appends nothing but ChoiceChips to the list. Chips
    // are matched by text, so two equal reasons would both show as chosen.
    for (QPushButton* b : _reasonButtons) static_cast<ChoiceChip*>(b)->setSelected(b->text() == _reason);
    _dayButton->setText(shortDayText(_lastDay));
}

QCoro::Task<std::optional<StaffAwayChoice>> showStaffAwayDialog(QWidget* context, QString name, models::Timestamp now,
                                                                QStringList reasons) {
    // The dialog can be deleted while the coroutine waits; the QPointer then turns null, which is
    // tested before choice() is read.
    const QPointer<StaffAwayDialog> dialog = new StaffAwayDialog(name, now, reasons, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The result code itself is not compared with Accepted. A dialog closed without "Set away" has
    // an empty _choice, so it still returns none.
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<StaffAwayChoice> choice = dialog->choice();
    co_return choice;
}

}  // namespace corvane::widgets
