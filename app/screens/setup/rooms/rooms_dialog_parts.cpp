/*
 * Gives a dialog its common shell, a window title and a fixed-width body headed by the same title,
 * and returns the body's layout for the caller to add to below the heading.
 */
#include "screens/setup/rooms/rooms_dialog_parts.h"

#include "screens/setup/shell/setup_cards.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/app_dialog.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/staff/dialog_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::screens::setup {

QVBoxLayout* roomsDialogBody(ui::AppDialog* dialog, const QString& title, QLabel** titleLabel) {
    dialog->setWindowTitle(title);
    auto* outer = new QVBoxLayout(dialog);
    auto* body = new QWidget(dialog);
    body->setFixedWidth(dialogBodyWidth(dialog->parentWidget()));
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    QLabel* heading = widgets::dialogTitle(title, body);
    heading->setObjectName(QStringLiteral("setup-dialog-title"));
    heading->setWordWrap(true);
    // The theme is looked up from the parent, or from the dialog itself when it has none.
    setTextColor(heading,
                 ui::AppThemeLookup::of(dialog->parentWidget() ? dialog->parentWidget() : dialog).surfaces().text);
    content->addWidget(heading);
    outer->addWidget(body);
    // Callers that will not change the heading later may pass null.
    if (titleLabel) *titleLabel = heading;
    return content;
}

}  // namespace corvane::screens::setup
