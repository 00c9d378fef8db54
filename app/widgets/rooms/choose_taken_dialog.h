#pragma once

// "Who did you bring to <room>?": one button per patient this device took from
// the waiting area, and "Nobody".

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::widgets {

struct TakenChoice {
    int number = 0;  // the patient's number: the button's key is "choose-taken-p<n>"
    QString label;
};

class ChooseTakenDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    ChooseTakenDialog(const QString& room, const QList<TakenChoice>& choices, QWidget* parent = nullptr);

    // The index of the chosen patient; none for "Nobody" or a dismissal.
    const std::optional<int>& chosen() const { return _chosen; }

private:
    std::optional<int> _chosen;
};

QCoro::Task<std::optional<int>> chooseTaken(QWidget* context, QString room, QList<TakenChoice> choices);

}  // namespace corvane::widgets
