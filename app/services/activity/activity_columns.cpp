/*
 * Turns a board layout into a lookup from button label to purpose. Loading a layout rebuilds the
 * whole table, and lookups then read it without touching the layout again.
 */
#include "services/activity/activity_columns.h"

#include "models/layout/layout_purposes.h"

namespace corvane::services {

void ActivityColumns::useLayout(const std::optional<models::Layout>& layout, const std::optional<QString>& roomColumn) {
    if (!layout) return;
    const auto purposes = models::LayoutPurposes::of(layout->itemSets(), roomColumn);
    // Filled aside and moved in at the end, so labels of the previous board do not linger.
    QHash<QString, models::ButtonPurpose> table;
    const auto& sets = layout->itemSets();
    for (int s = 0; s < sets.size(); ++s) {
        const auto& items = sets[s].items();
        for (int i = 0; i < items.size(); ++i) {
            const QString value = items[i].value().trimmed();
            // The first button with a label decides its purpose.
            if (value.isEmpty() || table.contains(value)) continue;
            // Purposes are addressed by set and item position, so skipped buttons must still
            // advance the index.
            table.insert(value, purposes.at(s, i));
        }
    }
    _purposes = std::move(table);
}

std::optional<models::ButtonPurpose> ActivityColumns::purposeOf(const QString& value) const {
    const auto it = _purposes.constFind(value);
    if (it == _purposes.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace corvane::services
