/*
 * Asks a yes-or-no question in a dialog built afresh for each call and hands the answer back
 * through a coroutine. The two buttons only accept or reject the dialog; the waiting coroutine
 * turns its result code into a bool.
 */
#include "widgets/admin/confirm_dialog.h"

#include "ui/app_dialog.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::widgets {

// Nothing after the wait touches `context` or the dialog, so the answer can still be returned if
// either is gone by then.
QCoro::Task<bool> askConfirm(QWidget* context, ConfirmText text) {
    const ui::AppTheme theme = ui::AppThemeLookup::of(context);
    QPointer<ui::AppDialog> dialog = new ui::AppDialog(context);
    dialog->setObjectName(text.key);
    dialog->setWindowTitle(text.title);
    dialog->setFixedWidth(text.width);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(12);
    column->addWidget(dialogTitle(text.title, dialog));
    auto* body = dialogLabel(text.text, theme, dialog);
    body->setWordWrap(true);
    column->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* cancel = textButton(text.cancel, dialog);
    cancel->setObjectName(text.key + QStringLiteral("-cancel"));
    setTextButtonColor(cancel, theme.surfaces().textSecondary);
    auto* confirm = textButton(text.confirm, dialog);
    confirm->setObjectName(text.key + QStringLiteral("-confirm"));
    // An explicit colour comes first, then the destructive red, then the theme's accent: with both
    // `confirmColor` and `destructive` set, the red is not used.
    setTextButtonColor(confirm, text.confirmColor  ? *text.confirmColor
                                : text.destructive ? QColor::fromRgba(0xFFCF6B5A)
                                                   : theme.status().accent);
    // Push buttons in a QDialog are auto-default unless told otherwise, which would let Enter
    // press one of them.
    cancel->setAutoDefault(false);
    confirm->setAutoDefault(false);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QAbstractButton::clicked, dialog, &QDialog::accept);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // An empty result, with no code at all, counts as a refusal.
    const bool confirmed = result && *result == QDialog::Accepted;
    co_return confirmed;
}

}  // namespace corvane::widgets
