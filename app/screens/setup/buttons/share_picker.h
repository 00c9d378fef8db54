#pragma once

// The picker of "Add from another channel": the buttons other channels hold
// that this column can take, each with its purpose and the channels holding it.

#include "services/boards/shared_buttons.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace corvane::screens::setup {

class SharePickerDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    SharePickerDialog(const QString& columnName, QList<services::BucketButton> candidates, QWidget* parent = nullptr);
    // The index of the picked candidate; none on "Cancel" or outside.
    std::optional<int> chosen() const { return _chosen; }

private:
    QList<services::BucketButton> _candidates;
    std::optional<int> _chosen;
};

// "Who · on Front desk, Hygiene".
QString sharePickSubtitle(const services::BucketButton& button);

QCoro::Task<std::optional<services::BucketButton>> askSharedButton(QWidget* context, QString columnName,
                                                                   QList<services::BucketButton> candidates);

}  // namespace corvane::screens::setup
