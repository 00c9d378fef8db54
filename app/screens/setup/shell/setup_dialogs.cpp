/*
 * Builds the setup screen's confirm, move and column-name dialogs and wraps each in a function a
 * coroutine can await. The confirm and move dialogs store the user's choice in themselves before
 * they close; askConfirm and askMoveTarget wait for the close, check that the dialog still exists
 * and only then read the choice. The column-name dialog is the shared name dialog given its texts
 * and a rule.
 */
#include "screens/setup/shell/setup_dialogs.h"

#include "screens/setup/shell/pick_row.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens::setup {

// The reference points into `buttons` and lasts only as long as they do.
const ui::CorvButtonStyle& sendButtonStyle(const ui::AppButtons& buttons) { return buttons.send; }

namespace {
constexpr int kSetupDialogButtonsGap = 20;

// One column of the move dialog: its name and its button count; a tap picks it.
constexpr PickRowLook kColumnRowLook{
    .height = 52, .widthHint = widgets::kDialogWidth, .sidePadding = 12, .endPadding = 6, .elide = false};
}  // namespace

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent)
    : ui::AppDialog(parent) {
    setObjectName(QStringLiteral("setup-confirm-dialog"));
    QVBoxLayout* content = widgets::setupDialogBody(this, title);
    auto* text = widgets::themedLabel(message, ui::TextStyle::body, widgets::TextRole::muted);
    text->setObjectName(QStringLiteral("setup-confirm-message"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(widgets::dialogScrollArea(text, this));
    widgets::addDialogGap(content, kSetupDialogButtonsGap);
    const widgets::CorvButtonRow buttons = widgets::corvButtonRow(confirmLabel, sendButtonStyle, this);
    widgets::CorvButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("setup-confirm-cancel"));
    widgets::CorvButton* confirm = buttons.confirm;
    confirm->setObjectName(QStringLiteral("setup-confirm-ok"));
    // The handlers hold a guarded pointer, so a press that arrives after the dialog was destroyed
    // does nothing.
    QPointer<ConfirmDialog> guard(this);
    cancel->setOnPressed([guard] {
        if (!guard) return;
        guard->_answer = false;
        guard->reject();
    });
    confirm->setOnPressed([guard] {
        if (!guard) return;
        guard->_answer = true;
        guard->accept();
    });
    content->addLayout(buttons.row);
}

// Only 1 is singular: 0 gives "0 buttons", 1 gives "1 button".
QString buttonCountText(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" button") : QStringLiteral(" buttons"));
}

MoveTargetDialog::MoveTargetDialog(QList<EditSet> columns, QWidget* parent)
    : ui::AppDialog(parent), _columns(std::move(columns)) {
    setObjectName(QStringLiteral("setup-move-dialog"));
    QVBoxLayout* content = widgets::setupDialogBody(this, QStringLiteral("Move to…"));
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QPointer<MoveTargetDialog> guard(this);
    // The parameter was moved from above, so only _columns still holds the list.
    for (int i = 0; i < _columns.size(); ++i) {
        const EditSet& column = _columns[i];
        auto* row = new PickRow(column.name.isEmpty() ? QStringLiteral("(unnamed)") : column.name,
                                buttonCountText(column.items.size()), kColumnRowLook, list);
        row->setObjectName(QStringLiteral("setup-move-") + QString::number(i));
        // The row's position is the answer, captured by value: it counts in the list the dialog
        // was given, so a caller must use it on columns in that same order.
        connect(row, &QAbstractButton::clicked, this, [guard, i] {
            if (!guard) return;
            guard->_chosen = i;
            guard->accept();
        });
        rows->addWidget(row);
    }
    rows->addStretch(1);
    content->addWidget(widgets::dialogScrollArea(list, this));
    widgets::addDialogGap(content, widgets::kDialogCancelGap);
    auto* cancel = new widgets::CorvButton(QStringLiteral("Cancel"), ui::neutralStyle, this);
    cancel->setObjectName(QStringLiteral("setup-move-cancel"));
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    content->addWidget(cancel);
}

namespace {

// Renaming and adding differ in the title and the confirm label only; the keys stay the same, so a
// lookup by key works for both.
widgets::NameDialog::Spec columnNameSpec(bool rename, QString initial, ColumnNameDialog::Validator validate) {
    widgets::NameDialog::Spec spec;
    spec.texts = {.dialogKey = QStringLiteral("setup-column-dialog"),
                  .title = rename ? QStringLiteral("Rename column") : QStringLiteral("New column"),
                  .label = QStringLiteral("Column name"),
                  .confirm = rename ? QStringLiteral("Save") : QStringLiteral("Add"),
                  .fieldKey = QStringLiteral("setup-column-name"),
                  .cancelKey = QStringLiteral("setup-column-cancel"),
                  .confirmKey = QStringLiteral("setup-column-save"),
                  .errorKey = QStringLiteral("setup-column-error")};
    spec.look = widgets::NameDialogLook::setup;
    spec.initial = std::move(initial);
    spec.rule = std::move(validate);
    return spec;
}

}  // namespace

ColumnNameDialog::ColumnNameDialog(bool rename, QString initial, Validator validate, QWidget* parent)
    : widgets::NameDialog(columnNameSpec(rename, std::move(initial), std::move(validate)), parent) {}

// Gives the complaint to show, or none when the name will do. `renaming` is the position in
// `columns` of the column being renamed, which may keep its name or change its case: with Front
// and Back, " front " passes when renaming 0, but as a new column it is refused and the message
// names Front. Spaces are cut for the test only; the caller's text stays as typed.
std::optional<QString> validateColumnName(const QString& name, const QList<EditSet>& columns,
                                          std::optional<int> renaming) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return QStringLiteral("Enter a column name");
    for (int i = 0; i < columns.size(); ++i) {
        if (renaming && *renaming == i) continue;
        if (columns[i].name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A column named \"") + columns[i].name + QStringLiteral("\" already exists");
    }
    return std::nullopt;
}

// Three outcomes: true, false for Cancel, and none when the dialog gave no result or went
// meanwhile. An optional holding false still tests as true, so callers must look at the value, not
// just at whether there is one.
QCoro::Task<std::optional<bool>> askConfirm(QWidget* context, QString title, QString message, QString confirmLabel) {
    const QPointer<ConfirmDialog> dialog = new ConfirmDialog(title, message, confirmLabel, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The context is the dialog's parent and may be destroyed during the wait, taking the dialog
    // with it; the guarded pointer is then null.
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<bool> answer = dialog->answer();
    co_return answer;
}

QCoro::Task<std::optional<int>> askMoveTarget(QWidget* context, QList<EditSet> columns) {
    const QPointer<MoveTargetDialog> dialog = new MoveTargetDialog(std::move(columns), context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // Only the presence of a result counts here; which column was picked comes from chosen().
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<int> chosen = dialog->chosen();
    co_return chosen;
}

QCoro::Task<std::optional<QString>> askColumnName(QWidget* context, bool rename, QString initial,
                                                  ColumnNameDialog::Validator validate) {
    // No coroutine of its own: the dialog is made at once and askName's task is handed on.
    return widgets::askName(new ColumnNameDialog(rename, std::move(initial), std::move(validate), context));
}

}  // namespace corvane::screens::setup
