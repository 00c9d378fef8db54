/*
 * Builds the two pieces of a list dialog: a fixed-width column headed by the title, and a
 * height-bounded scroll area for the caller to add to it.
 */
#include "screens/setup/shell/dialog_frame.h"

#include "screens/setup/shell/setup_cards.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/staff/dialog_parts.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens::setup {

QVBoxLayout* dialogColumn(ui::AppDialog* dialog, QWidget* parent, const QString& title, int width) {
    dialog->setWindowTitle(title);
    auto* outer = new QVBoxLayout(dialog);
    auto* body = new QWidget(dialog);
    // The requested width is an upper bound: asking for 480 where dialogBodyWidth gives 400 makes
    // a 400 px body.
    body->setFixedWidth(std::min(width, dialogBodyWidth(parent)));
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(0, 0, 0, 0);
    QLabel* heading = widgets::dialogTitle(title, body);
    heading->setObjectName(QStringLiteral("setup-dialog-title"));
    // Without a parent the theme lookup starts at the dialog itself.
    setTextColor(heading, ui::AppThemeLookup::of(parent ? parent : dialog).surfaces().text);
    content->addWidget(heading);
    outer->addWidget(body);
    return content;
}

QScrollArea* dialogList(QWidget* list, QWidget* parent, int maxHeight, bool fixed) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (fixed)
        scroll->setFixedHeight(maxHeight);
    else
        scroll->setMaximumHeight(maxHeight);
    // setWidget makes the scroll area the list's owner.
    scroll->setWidget(list);
    return scroll;
}

}  // namespace corvane::screens::setup
