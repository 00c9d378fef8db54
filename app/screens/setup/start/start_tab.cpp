#include "screens/setup/start/start_tab.h"

#include "screens/setup/shell/setup_cards.h"

#include <QVBoxLayout>

namespace corvane::screens::setup {

StartTab::StartTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("setup-start"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(tabScope(QStringLiteral("Start from a ready-made set of buttons, rooms and floor plan for your "
                                              "kind of office. This replaces or adds to the buttons on every screen."),
                               this));
    column->addStretch(1);
}

}  // namespace corvane::screens::setup
