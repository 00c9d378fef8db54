#pragma once

// The columns of the arrange buttons screen: the board's buttons regrouped
// into titled columns for this device. Buttons are held by identity, never by
// label, so two buttons with equal labels stay apart.

#include "models/board/button_arrangement.h"
#include "models/board/button_purpose.h"
#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"
#include "models/layout/layout_purposes.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::screens {

struct ArrangeButton {
    models::LayoutItem item;
    models::ButtonPurpose purpose = models::ButtonPurpose::what;

    QString key() const { return models::arrangementKey(item, purpose); }
};
using ArrangeButtonRef = std::shared_ptr<const ArrangeButton>;

struct ArrangeColumn {
    QString title;  // may be empty
    QList<ArrangeButtonRef> buttons;
};

class ArrangeColumns {
public:
    // The board laid out by the arrangement (or as it is without one), padded
    // with empty columns titled "Column N" up to `minColumns`.
    static ArrangeColumns fromBoard(const QList<models::LayoutItemSet>& itemSets,
                                    const models::LayoutPurposes& purposes,
                                    const std::optional<models::ButtonArrangement>& arrangement, int minColumns);

    const QList<ArrangeColumn>& columns() const { return _cols; }
    int size() const { return int(_cols.size()); }
    // The column holding the button; -1 when none does.
    int columnOf(const ArrangeButtonRef& button) const;
    int indexIn(int column, const ArrangeButtonRef& button) const;

    // One column per column with buttons, in order: its title and its buttons' keys.
    models::ButtonArrangement arrangement() const;

    // Takes the button out of its column and puts it into the target at the
    // index (the end when none); an index past the button's old place in the
    // same column counts without it.
    void move(const ArrangeButtonRef& button, int column, std::optional<int> index);
    // Puts a new button into the column at the index, limited to its length.
    void insert(int column, std::optional<int> index, ArrangeButtonRef button);
    // Takes the button out; false when no column holds it.
    bool remove(const ArrangeButtonRef& button);
    // Appends an empty "Column N" (N the new count).
    void addColumn();
    // Only an empty column, and never the last one.
    bool removeColumn(int column);
    void rename(int column, const QString& title);

private:
    QList<ArrangeColumn> _cols;
};

// The width of each column for the width the column area has: an extra place
// for "Add column", at most 6 places, each 150 to 320 wide.
double arrangeColumnWidth(double available, int columns);

}  // namespace corvane::screens
