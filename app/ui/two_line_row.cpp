/*
 * Stacks two given labels, title first, and keeps pointers to them for the accessors.
 */
#include "ui/two_line_row.h"

#include <QLabel>

namespace corvane::ui {

TwoLineRow::TwoLineRow(QLabel* title, QLabel* subtitle, int spacing) : _title(title), _subtitle(subtitle) {
    setSpacing(spacing);
    addWidget(title);
    addWidget(subtitle);
}

}  // namespace corvane::ui
