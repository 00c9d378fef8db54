/*
 * Builds the Cancel and confirm pair of a dialog, either as text buttons or as raised ones. Both
 * forms put Cancel first, mark the two buttons for the focus guard and return the layout with
 * pointers to them; connecting the actions is left to the caller.
 */
#include "widgets/dialog_button_row.h"

#include "ui/focus_guard.h"
#include "ui/theme/app_theme.h"
#include "ui/themed_button.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace corvane::widgets {

namespace {

constexpr int kCorvRowSpacing = 8;

// Both close the dialog: never where its focus starts or falls back to.
void markClosing(QWidget* cancel, QWidget* confirm) {
    ui::FocusGuard::setActing(cancel);
    ui::FocusGuard::setActing(confirm);
}

}  // namespace

TextButtonRow textButtonRow(const QString& confirmLabel, const ui::AppTheme& theme, QWidget* parent) {
    TextButtonRow r;
    // Created without a parent, so the caller must add the row to a layout that takes ownership.
    r.row = new QHBoxLayout;
    r.row->addStretch();
    r.cancel = textButton(QStringLiteral("Cancel"), parent);
    setTextButtonColor(r.cancel, theme.surfaces().textSecondary);
    r.confirm = textButton(confirmLabel, parent);
    setTextButtonColor(r.confirm, theme.status().accent);
    r.row->addWidget(r.cancel);
    r.row->addWidget(r.confirm);
    markClosing(r.cancel, r.confirm);
    return r;
}

CorvButtonRow corvButtonRow(const QString& confirmLabel, CorvStyleFor confirmStyle, QWidget* parent) {
    CorvButtonRow r;
    r.row = new QHBoxLayout;
    r.row->setSpacing(kCorvRowSpacing);
    r.cancel = new CorvButton(QStringLiteral("Cancel"), ui::neutralStyle, parent);
    r.confirm = new CorvButton(confirmLabel, std::move(confirmStyle), parent);
    // Equal stretch factors let both buttons share the row, where the text row pushes its pair to
    // the end.
    r.row->addWidget(r.cancel, 1);
    r.row->addWidget(r.confirm, 1);
    markClosing(r.cancel, r.confirm);
    return r;
}

}  // namespace corvane::widgets
