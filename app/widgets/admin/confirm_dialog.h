#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace corvane::widgets {

struct ConfirmText {
    QString title;
    QString text;
    QString cancel = QStringLiteral("Cancel");
    QString confirm;
    // The confirm button in the destructive red.
    bool destructive = false;
    // Or in this colour; wins over `destructive`.
    std::optional<QColor> confirmColor;
    int width = 420;
    // The dialog's object name; its buttons are "<key>-cancel" and "<key>-confirm".
    QString key = QStringLiteral("confirm-dialog");
};

// True only when the confirm button was pressed; dismissing or cancelling answers false.
QCoro::Task<bool> askConfirm(QWidget* context, ConfirmText text);

}  // namespace corvane::widgets
