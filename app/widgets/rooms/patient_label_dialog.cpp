/*
 * Asks for one short line of text and returns it trimmed. Save and Enter in the field both run
 * `_save`, which stores the answer before closing; Cancel clears it. `askPatientLabel` waits for
 * the close and then reads the answer from the dialog, provided it still exists.
 */
#include "widgets/rooms/patient_label_dialog.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_field_sheet.h"
#include "widgets/dialog_button_row.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::widgets {

PatientLabelDialog::PatientLabelDialog(const QString& title, const QString& current, QWidget* parent)
    : ui::AppDialog(parent) {
    setObjectName(QStringLiteral("card-label-dialog"));
    setWindowTitle(title);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(10);
    column->addWidget(dialogTitle(title, this));

    _field = new QLineEdit(current, this);
    _field->setObjectName(QStringLiteral("card-label-field"));
    // This also cuts a longer current text: "Wheelchair" would open as "Wheelcha".
    _field->setMaxLength(kMaxLength);
    _field->setPlaceholderText(QStringLiteral("e.g. JD or Blue coat"));
    _field->setFixedWidth(320);
    _field->setStyleSheet(ui::textFieldSheet(theme));
    column->addWidget(_field);
    column->addWidget(dialogNote(QStringLiteral("Initials or a short note"), theme, this));

    const TextButtonRow buttons = textButtonRow(QStringLiteral("Save"), theme, this);
    QPushButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("card-label-cancel"));
    QPushButton* save = buttons.confirm;
    save->setObjectName(QStringLiteral("card-label-save"));
    // Enter in a dialog presses an auto-default button. With both switched off, Enter in the field
    // acts only through `returnPressed`, so it saves once and cannot land on Cancel.
    cancel->setAutoDefault(false);
    save->setAutoDefault(false);
    column->addLayout(buttons.row);

    connect(cancel, &QAbstractButton::clicked, this, [this] {
        _answer.reset();
        reject();
    });
    connect(save, &QAbstractButton::clicked, this, &PatientLabelDialog::_save);
    connect(_field, &QLineEdit::returnPressed, this, &PatientLabelDialog::_save);
}

void PatientLabelDialog::showEvent(QShowEvent* event) {
    ui::AppDialog::showEvent(event);
    // Focus is set on show so that typing can start at once, without a click into the field.
    _field->setFocus(Qt::OtherFocusReason);
}

void PatientLabelDialog::_save() {
    // Blanks alone give an empty string, which is still an answer; only an unset optional means
    // that nothing was saved.
    _answer = _field->text().trimmed();
    accept();
}

QCoro::Task<std::optional<QString>> askPatientLabel(QWidget* context, QString title, QString current) {
    const QPointer<PatientLabelDialog> dialog = new PatientLabelDialog(title, current, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result || !dialog) co_return std::nullopt;
    // Copied out of the dialog, so the result does not depend on how long the dialog lives.
    const std::optional<QString> answer = dialog->answer();
    co_return answer;
}

}  // namespace corvane::widgets
