/*
 * Asks the user for one away reason and hands it to a caller that waits in a coroutine. Typing
 * runs _count, which keeps the counter in step; Enter and the add button both run submit, which
 * stores the text and accepts the dialog. askAwayReason shows the dialog and turns the way it
 * closed into a value or nullopt.
 */
#include "screens/setup/rooms/add_reason_dialog.h"

#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/setup/setup_cards.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {}  // namespace

AddReasonDialog::AddReasonDialog(QWidget* parent) : ui::AppDialog(parent) {
    setObjectName(QStringLiteral("setup-reason-dialog"));
    QVBoxLayout* content = widgets::setupDialogBody(this, QStringLiteral("Add a reason"));
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("setup-reason-field"));
    _field->setAccessibleName(QStringLiteral("Reason"));
    _field->setPlaceholderText(QStringLiteral("e.g. Jury duty"));
    _field->setMaxLength(kAwayReasonMaxLength);
    content->addWidget(_field);
    _counter = widgets::themedLabel(QString(), ui::TextStyle::small, widgets::TextRole::muted, this);
    _counter->setObjectName(QStringLiteral("setup-reason-counter"));
    _counter->setAlignment(Qt::AlignRight);
    content->addWidget(_counter);
    connect(_field, &QLineEdit::textChanged, this, &AddReasonDialog::_count);
    connect(_field, &QLineEdit::returnPressed, this, &AddReasonDialog::submit);
    content->addSpacing(16);
    const widgets::CorvButtonRow buttons = widgets::corvButtonRow(QStringLiteral("Add reason"), sendButtonStyle, this);
    widgets::CorvButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("setup-reason-cancel"));
    widgets::CorvButton* add = buttons.confirm;
    add->setObjectName(QStringLiteral("setup-reason-add"));
    // The button callbacks name no receiver object, so this guard is what tells them the dialog is
    // gone.
    QPointer<AddReasonDialog> guard(this);
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    add->setOnPressed([guard] {
        if (guard) guard->submit();
    });
    content->addLayout(buttons.row);
    // The empty field has sent no textChanged yet, so the first 0/24 has to be written by hand.
    _count();
    _field->setFocus();
}

void AddReasonDialog::_count() {
    _counter->setText(QStringLiteral("%1/%2").arg(_field->text().size()).arg(kAwayReasonMaxLength));
}

void AddReasonDialog::submit() {
    // A blank reason adds nothing: the dialog stays for one to be typed.
    if (_field->text().trimmed().isEmpty()) return;
    // Only the blank test trims: a reason typed with spaces around it is stored with them.
    _answer = _field->text();
    accept();
}

QCoro::Task<std::optional<QString>> askAwayReason(QWidget* context) {
    const QPointer<AddReasonDialog> dialog = new AddReasonDialog(context);
    const std::optional<int> code = co_await ui::showDialog(dialog);
    // A cancel, a missing result code and a dialog deleted during the wait all give nullopt; the
    // pointer must be tested before answer() is read.
    if (!code || *code != QDialog::Accepted || !dialog) co_return std::nullopt;
    // Copied first: co_return of a non-local moves it out of its owner.
    const std::optional<QString> answer = dialog->answer();
    co_return answer;
}

}  // namespace corvane::screens::setup
