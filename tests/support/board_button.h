#pragma once

// Board buttons with no sound of their own, and columns of them, as the board tests
// build their boards.

#include "models/layout/layout_item.h"
#include "models/layout/layout_item_set.h"

#include <QString>
#include <QStringList>

namespace corvane::testing {

inline models::LayoutItem boardButton(const QString& value, qint64 order = 0, const QString& tag = {}) {
    return models::LayoutItem(value, order, QStringLiteral("none"), tag);
}

// A white-on-black column of buttons with these labels, in order, each with the tag.
inline models::LayoutItemSet boardColumn(const QString& name, const QStringList& labels, const QString& tag = {}) {
    QList<models::LayoutItem> items;
    for (const QString& label : labels) items.append(boardButton(label, items.size(), tag));
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

}  // namespace corvane::testing
