#include "widgets/account_chooser.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::widgets {
namespace {

QString roleWord(models::Role role) {
    switch (role) {
        case models::Role::owner: return QStringLiteral("Owner");
        case models::Role::admin: return QStringLiteral("Admin");
        case models::Role::member: return QStringLiteral("Member");
        case models::Role::unknown: break;
    }
    return {};
}

}  // namespace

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
    outer->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(320);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* text = new QLabel(
        QStringLiteral("This login belongs to more than one account. Pick the one this device is for."), content);
    text->setWordWrap(true);
    QFont small = text->font();
    small.setPixelSize(13);
    text->setFont(small);
    column->addWidget(text);
    for (const models::AccountChoice& choice : choices) {
        auto* button = new QPushButton(accountChoiceLabel(choice), content);
        button->setObjectName(QStringLiteral("account-choice-") + choice.uid());
        button->setMinimumHeight(56);
        const QString uid = choice.uid();
        connect(button, &QPushButton::clicked, this, [this, uid] {
            _chosen = uid;
            accept();
        });
        column->addWidget(button);
    }
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), content);
    cancel->setObjectName(QStringLiteral("account-chooser-cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] {
        _chosen.reset();
        reject();
    });
    column->addWidget(cancel);
    column->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll);
}

AccountChooserDialog* accountChooserDialog(QWidget* context, const QList<models::AccountChoice>& choices) {
    return new AccountChooserDialog(choices, context);
}

QCoro::Task<std::optional<QString>> showAccountChooser(QWidget* context, QList<models::AccountChoice> choices) {
    QPointer<AccountChooserDialog> dialog = accountChooserDialog(context, choices);
    // Read the choice when it finishes, before the dialog is deleted.
    std::optional<QString> chosen;
    QObject::connect(dialog, &QDialog::finished, dialog, [&chosen, dialog] {
        if (dialog) chosen = dialog->chosen();
    });
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result) co_return std::nullopt;
    co_return chosen;
}

}  // namespace corvane::widgets
