/*
 * Lets the user drag columns into a new order and hands that order back only on Apply. The dialog
 * edits its own copy of the columns: a dropped row goes through move, which changes the copy and
 * has _refresh fill the list again from it. Apply stores the working order as the result before
 * accepting, and askColumnOrder awaits the dialog and returns what was stored.
 */
#include "screens/setup/buttons/reorder_columns_dialog.h"

#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/dialog_button_row.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens::setup {

ReorderColumnsDialog::ReorderColumnsDialog(QList<EditSet> columns, QWidget* parent)
    : ui::AppDialog(parent), _order(std::move(columns)) {
    setObjectName(QStringLiteral("setup-reorder-columns"));
    const QString title = QStringLiteral("Reorder columns");
    QVBoxLayout* content = widgets::setupDialogBody(this, title, nullptr, widgets::kDialogWidth);
    _list = new EditableSection({}, this);
    content->addWidget(_list);
    const widgets::CorvButtonRow buttons = widgets::corvButtonRow(
        QStringLiteral("Apply"), [](const ui::AppButtons& b) -> const ui::CorvButtonStyle& { return b.send; }, this);
    widgets::CorvButton* cancel = buttons.cancel;
    cancel->setObjectName(QStringLiteral("setup-reorder-cancel"));
    widgets::CorvButton* apply = buttons.confirm;
    apply->setObjectName(QStringLiteral("setup-reorder-apply"));
    // The button callbacks hold a guarded pointer, so a press that arrives once the dialog is
    // destroyed does nothing.
    QPointer<ReorderColumnsDialog> guard(this);
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    apply->setOnPressed([guard] {
        if (!guard) return;
        guard->_applied = guard->_order;
        guard->accept();
    });
    content->addLayout(buttons.row);
    _refresh();
}

void ReorderColumnsDialog::move(int from, int to) {
    // QList::move needs both indexes in range. `to` is the place after the move: for A, B, C,
    // moving 0 to 2 gives B, C, A.
    if (from < 0 || from >= _order.size() || to < 0 || to >= _order.size() || from == to) return;
    _order.move(from, to);
    _refresh();
}

void ReorderColumnsDialog::_refresh() {
    const auto theme = ui::AppThemeLookup::of(parentWidget() ? parentWidget() : this);
    EditableSectionSpec spec;
    spec.accent = theme.status().accent;
    spec.borderColour = theme.surfaces().panelBorder;
    spec.gradientTop = theme.surfaces().dialog;
    spec.gradientBottom = theme.surfaces().dialog;
    // Rows follow _order one to one, so the indexes onReorder reports fit _order as they are.
    for (const EditSet& column : std::as_const(_order)) spec.items << models::LayoutItem(column.name, 0);
    QPointer<ReorderColumnsDialog> guard(this);
    spec.onReorder = [guard](int from, int to) {
        if (guard) guard->move(from, to);
    };
    spec.footer = [] { return nullptr; };
    _list->setSpec(spec);
    // Only the handles: a column is neither edited, moved nor removed here.
    for (QWidget* control : _list->findChildren<QWidget*>(QStringLiteral("setup-row-remove"))) control->hide();
    for (QWidget* control : _list->findChildren<QWidget*>(QStringLiteral("setup-section-add"))) control->hide();
}

QCoro::Task<std::optional<QList<EditSet>>> askColumnOrder(QWidget* context, QList<EditSet> columns) {
    const QPointer<ReorderColumnsDialog> dialog = new ReorderColumnsDialog(std::move(columns), context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The dialog may be destroyed during the wait, hence the second test. A Cancel that yields a
    // result code still answers none, because only Apply fills applied().
    if (!result || !dialog) co_return std::nullopt;
    std::optional<QList<EditSet>> applied = dialog->applied();
    co_return applied;
}

}  // namespace corvane::screens::setup
