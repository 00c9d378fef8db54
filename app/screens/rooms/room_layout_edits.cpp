#include "screens/rooms/room_layout_edits.h"

#include "models/layout/layout_purposes.h"

#include <algorithm>

namespace corvane::screens {

std::optional<QString> planNameTaken(const models::FloorPlan& plan, const QString& name) {
    const std::optional<models::FloorElement> taken = plan.byName(name);
    if (!taken) return std::nullopt;
    return QStringLiteral("There is already ") +
           (taken->isHall() ? QStringLiteral("a hallway") : QStringLiteral("a room")) + QStringLiteral(" called ") +
           name + QStringLiteral(" on the floor plan.");
}

// Every button's value, trimmed, in every column.
QSet<QString> allButtonValues(const models::Layout& layout) {
    QSet<QString> values;
    for (const models::LayoutItemSet& set : layout.itemSets())
        for (const models::LayoutItem& item : set.items()) values.insert(item.value().trimmed());
    return values;
}

models::Layout layoutWithSets(const models::Layout& layout, const QList<models::LayoutItemSet>& sets) {
    return models::Layout(layout.layoutId(), layout.accountId(), layout.name(), layout.isDefault(),
                          layout.horizontalControlButtons(), sets);
}

// The state id a renamed room's state is announced with: with a timer, the
// whole seconds still to run (at least one, so an overdue timer stays overdue).
QString renamedRoomWireId(const models::RoomStateEntry& entry, const QList<models::RoomStateButton>& buttons,
                          models::Timestamp now) {
    const std::optional<models::Timestamp> deadline = entry.deadlineIn(buttons);
    if (!deadline) return entry.stateId();
    const qint64 micros = now.microsTo(*deadline);
    const qint64 left = std::max<qint64>(1, (micros + 999'999) / 1'000'000);
    return entry.stateId() + QStringLiteral("~t") + QString::number(left);
}

// The columns with every button of `purpose` named `name` passed through `change`
// (columns keep their name, size, colours and tag); none when no such button exists.
std::optional<QList<models::LayoutItemSet>> withButtonsOf(
    const models::Layout& layout, int roomColumn, models::ButtonPurpose purpose, const QString& name,
    const std::function<models::LayoutItem(const models::LayoutItem&)>& change) {
    const models::LayoutPurposes purposes = models::LayoutPurposes::infer(layout.itemSets(), roomColumn);
    QList<models::LayoutItemSet> sets = layout.itemSets();
    bool found = false;
    for (int s = 0; s < sets.size(); ++s) {
        QList<models::LayoutItem> items = sets.at(s).items();
        bool holds = false;
        for (int i = 0; i < items.size(); ++i) {
            if (purposes.at(s, i) != purpose || items.at(i).value().trimmed() != name.trimmed()) continue;
            holds = true;
            items[i] = change(items.at(i));
        }
        if (holds) {
            sets[s] = sets.at(s).withItems(items);
            found = true;
        }
    }
    if (!found) return std::nullopt;
    return sets;
}

}  // namespace corvane::screens
