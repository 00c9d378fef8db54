#pragma once

// One editable column of the board: the set as loaded, its current name and
// its current buttons.

#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"

#include <QList>
#include <QString>

namespace corvane::screens::setup {

struct EditSet {
    models::LayoutItemSet source;
    QString name;
    QList<models::LayoutItem> items;

    // The loaded set, its name and a copy of its buttons.
    static EditSet from(const models::LayoutItemSet& set) { return EditSet{set, set.name(), set.items()}; }
    // A newly added column: size 1, white on black, no tag, no buttons.
    static EditSet blank(const QString& name) {
        return EditSet{
            models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), {}), name, {}};
    }
    // The source set with the current name and buttons, renumbered 0, 1, 2…
    models::LayoutItemSet toSet() const {
        QList<models::LayoutItem> renumbered;
        renumbered.reserve(items.size());
        for (int i = 0; i < items.size(); ++i)
            renumbered << models::LayoutItem(items[i].value(), i, items[i].sound(), items[i].tag());
        return source.copyWith(renumbered, name);
    }
};

}  // namespace corvane::screens::setup
