/*
 * Asks for a length of time in minutes and seconds. Each edit runs _refresh, which parses both
 * fields and enables the action button only for a length of at least one second. _submit parses
 * them again, stores the result in _chosen and accepts, and askTimerLength reads that stored value
 * once the dialog is done. The validators restrict what can be typed, while timerLengthFrom copes
 * with any text by itself.
 */
#include "widgets/rooms/timer_length_dialog.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_field_sheet.h"
#include "ui/theme/text_styles.h"
#include "widgets/dialog_button_row.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace corvane::widgets {

namespace {

// Digits only, at most `maxDigits` of them, and below `limit` when one is given;
// anything else is refused, so the field keeps its previous text.
class DigitsValidator final : public QValidator {
public:
    DigitsValidator(int maxDigits, std::optional<int> limit, QObject* parent)
        : QValidator(parent), _maxDigits(maxDigits), _limit(limit) {}

    State validate(QString& input, int&) const override {
        if (input.size() > _maxDigits) return Invalid;
        // Compares with the ASCII digits, so digits of other scripts are refused as well.
        for (const QChar c : input)
            if (c < u'0' || c > u'9') return Invalid;
        // With a limit of 60, "6" is accepted and the "0" typed after it is refused. The length
        // check above keeps the number short enough for toInt.
        if (_limit && !input.isEmpty() && input.toInt() >= *_limit) return Invalid;
        // Empty text counts as acceptable too, so a field can be cleared. It also matters for
        // Enter: QLineEdit emits returnPressed only for acceptable text, and a blank seconds field
        // has to be able to submit.
        return Acceptable;
    }

private:
    int _maxDigits;
    std::optional<int> _limit;
};

// Blank, malformed, negative and overflowing text all become 0, so one field may be left empty.
int wholeNumberOr0(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 ? value : 0;
}

QLineEdit* numberField(const QString& name, QValidator* validator, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setValidator(validator);
    field->setAlignment(Qt::AlignCenter);
    ui::setTextStyle(field, ui::TextStyle::heading, QFont::DemiBold);
    field->setFixedSize(120, 44);
    return field;
}

}  // namespace

std::optional<std::chrono::seconds> timerLengthFrom(const QString& minutes, const QString& seconds) {
    // Widened before multiplying, since a large minutes value times 60 would not fit an int. "1"
    // and "30" give 90; "5" and a blank give 300.
    const qint64 total = qint64(wholeNumberOr0(minutes)) * 60 + wholeNumberOr0(seconds);
    if (total < 1) return std::nullopt;
    return std::chrono::seconds(total);
}

TimerLengthDialog::TimerLengthDialog(const QString& title, const QString& action, QWidget* parent)
    : ui::AppDialog(parent) {
    setObjectName(QStringLiteral("timer-length-dialog"));
    setWindowTitle(title);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(10);
    auto* heading = dialogTitle(title, this);
    heading->setObjectName(QStringLiteral("timer-length-title"));
    column->addWidget(heading);

    // Minutes have no limit but their three digits, so the longest length is 999 * 60 + 59 = 59999
    // seconds.
    _minutes = numberField(QStringLiteral("timer-length-minutes"), new DigitsValidator(3, std::nullopt, this), this);
    _seconds = numberField(QStringLiteral("timer-length-seconds"), new DigitsValidator(2, 60, this), this);
    // The platform frame all but vanishes on a dark dialog.
    const QString sheet = ui::textFieldSheet(theme);
    _minutes->setStyleSheet(sheet);
    _seconds->setStyleSheet(sheet);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    for (auto [field, label] :
         {std::pair{_minutes, QStringLiteral("Minutes")}, std::pair{_seconds, QStringLiteral("Seconds")}}) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(dialogLabel(label, theme, this));
        field->setAccessibleName(label);
        box->addWidget(field);
        fields->addLayout(box);
    }
    column->addLayout(fields);
    column->addSpacing(6);

    const TextButtonRow buttons = textButtonRow(action, theme, this);
    QPushButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("timer-length-cancel"));
    _action = buttons.confirm;
    _action->setObjectName(QStringLiteral("timer-length-action"));
    column->addLayout(buttons.row);
    setMinimumWidth(300);

    connect(cancel, &QAbstractButton::clicked, this, [this] {
        // Leaves no length behind on this way out, as askTimerLength tells a cancel from a choice
        // by _chosen.
        _chosen.reset();
        reject();
    });
    connect(_action, &QAbstractButton::clicked, this, &TimerLengthDialog::_submit);
    // Only the seconds field submits on Enter; the minutes field has no such connection.
    connect(_seconds, &QLineEdit::returnPressed, this, &TimerLengthDialog::_submit);
    connect(_minutes, &QLineEdit::textChanged, this, &TimerLengthDialog::_refresh);
    connect(_seconds, &QLineEdit::textChanged, this, &TimerLengthDialog::_refresh);
    // Enter in a field must not press a default button behind our back.
    _action->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // textChanged has not fired yet, so this first call is what disables the button while both
    // fields are empty.
    _refresh();
}

// Reads the fields as they are now, unlike _chosen, which stays as it was at the moment of
// submitting.
std::optional<std::chrono::seconds> TimerLengthDialog::length() const {
    return timerLengthFrom(_minutes->text(), _seconds->text());
}

void TimerLengthDialog::showEvent(QShowEvent* event) {
    ui::AppDialog::showEvent(event);
    _minutes->setFocus(Qt::OtherFocusReason);
}

void TimerLengthDialog::_refresh() {
    const bool has = length().has_value();
    _action->setEnabled(has);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parentWidget() ? parentWidget() : this);
    // The text colour is set by hand along with the enabled state, so the two must change
    // together.
    setTextButtonColor(_action, has ? theme.status().accent : theme.surfaces().textMuted);
}

void TimerLengthDialog::_submit() {
    const auto value = length();
    // Enter in the seconds field gets here even while the button is disabled, so the length has to
    // be checked again; with none, the dialog stays open.
    if (!value) return;
    _chosen = value;
    accept();
}

QCoro::Task<std::optional<std::chrono::seconds>> askTimerLength(QWidget* context, QString title, QString action) {
    // The dialog is a child of the context widget and is deleted with it, which can happen during
    // the wait below. The QPointer then turns null instead of dangling.
    const QPointer<TimerLengthDialog> dialog = new TimerLengthDialog(title, action, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The result code itself is not examined: a dialog that closed without _submit has no chosen
    // length, so the caller gets nothing in that case too.
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<std::chrono::seconds> chosen = dialog->chosen();
    co_return chosen;
}

}  // namespace corvane::widgets
