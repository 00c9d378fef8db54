/*
 * Reads named lists of status buttons from a layout's tagged item sets, writes them back, and
 * picks the buttons that belong to a given name. An item points to its list by a "states=" token
 * in its tag: statusListByRoom collects these links by name, and statusButtonsFor resolves one
 * against the lists, falling back to the room states. The patient list is found apart from these
 * links, by its id or by one of a few names.
 */
#include "models/people/status_list.h"

#include "models/layout/layout_purposes.h"
#include "models/layout/tag_grammar.h"
#include "models/rooms/room_state_layout.h"

#include <QSet>

namespace corvane::models {

namespace {

bool hasPatientListName(const QString& name) {
    const QString n = name.trimmed();
    for (const char* word : {"Patients", "Guests", "Clients"})
        if (n.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A semicolon ends a tag token, so it may not occur inside an id or name. It is removed without a
// space: "a;b" becomes "ab".
QString withoutSemicolons(QString text) {
    text.remove(u';');
    return text.trimmed();
}

// Two passes, so a list with the id "patients" wins over an earlier one that merely has a patient
// name. Lists without states are passed over. The pointer leads into the given lists and is valid
// only while they live unchanged.
const StatusList* findPatientList(const QList<StatusList>& lists) {
    for (const auto& l : lists)
        if (l.id() == QStringLiteral("patients") && !l.states().isEmpty()) return &l;
    for (const auto& l : lists)
        if (hasPatientListName(l.name()) && !l.states().isEmpty()) return &l;
    return nullptr;
}

}  // namespace

StatusList::StatusList(QString id, QString name, QList<RoomStateButton> states)
    : SharedRecord(StatusListData{std::move(id), std::move(name), std::move(states)}) {}

bool operator==(const StatusList& a, const StatusList& b) {
    return a.isSameAs(b) || (a.id() == b.id() && a.name() == b.name() && a.states() == b.states());
}

bool isPatientList(const QString& id, const QString& name) {
    return id == QStringLiteral("patients") || hasPatientListName(name);
}

// Patient lists may hold 8 states, the others 6; the name alone can grant the higher limit.
int maxStatesForList(const QString& id, const QString& name) { return isPatientList(id, name) ? 8 : 6; }

QList<StatusList> statusListsFromLayout(const std::optional<Layout>& layout) {
    QList<StatusList> lists;
    if (!layout) return lists;
    QSet<QString> seen;
    for (const auto& set : layout->itemSets()) {
        if (!set.tag().toLower().contains(QStringLiteral("statuslist"))) continue;
        const auto id = tagValue(set.tag(), QStringLiteral("id"));
        // The first set with an id wins, and later ones with the same id are ignored.
        if (!id || seen.contains(*id)) continue;
        seen.insert(*id);
        // The name comes from the tag, else from the set's own trimmed name, else from the id.
        QString name = tagValue(set.tag(), QStringLiteral("name"))
                           .value_or(set.name().trimmed().isEmpty() ? *id : set.name().trimmed());
        lists.append(StatusList(*id, name, roomStatesFromItems(set.items(), maxStatesForList(*id, name))));
        if (lists.size() >= kMaxStatusLists) break;
    }
    return lists;
}

QList<LayoutItemSet> statusListsToSets(const QList<StatusList>& lists) {
    QList<LayoutItemSet> sets;
    for (const auto& l : lists) {
        // The room entry that allStatusLists puts first has an empty id, so it is not written out
        // as a list.
        if (l.id().isEmpty()) continue;
        const QString name = withoutSemicolons(l.name());
        const QString tag =
            QStringLiteral("statuslist;id=") + withoutSemicolons(l.id()) + QStringLiteral(";name=") + name + u';';
        sets.append(LayoutItemSet(name, l.states().size(), QStringLiteral("white"), QStringLiteral("black"), tag,
                                  roomStatesToItems(l.states())));
    }
    return sets;
}

std::optional<QList<RoomStateButton>> patientButtonsFrom(const QList<StatusList>& lists) {
    if (const StatusList* l = findPatientList(lists)) return l->states();
    return std::nullopt;
}

std::optional<QString> patientListNameFrom(const QList<StatusList>& lists) {
    if (const StatusList* l = findPatientList(lists)) return l->name();
    return std::nullopt;
}

QMap<QString, QString> statusListByRoom(int roomColumn, const Layout& layout, ButtonPurpose purpose,
                                        const QString& fallback) {
    QMap<QString, QString> links;
    const auto purposes = LayoutPurposes::infer(layout.itemSets(), roomColumn);
    for (const auto& p : purposes.itemsOf(purpose)) {
        const QString name = p.it.value().trimmed();
        if (name.isEmpty() || p.it.tag().toLower().contains(QStringLiteral("notaroom"))) continue;
        // The first item with a name decides, even if it carries no link and gets the fallback
        // while a later one has a link.
        if (links.contains(name)) continue;
        const auto link = tagValue(p.it.tag(), QStringLiteral("states"));
        links.insert(name, link && !link->isEmpty() ? *link : fallback);
    }
    return links;
}

QList<RoomStateButton> statusButtonsFor(const QMap<QString, QString>& links, const QList<RoomStateButton>& roomStates,
                                        const QList<StatusList>& lists, const QList<RoomStateButton>& staffStates,
                                        const QString& name) {
    // A name absent from the links gives empty text here and so gets the room states.
    const QString link = links.value(name);
    if (link.isEmpty()) return roomStates;
    for (const auto& l : lists)
        if (l.id() == link && !l.states().isEmpty()) return l.states();
    // A link to a list that is gone or has no states falls back to the room states. Only "people"
    // tries further: a list of that name in any letter case, then the staff states, then the room
    // states.
    if (link != QStringLiteral("people")) return roomStates;
    for (const auto& l : lists)
        if (l.name().trimmed().compare(QStringLiteral("people"), Qt::CaseInsensitive) == 0 && !l.states().isEmpty())
            return l.states();
    return staffStates.isEmpty() ? roomStates : staffStates;
}

QString statusListIdOf(const LayoutItem& item) {
    return tagValue(item.tag(), QStringLiteral("states")).value_or(QString());
}

// Rebuilds the tag without its old link and puts the new one last: "a; states=l1;b" with "l2"
// becomes "a;b;states=l2;". An empty id just removes the link, and a tag left with no pieces
// becomes empty.
QString tagWithStatusListId(const QString& tag, const QString& listId) {
    QStringList pieces;
    for (const QString& raw : tag.split(u';')) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty() || piece.toLower().startsWith(QStringLiteral("states="))) continue;
        pieces << piece;
    }
    const QString id = withoutSemicolons(listId);
    if (!id.isEmpty()) pieces << QStringLiteral("states=") + id;
    if (pieces.isEmpty()) return {};
    return pieces.join(u';') + u';';
}

LayoutItem StatusListItem::withStatusList(const LayoutItem& item, const QString& listId) {
    // An item already linked to this list comes back untouched, so its tag is not rewritten.
    if (statusListIdOf(item) == listId) return item;
    return LayoutItem(item.value(), item.sortOrder(), item.sound(), tagWithStatusListId(item.tag(), listId));
}

QList<StatusList> allStatusLists(const QList<RoomStateButton>& roomStates, const QList<StatusList>& lists) {
    QList<StatusList> all{StatusList(QString(), QStringLiteral("Rooms"), roomStates)};
    all.append(lists);
    return all;
}

QString newStatusListId(const QList<StatusList>& lists) {
    const auto taken = [&](const QString& id) {
        for (const auto& l : lists)
            if (l.id() == id) return true;
        return false;
    };
    // Counting starts at the number of lists and moves up past ids in use: with "l0" and "l2" it
    // starts at 2, finds "l2" taken and returns "l3".
    qsizetype n = lists.size();
    while (taken(u'l' + QString::number(n))) ++n;
    return u'l' + QString::number(n);
}

}  // namespace corvane::models
