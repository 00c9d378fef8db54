#pragma once

// The small dialogs of the setup screen: the confirmation of destructive or
// account-wide changes, the column picker of a button's move, and the column
// name. Each opens with open() above the screen and answers once; a tap
// outside (Escape, the window's close) answers nothing, which callers treat
// like "Cancel".

#include "screens/setup/shell/edit_set.h"
#include "ui/app_dialog.h"
#include "widgets/name_dialog.h"
#include "widgets/setup/setup_dialog_body.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace corvane::ui {
struct AppButtons;
struct CorvButtonStyle;
}  // namespace corvane::ui

namespace corvane::screens::setup {

// The filled button that confirms a setup dialog.
const ui::CorvButtonStyle& sendButtonStyle(const ui::AppButtons& buttons);

class ConfirmDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent = nullptr);
    // True on the confirm button, false on "Cancel"; none when closed outside.
    std::optional<bool> answer() const { return _answer; }

private:
    std::optional<bool> _answer;
};

// "1 button", "7 buttons", "0 buttons".
QString buttonCountText(qsizetype count);

class MoveTargetDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    MoveTargetDialog(QList<EditSet> columns, QWidget* parent = nullptr);
    // The index into `columns` of the chosen one; none on "Cancel" or outside.
    std::optional<int> chosen() const { return _chosen; }

private:
    QList<EditSet> _columns;
    std::optional<int> _chosen;
};

// The name of a new or renamed column, in the setup screen's words and look;
// `validate` answers the error text for a trimmed name, or none when it is acceptable.
class ColumnNameDialog final : public widgets::NameDialog {
    Q_OBJECT

public:
    using Validator = widgets::NameDialog::Rule;

    ColumnNameDialog(bool rename, QString initial, Validator validate, QWidget* parent = nullptr);
};

// The column-name rule: "Enter a column name" for an empty trimmed name; the
// other column's name in a refusal when one has that name, case ignored.
std::optional<QString> validateColumnName(const QString& name, const QList<EditSet>& columns,
                                          std::optional<int> renaming);

QCoro::Task<std::optional<bool>> askConfirm(QWidget* context, QString title, QString message, QString confirmLabel);
QCoro::Task<std::optional<int>> askMoveTarget(QWidget* context, QList<EditSet> columns);
QCoro::Task<std::optional<QString>> askColumnName(QWidget* context, bool rename, QString initial,
                                                  ColumnNameDialog::Validator validate);

}  // namespace corvane::screens::setup
