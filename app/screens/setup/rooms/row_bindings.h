#pragma once

// How the Rooms tab reaches the board being edited: it reads the columns to
// offer their rows, and binds a row to a status list by rewriting the
// "states=" token of the row's buttons. The board's own save loop writes the
// change; the Rooms tab never writes a board itself.

#include "screens/setup/shell/edit_set.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane::screens::setup {

class RowBindings {
public:
    virtual ~RowBindings() = default;

    // The board's columns as edited; empty while none is loaded.
    virtual QList<EditSet> columns() const = 0;
    // Puts every button of the column whose trimmed label is the row ("notaroom"
    // buttons aside) on the list (empty: the room states) and schedules the
    // board save when one changed; answers how many changed.
    virtual int bindRow(int column, const QString& row, const QString& listId) = 0;
    // Moves every button of every column bound to one of `from` (and not on
    // `to` already) onto `to`; schedules the board save when one moved.
    virtual int rebind(const QSet<QString>& from, const QString& to) = 0;
};

// The rows of a column: the trimmed, non-empty labels of its buttons not
// tagged "notaroom" (any case), each once, in button order.
QStringList columnRows(const EditSet& column);
// The list id of the row's first such button in the column; empty when none.
QString listIdOfRow(const QList<EditSet>& columns, int column, const QString& row);
// The two rewrites on a list of columns, answering how many buttons changed.
int bindRowIn(QList<EditSet>& columns, int column, const QString& row, const QString& listId);
int rebindIn(QList<EditSet>& columns, const QSet<QString>& from, const QString& to);

// Row bindings over columns held elsewhere: `columns` gives them to change in
// place, `schedule` starts the owner's save.
class EditSetRowBindings final : public RowBindings {
public:
    EditSetRowBindings(std::function<QList<EditSet>*()> columns, std::function<void()> schedule)
        : _columns(std::move(columns)), _schedule(std::move(schedule)) {}

    QList<EditSet> columns() const override;
    int bindRow(int column, const QString& row, const QString& listId) override;
    int rebind(const QSet<QString>& from, const QString& to) override;

private:
    std::function<QList<EditSet>*()> _columns;
    std::function<void()> _schedule;
};

}  // namespace corvane::screens::setup
