/*
 * Lets the user pick one existing button to add to a column, and answers that button or nothing.
 * The dialog shows a row for each candidate, or a notice when there are none; a click stores the
 * row's index and accepts. askSharedButton keeps its own list of the candidates and turns the
 * index back into a button, so both lists must keep the same order.
 */
#include "screens/setup/buttons/share_picker.h"

#include "screens/setup/shell/pick_row.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"
#include "widgets/setup/setup_cards.h"
#include "widgets/staff/dialog_parts.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {
constexpr int kPickerWidth = 380;
constexpr int kPickerMaxHeight = 420;
constexpr int kIntroGap = 8;

}  // namespace

// The channels are joined by commas after the purpose label: for channels A and B the text ends in
// "· on A, B".
QString sharePickSubtitle(const services::BucketButton& button) {
    return models::buttonPurposeLabel(button.purpose) + QStringLiteral(" · on ") +
           button.channels.join(QStringLiteral(", "));
}

SharePickerDialog::SharePickerDialog(const QString& columnName, QList<services::BucketButton> candidates,
                                     QWidget* parent)
    : ui::AppDialog(parent), _candidates(std::move(candidates)) {
    setObjectName(QStringLiteral("setup-share-picker"));
    const QString title = QStringLiteral("Add to ") + columnName;
    QVBoxLayout* content = widgets::setupDialogBody(this, title, nullptr, kPickerWidth);

    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QPointer<SharePickerDialog> guard(this);
    if (_candidates.isEmpty()) {
        auto* none = widgets::themedLabel(QStringLiteral("No other channel has a button to share yet."),
                                          ui::TextStyle::body, widgets::TextRole::muted, list);
        none->setObjectName(QStringLiteral("share-pick-none"));
        rows->addWidget(none);
    } else {
        auto* line =
            widgets::themedLabel(QStringLiteral("The button stays the same on both channels: a rename or a new sound "
                                                "on one changes the other."),
                                 ui::TextStyle::meta, widgets::TextRole::muted, list);
        rows->addWidget(line);
        rows->addSpacing(kIntroGap);
        for (int i = 0; i < _candidates.size(); ++i) {
            const services::BucketButton& candidate = _candidates[i];
            auto* row = new PickRow(candidate.item.value(), sharePickSubtitle(candidate), PickRowLook{}, list);
            // The channel id is part of the object name, so buttons with the same words on
            // different channels can be told apart.
            row->setObjectName(QStringLiteral("share-pick-") + candidate.source.channel.channelId() + QLatin1Char('-') +
                               candidate.item.value());
            // The index is captured by value, since `candidate` is a reference that ends with this
            // turn of the loop. It is stored before accept, so it is there when the waiting caller
            // resumes.
            connect(row, &QAbstractButton::clicked, this, [guard, i] {
                if (!guard) return;
                guard->_chosen = i;
                guard->accept();
            });
            rows->addWidget(row);
        }
    }
    // Takes up the spare height, so a short list stays at the top.
    rows->addStretch(1);
    // Only the rows are inside the scroll area; Cancel is added below it and stays in view however
    // long the list is.
    content->addWidget(widgets::dialogScrollArea(list, this, kPickerMaxHeight));
    widgets::addDialogGap(content, widgets::kDialogCancelGap);
    auto* cancel = new widgets::CorvButton(QStringLiteral("Cancel"), ui::neutralStyle, this);
    cancel->setObjectName(QStringLiteral("share-pick-cancel"));
    cancel->setOnPressed([guard] {
        if (guard) guard->reject();
    });
    content->addWidget(cancel);
}

QCoro::Task<std::optional<services::BucketButton>> askSharedButton(QWidget* context, QString columnName,
                                                                   QList<services::BucketButton> candidates) {
    // The candidates are copied, not moved, into the dialog because the list is indexed again
    // after the wait.
    const QPointer<SharePickerDialog> dialog = new SharePickerDialog(columnName, candidates, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<int> chosen = dialog->chosen();
    // No choice, or an index outside the list, answers none: with 3 candidates only 0 to 2 pass.
    if (!chosen || *chosen < 0 || *chosen >= candidates.size()) co_return std::nullopt;
    services::BucketButton picked = candidates.at(*chosen);
    co_return picked;
}

}  // namespace corvane::screens::setup
