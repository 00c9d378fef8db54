#pragma once

// "Reorder columns": the columns by name, each with a drag handle; "Apply"
// answers the new order, "Cancel" nothing.

#include "screens/setup/shell/edit_set.h"
#include "ui/app_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace corvane::screens::setup {

class EditableSection;

class ReorderColumnsDialog final : public ui::AppDialog {
    Q_OBJECT

public:
    ReorderColumnsDialog(QList<EditSet> columns, QWidget* parent = nullptr);
    const QList<EditSet>& order() const { return _order; }
    // A row dropped at its final index.
    void move(int from, int to);
    std::optional<QList<EditSet>> applied() const { return _applied; }

private:
    void _refresh();

    QList<EditSet> _order;
    std::optional<QList<EditSet>> _applied;
    EditableSection* _list = nullptr;
};

QCoro::Task<std::optional<QList<EditSet>>> askColumnOrder(QWidget* context, QList<EditSet> columns);

}  // namespace corvane::screens::setup
