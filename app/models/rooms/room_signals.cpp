/*
 * Sorts a board's button names into rooms, shared names and staff, and reads room-state changes
 * out of pages. The board half rests on the purposes that LayoutPurposes infers from the button
 * sets and the room column. The page half looks for a composed item with a status tag: its value
 * is the state's label and its "id" the wire id, while the room is found by matching composed
 * values against known names.
 */
#include "models/rooms/room_signals.h"

#include "models/layout/layout_purposes.h"
#include "models/layout/tag_grammar.h"

#include <QSet>

#include <algorithm>

namespace corvane::models {

RoomNames roomNamesFrom(int roomColumn, const Layout& layout) {
    if (layout.itemSets().isEmpty()) return {};
    const auto purposes = LayoutPurposes::infer(layout.itemSets(), roomColumn);

    QStringList kept;
    for (const auto& p : purposes.itemsOf(ButtonPurpose::where)) {
        if (p.it.tag().toLower().contains(QStringLiteral("notaroom"))) continue;
        if (p.it.value().trimmed().isEmpty()) continue;
        kept << p.it.value();
    }
    // Names on buttons of other purposes, compared untrimmed. If "Lab" is both a Where button and
    // a Who button, it ends up in sharedNames and not in rooms.
    QSet<QString> others;
    const auto& sets = layout.itemSets();
    for (int s = 0; s < sets.size(); ++s) {
        const auto& items = sets[s].items();
        for (int i = 0; i < items.size(); ++i)
            if (purposes.at(s, i) != ButtonPurpose::where && !items[i].value().trimmed().isEmpty())
                others.insert(items[i].value());
    }
    RoomNames names;
    QSet<QString> seen;
    for (const QString& v : kept) {
        if (seen.contains(v)) continue;
        seen.insert(v);
        (others.contains(v) ? names.sharedNames : names.rooms) << v;
    }
    return names;
}

QStringList staffNamesFrom(int roomColumn, const Layout& layout) {
    const auto purposes = LayoutPurposes::infer(layout.itemSets(), roomColumn);
    QSet<QString> whereValues;
    // "notaroom" buttons are not filtered out here, so their names are kept off the staff list
    // too.
    for (const auto& p : purposes.itemsOf(ButtonPurpose::where)) whereValues.insert(p.it.value().trimmed());
    QStringList staff;
    for (const QString& name : purposes.valuesOf(ButtonPurpose::who))
        if (!whereValues.contains(name)) staff << name;
    return staff;
}

// The two tags line up with the name and the label. An alerting state with wire id "turning~t600"
// gives "status;id=turning~t600;alert;", so a timer travels inside the id.
QStringList roomStateComposedTags(bool alerts, const QString& wireId) {
    QString tag = QStringLiteral("status;id=") + wireId + u';';
    if (alerts) tag += QStringLiteral("alert;");
    return {QString(), tag};
}

bool isStatusChangeItem(const notifications::LayoutItem& item) {
    return item.tag().toLower().contains(QStringLiteral("status"));
}

bool isAlertingStatusItem(const notifications::LayoutItem& item) {
    return isStatusChangeItem(item) && hasTagToken(item.tag(), QStringLiteral("alert"));
}

bool isStatusSignal(const NotifySignalBroadcasted& page) {
    return std::any_of(page.composedMessage().cbegin(), page.composedMessage().cend(), isStatusChangeItem);
}

bool isAlertingStatusSignal(const NotifySignalBroadcasted& page) {
    return std::any_of(page.composedMessage().cbegin(), page.composedMessage().cend(), isAlertingStatusItem);
}

std::optional<std::pair<QString, QString>> stateOfStatusSignal(const NotifySignalBroadcasted& page) {
    for (const auto& item : page.composedMessage()) {
        if (!isStatusChangeItem(item)) continue;
        // A status item without a usable id does not end the search; a later one may still supply
        // the state.
        if (auto id = tagValue(item.tag(), QStringLiteral("id")); id && !id->isEmpty())
            return std::make_pair(*id, item.value());
    }
    return std::nullopt;
}

std::optional<QString> roomOfStatusSignal(const NotifySignalBroadcasted& page, const QStringList& names) {
    for (const auto& item : page.composedMessage())
        if (!item.value().trimmed().isEmpty() && names.contains(item.value())) return item.value();
    return std::nullopt;
}

QMap<QString, NotifySignalBroadcasted> lastSignalByRoom(const QList<NotifySignalBroadcasted>& pages,
                                                        const QStringList& rooms) {
    QMap<QString, NotifySignalBroadcasted> last;
    if (rooms.isEmpty()) return last;
    QList<NotifySignalBroadcasted> ordered = pages;
    const auto timeOf = [](const NotifySignalBroadcasted& p) { return p.created().value_or(Timestamp()); };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const auto& a, const auto& b) { return timeOf(a) < timeOf(b); });
    // Pages run from oldest to newest and insert replaces, so the newest page stays. A page naming
    // two rooms is recorded for both, and its tags are not checked here.
    for (const auto& page : ordered)
        for (const auto& item : page.composedMessage())
            if (!item.value().trimmed().isEmpty() && rooms.contains(item.value())) last.insert(item.value(), page);
    return last;
}

}  // namespace corvane::models
