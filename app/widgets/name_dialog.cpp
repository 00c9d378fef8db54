/*
 * Builds a one-field dialog in one of two looks and accepts it only when the caller's rule has no
 * objection to the trimmed text. Return in the field and the confirm button both lead to submit,
 * which either stores the name and accepts, or puts the refusal under the field and leaves the
 * dialog open. The next edit clears that refusal. askName shows the dialog, waits for it to close
 * and reads the stored name.
 */
#include "widgets/name_dialog.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_field_sheet.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/setup/setup_dialog_body.h"
#include "widgets/staff/dialog_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::widgets {

namespace {

// Between the setup look's refusal line and its buttons.
constexpr int kNameDialogButtonsGap = 20;

}  // namespace

// Only the rule is moved out of the spec; the texts, the look and the initial name are still read
// from it below.
NameDialog::NameDialog(Spec spec, QWidget* parent) : ui::AppDialog(parent), _rule(std::move(spec.rule)) {
    const NameDialogTexts& texts = spec.texts;
    const bool setup = spec.look == NameDialogLook::setup;
    setObjectName(texts.dialogKey);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent ? parent : this);
    QVBoxLayout* column = nullptr;
    if (setup) {
        column = setupDialogBody(this, texts.title);
    } else {
        setWindowTitle(texts.title);
        setFixedWidth(kDialogWidth);
        column = new QVBoxLayout(this);
        column->setContentsMargins(22, 20, 22, 14);
        column->setSpacing(10);
        column->addWidget(dialogTitle(texts.title, this));
    }
    column->addWidget(dialogLabel(texts.label, theme, this));
    _field = new QLineEdit(spec.initial, this);
    _field->setObjectName(texts.fieldKey);
    // A dialog without a label still needs a name for its field, so the title stands in.
    _field->setAccessibleName(texts.label.isEmpty() ? texts.title : texts.label);
    if (!setup) _field->setStyleSheet(ui::textFieldSheet(theme));
    column->addWidget(_field);
    // Hidden until a refusal has words: a hidden row takes no room in the column.
    _error = new QLabel(this);
    _error->setObjectName(texts.errorKey);
    setTextColor(_error, kFieldErrorColor);
    _error->setWordWrap(true);
    _error->hide();
    column->addWidget(_error);
    // textEdited comes from the user's edits and not from setText, so the rewrite in
    // _capitalizeWords does not call this again. The flag is captured by value because the spec
    // ends with the constructor.
    connect(_field, &QLineEdit::textEdited, this, [this, capitalize = spec.capitalizeWords](const QString& text) {
        _error->clear();
        _error->hide();
        if (capitalize) _capitalizeWords(text);
    });
    connect(_field, &QLineEdit::returnPressed, this, &NameDialog::submit);

    // The setup buttons take plain callbacks, not connections tied to the dialog, so each checks
    // that the dialog is still there.
    const QPointer<NameDialog> guard(this);
    if (setup) {
        addDialogGap(column, kNameDialogButtonsGap);
        const CorvButtonRow buttons = corvButtonRow(
            texts.confirm, [](const ui::AppButtons& b) { return b.send; }, this);
        buttons.cancel->setObjectName(texts.cancelKey);
        buttons.confirm->setObjectName(texts.confirmKey);
        buttons.cancel->setOnPressed([guard] {
            if (guard) guard->reject();
        });
        buttons.confirm->setOnPressed([guard] {
            if (guard) guard->submit();
        });
        column->addLayout(buttons.row);
    } else {
        const TextButtonRow buttons = textButtonRow(texts.confirm, theme, this);
        buttons.cancel->setObjectName(texts.cancelKey);
        buttons.confirm->setObjectName(texts.confirmKey);
        // Return in the field submits; it must not press a button as well.
        buttons.cancel->setAutoDefault(false);
        buttons.confirm->setAutoDefault(false);
        connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(buttons.confirm, &QPushButton::clicked, this, &NameDialog::submit);
        column->addLayout(buttons.row);
    }
}

void NameDialog::showEvent(QShowEvent* event) {
    ui::AppDialog::showEvent(event);
    _field->setFocus(Qt::OtherFocusReason);
}

void NameDialog::submit() {
    const QString name = _field->text().trimmed();
    // Without a rule, any name is accepted, an empty one included.
    const std::optional<QString> refusal = _rule ? _rule(name) : std::nullopt;
    if (!refusal) {
        _name = name;
        accept();
        return;
    }
    _error->setText(*refusal);
    _error->setVisible(!refusal->isEmpty());
}

// isHidden asks about the label's own state, so the answer holds even while the dialog itself is
// not on screen.
QString NameDialog::errorShown() const { return _error->isHidden() ? QString() : _error->text(); }

// Raises the first letter of each word and leaves the rest: "north ward-b" becomes "North Ward-b".
void NameDialog::_capitalizeWords(const QString& text) {
    QString capitalized = text;
    for (int i = 0; i < capitalized.size(); ++i)
        if ((i == 0 || capitalized[i - 1].isSpace()) && capitalized[i].isLower())
            capitalized[i] = capitalized[i].toUpper();
    // setText clears the undo history, so it is called only when a letter changed.
    if (capitalized == text) return;
    // setText moves the cursor to the end. One character replaces one, so the old position still
    // fits the new text.
    const int cursor = _field->cursorPosition();
    _field->setText(capitalized);
    _field->setCursorPosition(cursor);
}

QCoro::Task<std::optional<QString>> askName(NameDialog* dialog) {
    const QPointer<NameDialog> guard(dialog);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The dialog can be deleted during the wait, so from here it is reached only through the
    // guard.
    if (!result || !guard) co_return std::nullopt;
    const std::optional<QString> name = guard->name();
    co_return name;
}

}  // namespace corvane::widgets
