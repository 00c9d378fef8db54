/*
 * Builds the confirmation dialog, waits for it in a coroutine and returns true only when it was
 * accepted.
 */
#include "widgets/room_list/new_day_dialog.h"

#include "ui/app_dialog.h"
#include "ui/theme/text_styles.h"
#include "widgets/staff/dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::widgets::room_list {

namespace {

constexpr int kWidth = 440;
constexpr double kLineHeight = 1.35;

}  // namespace

// The text and colours are taken by value, so the coroutine frame keeps its own copies and does
// not depend on the caller's arguments staying alive.
QCoro::Task<bool> askNewDay(QWidget* context, QString body, ListColors colors) {
    QPointer<ui::AppDialog> dialog = new ui::AppDialog(context);
    dialog->setObjectName(QStringLiteral("new-day-dialog"));
    dialog->setWindowTitle(QStringLiteral("Start a new day?"));
    dialog->setFixedWidth(kWidth);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, colors.dialog);
    palette.setColor(QPalette::WindowText, colors.ink);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(22, 20, 22, 14);
    column->setSpacing(12);
    column->addWidget(dialogTitle(QStringLiteral("Start a new day?"), dialog));
    // Rich text carries the line height.
    auto* text = new QLabel(dialog);
    text->setObjectName(QStringLiteral("new-day-body"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    // Escaping makes a < in the body show as a character instead of starting a tag. The body goes
    // in last, so a %1 inside it is left alone. The line height becomes 135%.
    text->setText(
        QStringLiteral("<p style=\"line-height:%1%\">%2</p>").arg(int(kLineHeight * 100)).arg(body.toHtmlEscaped()));
    // Keeps the words without markup, since text() returns the HTML.
    text->setProperty("plainText", body);
    ui::setTextStyle(text, ui::TextStyle::body);
    QPalette textPalette = text->palette();
    textPalette.setColor(QPalette::WindowText, colors.muted);
    text->setPalette(textPalette);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* notYet = textButton(QStringLiteral("Not yet"), dialog);
    notYet->setObjectName(QStringLiteral("new-day-not-yet"));
    setTextButtonColor(notYet, colors.ink);
    auto* confirm = textButton(QStringLiteral("New day"), dialog);
    confirm->setObjectName(QStringLiteral("new-day-confirm"));
    setTextButtonColor(confirm, colors.warning);
    // With auto-default off, QDialog does not make either button the one that Enter presses.
    notYet->setAutoDefault(false);
    confirm->setAutoDefault(false);
    row->addWidget(notYet);
    row->addWidget(confirm);
    column->addLayout(row);
    QObject::connect(notYet, &QAbstractButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QAbstractButton::clicked, dialog, &QDialog::accept);
    const std::optional<int> result = co_await ui::showDialog(dialog);
    // Closing without a result, or with any other code, counts as no.
    const bool yes = result && *result == QDialog::Accepted;
    co_return yes;
}

}  // namespace corvane::widgets::room_list
