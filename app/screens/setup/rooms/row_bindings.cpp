/*
 * Translates between the rows a user sees and the buttons that make them up. Rows are not stored:
 * they are derived from trimmed button labels, so one row may stand for several buttons, and its
 * list is read from a button's tag. The free functions do the reading and rewriting on plain
 * columns, and EditSetRowBindings applies them to the owner's columns in place, then asks for a
 * save if something changed.
 */
#include "screens/setup/rooms/row_bindings.h"

#include "models/people/status_list.h"

namespace corvane::screens::setup {

namespace {

// Matches anywhere in the tag, so the word may stand among other tokens.
bool isNotARoom(const models::LayoutItem& item) {
    return item.tag().contains(QStringLiteral("notaroom"), Qt::CaseInsensitive);
}

// The same button on another list; label, order and sound kept.
models::LayoutItem onList(const models::LayoutItem& item, const QString& listId) {
    return models::LayoutItem(item.value(), item.sortOrder(), item.sound(),
                              models::tagWithStatusListId(item.tag(), listId));
}

}  // namespace

QStringList columnRows(const EditSet& column) {
    QStringList rows;
    for (const auto& item : column.items) {
        const QString label = item.value().trimmed();
        // Labels compare by case after trimming: " Room 1" and "Room 1" give one row, while "room
        // 1" is a row of its own.
        if (label.isEmpty() || isNotARoom(item) || rows.contains(label)) continue;
        rows << label;
    }
    return rows;
}

// The first matching button decides, even when it names no list; later buttons of the same row are
// not consulted.
QString listIdOfRow(const QList<EditSet>& columns, int column, const QString& row) {
    if (column < 0 || column >= columns.size()) return {};
    for (const auto& item : columns[column].items)
        if (!isNotARoom(item) && item.value().trimmed() == row) return models::statusListIdOf(item);
    return {};
}

int bindRowIn(QList<EditSet>& columns, int column, const QString& row, const QString& listId) {
    if (column < 0 || column >= columns.size()) return 0;
    int changed = 0;
    for (auto& item : columns[column].items) {
        if (isNotARoom(item) || item.value().trimmed() != row || models::statusListIdOf(item) == listId) continue;
        item = onList(item, listId);
        ++changed;
    }
    return changed;
}

int rebindIn(QList<EditSet>& columns, const QSet<QString>& from, const QString& to) {
    int changed = 0;
    for (auto& column : columns) {
        for (auto& item : column.items) {
            const QString id = models::statusListIdOf(item);
            // Checking the target first keeps buttons already there out of the count, even if
            // `from` contains `to`.
            if (id == to || !from.contains(id)) continue;
            item = onList(item, to);
            ++changed;
        }
    }
    return changed;
}

// The columns are asked for on each call and handed out as a copy, so changes to the result do not
// reach the board.
QList<EditSet> EditSetRowBindings::columns() const {
    QList<EditSet>* held = _columns ? _columns() : nullptr;
    return held ? *held : QList<EditSet>();
}

int EditSetRowBindings::bindRow(int column, const QString& row, const QString& listId) {
    QList<EditSet>* held = _columns ? _columns() : nullptr;
    const int changed = held ? bindRowIn(*held, column, row, listId) : 0;
    if (changed > 0 && _schedule) _schedule();
    return changed;
}

int EditSetRowBindings::rebind(const QSet<QString>& from, const QString& to) {
    QList<EditSet>* held = _columns ? _columns() : nullptr;
    const int changed = held ? rebindIn(*held, from, to) : 0;
    if (changed > 0 && _schedule) _schedule();
    return changed;
}

}  // namespace corvane::screens::setup
