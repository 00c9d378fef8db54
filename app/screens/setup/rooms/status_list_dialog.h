#pragma once

// Creates, renames or deletes a status list: a name under the list rules,
// and for an existing list a delete that needs no second confirmation.

#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace corvane::screens::setup {

struct StatusListDialogResult {
    bool remove = false;
    QString name;
};

class StatusListDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    using Validator = std::function<std::optional<QString>(const QString&)>;

    StatusListDialog(std::optional<QString> initialName, bool canDelete, Validator validate,
                     const QString& roomColumnName, QWidget* parent = nullptr);

    // Trims the text and asks the validator: closes with the name, or shows the error.
    void submit();
    void remove();
    QLineEdit* field() const { return _field; }
    QString errorShown() const;
    const std::optional<StatusListDialogResult>& result() const { return _result; }

private:
    Validator _validate;
    QLineEdit* _field = nullptr;
    QLabel* _error = nullptr;
    std::optional<StatusListDialogResult> _result;
};

QCoro::Task<std::optional<StatusListDialogResult>> askStatusList(QWidget* context, std::optional<QString> initialName,
                                                                 bool canDelete, StatusListDialog::Validator validate,
                                                                 QString roomColumnName);

}  // namespace corvane::screens::setup
