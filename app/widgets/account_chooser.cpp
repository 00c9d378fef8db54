/*
 * Builds the dialog that asks which account a device is for, and wraps it in a coroutine that
 * yields the answer. The constructor puts a title above a scroll area holding the explanation, a
 * button per choice and Cancel. A choice's handler writes _chosen before it closes the dialog, and
 * showAccountChooser reads it once showDialog has resumed. Cancel, a missing result and a
 * destroyed dialog come out alike, as an empty optional.
 */
#include "widgets/account_chooser.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/theme/text_styles.h"
#include "ui/themed_button.h"
#include "widgets/corv_button.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <QVBoxLayout>
#include <algorithm>

namespace corvane::widgets {
namespace {

// Has no default case, so the compiler can warn when a role is added. The empty string for an
// unknown role tells accountChoiceLabel to leave out the brackets.
QString roleWord(models::Role role) {
    switch (role) {
        case models::Role::owner: return QStringLiteral("Owner");
        case models::Role::admin: return QStringLiteral("Admin");
        case models::Role::member: return QStringLiteral("Member");
        case models::Role::unknown: break;
    }
    return {};
}

constexpr int kContentWidth = 320;
// Room beside and below the buttons for their shadows, which the scroll area would cut.
constexpr int kShadowRoom = 16;

}  // namespace

// Without a name, uid "u7" as admin reads "u7 (Admin)", and with an unknown role just "u7". Both
// values go into one arg() call, so a "%2" inside a name is not replaced in turn.
QString accountChoiceLabel(const models::AccountChoice& choice) {
    const QString name = choice.name() ? *choice.name() : choice.uid();
    const QString word = roleWord(choice.role());
    return word.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, word);
}

AccountChooserDialog::AccountChooserDialog(const QList<models::AccountChoice>& choices, QWidget* parent)
    : ui::AppDialog(parent, false) {
    setObjectName(QStringLiteral("account-chooser"));
    setWindowTitle(QStringLiteral("Choose an account"));
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Choose an account"), this);
    title->setObjectName(QStringLiteral("account-chooser-title"));
    ui::setTextStyle(title, ui::TextStyle::title);
    title->setContentsMargins(kShadowRoom, 0, kShadowRoom, 0);
    outer->addWidget(title);
    const ui::AppTheme theme = ui::AppThemeLookup::of(parent);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // 320 for the buttons plus 16 of shadow room on either side makes 352; the column's margins
    // take the same 16 back.
    content->setFixedWidth(kContentWidth + 2 * kShadowRoom);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kShadowRoom, 0, kShadowRoom, kShadowRoom);
    column->setSpacing(8);
    auto* text = new QLabel(
        QStringLiteral("This login belongs to more than one account. Pick the one this device is for."), content);
    text->setWordWrap(true);
    ui::setTextStyle(text, ui::TextStyle::meta);
    QPalette secondary = text->palette();
    secondary.setColor(QPalette::WindowText, theme.surfaces().textSecondary);
    text->setPalette(secondary);
    column->addWidget(text);
    for (const models::AccountChoice& choice : choices) {
        auto* button = new CorvButton(accountChoiceLabel(choice), ui::accentStyle, content);
        button->setObjectName(QStringLiteral("account-choice-") + choice.uid());
        // The handler runs long after the loop, so it captures its own copy of the uid rather than
        // the reference to the list's element.
        const QString uid = choice.uid();
        button->setOnPressed([this, uid] {
            _chosen = uid;
            accept();
        });
        column->addWidget(button);
    }
    auto* cancel = new CorvButton(QStringLiteral("Cancel"), ui::neutralStyle, content);
    cancel->setObjectName(QStringLiteral("account-chooser-cancel"));
    cancel->setOnPressed([this] {
        _chosen.reset();
        reject();
    });
    column->addWidget(cancel);
    column->addStretch();
    scroll->setWidget(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tall enough for a few accounts; longer lists scroll.
    scroll->setFixedWidth(content->width() + scroll->verticalScrollBar()->sizeHint().width());
    // The explanation wraps, so the column's height depends on its width and is asked for at the
    // content's fixed width.
    const int contentHeight =
        column->hasHeightForWidth() ? column->totalHeightForWidth(content->width()) : content->sizeHint().height();
    // Content 300 high gets a minimum of 300 and shows whole; content 900 high gets 420 and can
    // scroll.
    scroll->setMinimumHeight(std::min(contentHeight, 420));
    outer->addWidget(scroll);
}

AccountChooserDialog* accountChooserDialog(QWidget* context, const QList<models::AccountChoice>& choices) {
    return new AccountChooserDialog(choices, context);
}

QCoro::Task<std::optional<QString>> showAccountChooser(QWidget* context, QList<models::AccountChoice> choices) {
    // A QPointer turns null if the dialog is destroyed during the wait, which the check after the
    // await relies on.
    const QPointer<AccountChooserDialog> dialog = accountChooserDialog(context, choices);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // showDialog only schedules the deletion, so the dialog is still there to ask.
    if (!result || !dialog) co_return std::nullopt;
    co_return dialog->chosen();
}

}  // namespace corvane::widgets
