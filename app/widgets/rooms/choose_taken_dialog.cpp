/*
 * Asks which of several choices applies and hands back its position in the list. The constructor
 * builds one button per choice plus "Nobody"; a tap first settles `_chosen` and then closes the
 * dialog, so the answer is in place when `chooseTaken` resumes and reads it.
 */
#include "widgets/rooms/choose_taken_dialog.h"

#include "ui/theme/app_theme_scope.h"
#include "ui/themed_button.h"
#include "widgets/staff/dialog_parts.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane::widgets {

ChooseTakenDialog::ChooseTakenDialog(const QString& room, const QList<TakenChoice>& choices, QWidget* parent)
    : ui::AppDialog(parent) {
    setObjectName(QStringLiteral("choose-taken-dialog"));
    const QString title = QStringLiteral("Who did you bring to %1?").arg(room);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(12);
    auto* heading = dialogTitle(title, this);
    heading->setWordWrap(true);
    heading->setFixedWidth(320);
    column->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    // The lambda keeps the position, not the patient's number: with numbers 4 and 7, the second
    // button is named "choose-taken-p7" but answers 1.
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new ui::ThemedButton(choices.at(i).label, &ui::neutralStyle, 16, 11, list);
        button->setObjectName(QStringLiteral("choose-taken-p%1").arg(choices.at(i).number));
        button->setFixedSize(320, 48);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            _chosen = i;
            accept();
        });
        buttons->addWidget(button);
    }
    auto* nobody = new ui::ThemedButton(QStringLiteral("Nobody"), &ui::neutralStyle, 16, 11, list);
    nobody->setObjectName(QStringLiteral("choose-taken-nobody"));
    nobody->setFixedSize(320, 48);
    connect(nobody, &QAbstractButton::clicked, this, [this] {
        _chosen.reset();
        reject();
    });
    buttons->addWidget(nobody);
    scroll->setWidget(list);
    scroll->setFixedWidth(320);
    // Each button counts 48 plus 8 of spacing: two choices and "Nobody" ask for 3 * 56 = 168. Six
    // choices would need 392 and are capped at 360; what does not fit scrolls.
    scroll->setMinimumHeight(std::min(int(choices.size() + 1) * 56, 360));
    column->addWidget(scroll);
}

// The arguments are taken by value because the coroutine outlives the call that started it. The
// QPointer turns null if the dialog is destroyed during the wait.
QCoro::Task<std::optional<int>> chooseTaken(QWidget* context, QString room, QList<TakenChoice> choices) {
    const QPointer<ChooseTakenDialog> dialog = new ChooseTakenDialog(room, choices, context);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    if (!result || !dialog) co_return std::nullopt;
    const std::optional<int> chosen = dialog->chosen();
    co_return chosen;
}

}  // namespace corvane::widgets
