/*
 * Keeps the titled columns as lists of shared button pointers and edits them by position, leaving
 * display and storage to the caller. fromBoard fills the columns from a board and arrangement()
 * turns them back into titles and keys. In between, lookups compare pointers, so a button is found
 * only through the same shared object it was inserted with.
 */
#include "screens/arrange/arrange_columns.h"

#include "models/board/board.h"

namespace corvane::screens {

namespace {
QString arrangePaddedTitle(int count) { return QStringLiteral("Column ") + QString::number(count); }
}  // namespace

ArrangeColumns ArrangeColumns::fromBoard(const QList<models::LayoutItemSet>& itemSets,
                                         const models::LayoutPurposes& purposes,
                                         const std::optional<models::ButtonArrangement>& arrangement, int minColumns) {
    const models::Board board = models::boardFrom(itemSets, purposes, arrangement);
    ArrangeColumns out;
    for (int s = 0; s < board.itemSets().size(); ++s) {
        const models::LayoutItemSet& set = board.itemSets()[s];
        ArrangeColumn column{set.name(), {}};
        const QList<models::ButtonPurpose> setPurposes = board.purposes().value(s);
        // A button without a recorded purpose counts as `what`. With 2 sets and `minColumns` 4,
        // the loop below adds "Column 3" and "Column 4".
        for (int i = 0; i < set.items().size(); ++i)
            column.buttons << std::make_shared<const ArrangeButton>(
                ArrangeButton{set.items()[i], setPurposes.value(i, models::ButtonPurpose::what)});
        out._cols << column;
    }
    while (out._cols.size() < minColumns) out.addColumn();
    return out;
}

int ArrangeColumns::columnOf(const ArrangeButtonRef& button) const {
    for (int c = 0; c < _cols.size(); ++c)
        if (_cols[c].buttons.contains(button)) return c;
    return -1;
}

// Gives -1 both for a column out of range and for a button that is not in it.
int ArrangeColumns::indexIn(int column, const ArrangeButtonRef& button) const {
    if (column < 0 || column >= _cols.size()) return -1;
    return int(_cols[column].buttons.indexOf(button));
}

models::ButtonArrangement ArrangeColumns::arrangement() const {
    QList<models::ArrangedColumn> columns;
    for (const ArrangeColumn& column : _cols) {
        if (column.buttons.isEmpty()) continue;  // empty columns are never stored
        QStringList keys;
        for (const ArrangeButtonRef& button : column.buttons) keys << button->key();
        columns << models::ArrangedColumn(column.title, keys);
    }
    return models::ButtonArrangement(columns);
}

void ArrangeColumns::move(const ArrangeButtonRef& given, int column, std::optional<int> index) {
    if (column < 0 || column >= _cols.size()) return;
    // A copy: callers often pass a button held in these very columns, which the removal frees.
    const ArrangeButtonRef button = given;
    // Counted before the removal, so the end of the button's own column is one too far until
    // corrected below.
    int at = index.value_or(int(_cols[column].buttons.size()));
    const int from = columnOf(button);
    if (from >= 0) {
        const int old = indexIn(from, button);
        _cols[from].buttons.removeAt(old);
        // Taking the button out shifts later places down by one. In [A, B, C], moving A to index 2
        // gives 1 and [B, A, C], in front of C; without this it would land behind C.
        if (from == column && old < at) --at;
    }
    _cols[column].buttons.insert(std::clamp(at, 0, int(_cols[column].buttons.size())), button);
}

void ArrangeColumns::insert(int column, std::optional<int> index, ArrangeButtonRef button) {
    if (column < 0 || column >= _cols.size()) return;
    const int length = int(_cols[column].buttons.size());
    _cols[column].buttons.insert(std::clamp(index.value_or(length), 0, length), std::move(button));
}

bool ArrangeColumns::remove(const ArrangeButtonRef& button) {
    const int column = columnOf(button);
    if (column < 0) return false;
    _cols[column].buttons.removeAt(indexIn(column, button));
    return true;
}

void ArrangeColumns::addColumn() { _cols << ArrangeColumn{arrangePaddedTitle(int(_cols.size()) + 1), {}}; }

bool ArrangeColumns::removeColumn(int column) {
    // With fewer than two columns nothing is removed, so a target for drops remains.
    if (column < 0 || column >= _cols.size() || _cols.size() < 2 || !_cols[column].buttons.isEmpty()) return false;
    _cols.removeAt(column);
    return true;
}

void ArrangeColumns::rename(int column, const QString& title) {
    if (column >= 0 && column < _cols.size()) _cols[column].title = title;
}

double arrangeColumnWidth(double available, int columns) {
    // At width 1000, 3 columns give 984 / 4 = 246 each, and 8 columns stop at 6 places, 164 each.
    // At width 700 with 5 columns, 114 is raised to 150, so the row outgrows the area and has to
    // scroll.
    const int divisor = std::clamp(columns + 1, 1, 6);
    return std::clamp((available - 16) / divisor, 150.0, 320.0);
}

}  // namespace corvane::screens
