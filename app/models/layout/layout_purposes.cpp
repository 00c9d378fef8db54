/*
 * Sorts a board's buttons into who, what and where. `of` settles the room column and hands it to
 * `infer`, which builds one list of purposes per item set, in the same order as its buttons. The
 * queries go through `at`, so a tag and a column default are weighed once, when the record is
 * built.
 */
#include "models/layout/layout_purposes.h"

#include <QSet>

namespace corvane::models {

namespace {

// One title per set in set order, so an index found among the titles is also an index into the
// sets.
QStringList titlesOf(const QList<LayoutItemSet>& sets) {
    QStringList titles;
    titles.reserve(sets.size());
    for (const auto& set : sets) titles.append(set.name());
    return titles;
}

}  // namespace

LayoutPurposes LayoutPurposes::of(const QList<LayoutItemSet>& itemSets, const std::optional<QString>& roomColumnTitle,
                                  bool lastColumnFallback) {
    const QStringList titles = titlesOf(itemSets);
    int room = resolveRoomColumn(titles, roomColumnTitle);
    // The `room >= 0` test must come before `titles[room]`. With the fallback off, a column
    // resolved only by position is given up: if column 2 is titled "Place" and no title is
    // configured, room becomes -1 and its untagged buttons count as what.
    if (!lastColumnFallback && room >= 0 && !isNamedOrConfigured(titles[room], roomColumnTitle)) room = -1;
    return infer(itemSets, room);
}

LayoutPurposes LayoutPurposes::infer(const QList<LayoutItemSet>& itemSets, int roomColumn) {
    LayoutPurposesData d;
    d.itemSets = itemSets;
    d.roomColumn = roomColumn;
    d.whoColumn = whoColumnIndex(titlesOf(itemSets));
    // A column can't be both, and the room column wins.
    if (d.whoColumn == roomColumn) d.whoColumn = -1;
    // `defaultFor` reads only the two column indexes, so this temporary record can answer it while
    // the purposes are still empty.
    LayoutPurposes shell(d);
    d.purposes.reserve(itemSets.size());
    for (int s = 0; s < itemSets.size(); ++s) {
        QList<ButtonPurpose> column;
        column.reserve(itemSets[s].items().size());
        const ButtonPurpose fallback = shell.defaultFor(s);
        // A button's own tag beats its column's default.
        for (const auto& item : itemSets[s].items()) column.append(item.purposeTag().value_or(fallback));
        d.purposes.append(std::move(column));
    }
    return LayoutPurposes(std::move(d));
}

bool LayoutPurposes::isNamedOrConfigured(const QString& title, const std::optional<QString>& configured) {
    const QString t = title.trimmed().toLower();
    if (t == QLatin1String("where")) return true;
    // A blank configured title counts as none, so an untitled column can't match it.
    if (configured && !configured->trimmed().isEmpty()) return t == configured->trimmed().toLower();
    return false;
}

ButtonPurpose LayoutPurposes::defaultFor(int columnIndex) const {
    if (columnIndex == roomColumn()) return ButtonPurpose::where;
    if (columnIndex == whoColumn()) return ButtonPurpose::who;
    return ButtonPurpose::what;
}

ButtonPurpose LayoutPurposes::at(int setIndex, int itemIndex) const {
    // Out-of-range indexes are a caller's mistake; answer the column default rather than crash.
    if (setIndex < 0 || setIndex >= purposes().size()) return defaultFor(setIndex);
    const auto& column = purposes()[setIndex];
    if (itemIndex < 0 || itemIndex >= column.size()) return defaultFor(setIndex);
    return column[itemIndex];
}

// Results run set by set, then in button order; `valuesOf` relies on this to keep the first of
// equal labels.
QList<PurposeItem> LayoutPurposes::itemsOf(ButtonPurpose purpose) const {
    QList<PurposeItem> out;
    for (int s = 0; s < itemSets().size(); ++s) {
        const auto& items = itemSets()[s].items();
        for (int i = 0; i < items.size(); ++i)
            if (at(s, i) == purpose) out.append(PurposeItem{items[i], i, s});
    }
    return out;
}

QStringList LayoutPurposes::valuesOf(ButtonPurpose purpose) const {
    QStringList out;
    QSet<QString> seen;
    for (const auto& entry : itemsOf(purpose)) {
        const QString label = entry.it.value().trimmed();
        // Letter case counts here: "Exam 1" and "exam 1" both stay.
        if (label.isEmpty() || seen.contains(label)) continue;
        seen.insert(label);
        out.append(label);
    }
    return out;
}

int LayoutPurposes::mainColumnOf(ButtonPurpose purpose) const {
    int best = -1;
    int bestCount = 0;
    QList<int> counts;
    for (int s = 0; s < itemSets().size(); ++s) {
        int count = 0;
        for (int i = 0; i < itemSets()[s].items().size(); ++i)
            if (at(s, i) == purpose) ++count;
        counts.append(count);
        // Strictly greater, so the leftmost of equally full columns is kept.
        if (count > bestCount) {
            best = s;
            bestCount = count;
        }
    }
    int designated = -1;
    if (purpose == ButtonPurpose::where)
        designated = roomColumn();
    else if (purpose == ButtonPurpose::who)
        designated = whoColumn();
    // Counts of 2, 3, 3 make column 1 the best, but a room column at 2 ties and is returned for
    // where. With no button of the purpose, the designated column is still the answer, or -1 if
    // there is none.
    if (designated >= 0 && designated < itemSets().size() && (best < 0 || counts[designated] == bestCount))
        return designated;
    return best;
}

}  // namespace corvane::models
