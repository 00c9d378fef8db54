/*
 * Shows a drafted starter set in a scrolling preview and reports whether the user accepted it.
 * Accepting sets a flag and closes the dialog; the awaiting function then reads the flag. The
 * board is not touched here, so the caller has to carry out the apply.
 */
#include "screens/setup/start/draft_review_dialog.h"

#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/setup/first_run_dialog.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/setup/starter_preview.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens::setup {

DraftReviewDialog::DraftReviewDialog(const models::StarterSet& set, QWidget* parent) : ui::AppDialog(parent) {
    setObjectName(QStringLiteral("setup-draft-dialog"));
    setWindowTitle(QStringLiteral("Here is your office"));
    auto* column = new QVBoxLayout(this);
    QLabel* title = widgets::dialogTitle(QStringLiteral("Here is your office"), this);
    // The theme is looked up from the parent when there is one, the same widget the preview is
    // given below, so title and preview take their colours from one place.
    widgets::setTextColor(title, ui::AppThemeLookup::of(parent ? parent : this).surfaces().text);
    column->addWidget(title);
    QScrollArea* scroll =
        widgets::dialogScrollArea(new widgets::StarterPreview(set, parent ? parent : this), this, 460);
    scroll->setFixedWidth(widgets::dialogBodyWidth(parent, widgets::kFirstRunWidth));
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    QPushButton* cancel = widgets::textButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("setup-draft-cancel"));
    auto* use = new ui::ThemedButton(QStringLiteral("Use this setup"), ui::accentStyle, 15, 12, this);
    use->setObjectName(QStringLiteral("setup-draft-use"));
    use->setLabelWeight(QFont::Bold);
    const QPointer<DraftReviewDialog> self(this);
    connect(cancel, &QPushButton::clicked, this, [self] {
        if (self) self->reject();
    });
    connect(use, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // Set before accept(), since the awaiting function reads it once the dialog has finished.
        // Cancelling leaves it false.
        self->_used = true;
        self->accept();
    });
    actions->addWidget(cancel);
    actions->addStretch(1);
    actions->addWidget(use);
    column->addLayout(actions);
}

// The set is taken by value, so the coroutine holds its own copy for as long as the dialog is
// open.
QCoro::Task<bool> askUseDraft(QWidget* context, models::StarterSet set) {
    const QPointer<DraftReviewDialog> dialog = new DraftReviewDialog(set, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // The pointer test comes before used(), because a dialog destroyed during the wait leaves it
    // null; that counts as not accepted.
    co_return result&& dialog && dialog->used();
}

}  // namespace corvane::screens::setup
