/*
 * Asks for the name of a status list, either new or existing, and can offer to delete it. Save and
 * the Return key both lead to submit, which validates the name and either shows the error or
 * stores a result and accepts; the delete button stores a removal and accepts at once.
 * askStatusList shows the dialog, waits for it to finish and turns its outcome into an optional
 * result. Nothing is changed in the lists here; that is left to the caller.
 */
#include "screens/setup/rooms/status_list_dialog.h"

#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {
const ui::CorvButtonStyle& removeStyle(const ui::AppButtons& buttons) { return buttons.emergency; }
}  // namespace

StatusListDialog::StatusListDialog(std::optional<QString> initialName, bool canDelete, Validator validate,
                                   const QString& roomColumnName, QWidget* parent)
    : ui::AppDialog(parent), _validate(std::move(validate)) {
    setObjectName(QStringLiteral("setup-list-dialog"));
    // The presence of a name selects the rename texts, not its content: an empty name that is
    // present still means an existing list.
    const bool existing = initialName.has_value();
    QVBoxLayout* content =
        widgets::setupDialogBody(this, existing ? QStringLiteral("Rename list") : QStringLiteral("New status list"));
    const auto theme = ui::AppThemeLookup::of(parent ? parent : this);
    content->addWidget(widgets::dialogLabel(QStringLiteral("List name"), theme, this));
    _field = new QLineEdit(initialName.value_or(QString()), this);
    _field->setObjectName(QStringLiteral("setup-list-name"));
    _field->setAccessibleName(QStringLiteral("List name"));
    content->addWidget(_field);
    _error = new QLabel(this);
    _error->setObjectName(QStringLiteral("setup-list-error"));
    widgets::setTextColor(_error, widgets::kFieldErrorColor);
    _error->setWordWrap(true);
    _error->hide();
    content->addWidget(_error);
    // textEdited fires for the user's typing and not for setText, so an error stays until the name
    // is edited by hand.
    connect(_field, &QLineEdit::textEdited, this, [this] {
        _error->clear();
        _error->hide();
    });
    connect(_field, &QLineEdit::returnPressed, this, &StatusListDialog::submit);
    const QString help = existing
                             ? QStringLiteral(
                                   "Rows using this list keep using it. Deleting it puts them back on the built-in "
                                   "list; nothing is lost from the board.")
                             : QStringLiteral(
                                   "A second set of words for rows that are not rooms. People, for example: free, "
                                   "with a patient, at lunch. When it is made, open a button under \"") +
                                   roomColumnName + QStringLiteral(" buttons\" and pick this list there.");
    auto* note = widgets::dialogNote(help, theme, this);
    note->setObjectName(QStringLiteral("setup-list-help"));
    note->setWordWrap(true);
    content->addWidget(note);
    content->addSpacing(16);
    const widgets::CorvButtonRow buttons =
        widgets::corvButtonRow(existing ? QStringLiteral("Save") : QStringLiteral("Create"), sendButtonStyle, this);
    widgets::CorvButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("setup-list-cancel"));
    cancel->setFixedHeight(56);
    widgets::CorvButton* save = buttons.confirm;
    save->setObjectName(QStringLiteral("setup-list-save"));
    save->setFixedHeight(56);
    // The button handlers hold this guarded pointer, which turns null when the dialog is
    // destroyed, so a late press does nothing.
    QPointer<StatusListDialog> guard(this);
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    save->setOnPressed([guard] {
        if (guard) guard->submit();
    });
    content->addLayout(buttons.row);
    // Depends on its own flag, so an existing list can be shown without the delete button.
    if (canDelete) {
        content->addSpacing(12);
        auto* remove = new widgets::CorvButton(QStringLiteral("Delete this list"), removeStyle, this);
        remove->setObjectName(QStringLiteral("setup-list-delete"));
        remove->setFixedHeight(48);
        remove->setOnPressed([guard] {
            if (guard) guard->remove();
        });
        content->addWidget(remove);
        content->addSpacing(8);
    }
    _field->setFocus();
}

// Validates and returns the trimmed name: "  People " is checked and stored as "People". Without a
// validator every name passes, even an empty one. On an error the dialog stays open with no result
// stored.
void StatusListDialog::submit() {
    const QString name = _field->text().trimmed();
    const std::optional<QString> error = _validate ? _validate(name) : std::nullopt;
    if (error) {
        _error->setText(*error);
        _error->show();
        return;
    }
    // Stored before accept, because the waiting askStatusList reads the result once the dialog has
    // finished.
    _result = StatusListDialogResult{false, name};
    accept();
}

// Skips validation, so a bad name in the field does not block deleting. The name in the result is
// empty; a reader must look at the remove flag first.
void StatusListDialog::remove() {
    _result = StatusListDialogResult{true, QString()};
    accept();
}

// isHidden reports the label's own hidden flag, so the error is also found while the dialog itself
// is not on screen.
QString StatusListDialog::errorShown() const { return _error->isHidden() ? QString() : _error->text(); }

QCoro::Task<std::optional<StatusListDialogResult>> askStatusList(QWidget* context, std::optional<QString> initialName,
                                                                 bool canDelete, StatusListDialog::Validator validate,
                                                                 QString roomColumnName) {
    // Guarded because the dialog may be destroyed while the coroutine waits; the pointer is then
    // null when it resumes.
    const QPointer<StatusListDialog> dialog =
        new StatusListDialog(std::move(initialName), canDelete, std::move(validate), roomColumnName, context);
    const std::optional<int> code = co_await ui::showDialog(dialog);
    // No code, a cancelled dialog and a destroyed one all give the same empty answer, so the
    // caller has one case to handle for "no change".
    if (!code || *code != QDialog::Accepted || !dialog) co_return std::nullopt;
    // Copied first: co_return of a non-local moves it out of its owner.
    const std::optional<StatusListDialogResult> result = dialog->result();
    co_return result;
}

}  // namespace corvane::screens::setup
