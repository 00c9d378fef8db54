/*
 * Builds boards as lists of sets with a parallel list of purposes, where the button at set s,
 * index i has its purpose at the same s and i. One path flattens the sets into entries and deals
 * each entry into one column bucket, first by the arrangement's keys and then by where its purpose
 * already gathers. The other regroups a finished board into steps that hold a single purpose each.
 * Both return a new board and leave their input as it was.
 */
#include "models/board/board.h"

namespace corvane::models {

namespace {

struct Entry {
    int set = 0;
    LayoutItem button;
    ButtonPurpose purpose = ButtonPurpose::what;
    bool placed = false;
};

LayoutItemSet plainSet(const QString& title, const QList<LayoutItem>& items) {
    return LayoutItemSet(title, items.isEmpty() ? 1 : items.size(), QStringLiteral("white"), QStringLiteral("black"),
                         QString(), items);
}

}  // namespace

Board boardFrom(const QList<LayoutItemSet>& itemSets, const LayoutPurposes& purposes,
                const std::optional<ButtonArrangement>& arrangement) {
    // Past this line there is at least one column, which the fallback for leftover buttons relies
    // on when it picks the last bucket.
    if (!arrangement || arrangement->columns().isEmpty()) return Board(itemSets, purposes.purposes());

    // Entries stand in board order, so when several buttons match a key the earliest unplaced one
    // is taken.
    QList<Entry> entries;
    for (int s = 0; s < itemSets.size(); ++s) {
        const auto& items = itemSets[s].items();
        for (int i = 0; i < items.size(); ++i) entries.append(Entry{s, items[i], purposes.at(s, i)});
    }
    const auto& columns = arrangement->columns();
    QList<QList<int>> buckets(columns.size());

    for (int c = 0; c < columns.size(); ++c) {
        for (const QString& key : columns[c].keys()) {
            const auto [id, labelKey] = splitArrangementKey(key);
            int found = -1;
            if (id) {
                for (int e = 0; e < entries.size() && found < 0; ++e)
                    if (!entries[e].placed && entries[e].button.buttonId() == *id) found = e;
            }
            // With key "b:7|p:who:Anna" and no unplaced button of id 7, an unplaced who button
            // labelled Anna still takes the place.
            if (found < 0 && labelKey) {
                for (int e = 0; e < entries.size() && found < 0; ++e)
                    if (!entries[e].placed && arrangementLabelKey(entries[e].button, entries[e].purpose) == *labelKey)
                        found = e;
            }
            if (found < 0) continue;
            entries[found].placed = true;
            buckets[c].append(found);
        }
    }

    for (int e = 0; e < entries.size(); ++e) {
        if (entries[e].placed) continue;
        int target = -1;
        int bestCount = 0;
        for (int b = 0; b < buckets.size(); ++b) {
            int count = 0;
            for (int placed : buckets[b])
                if (entries[placed].purpose == entries[e].purpose) ++count;
            // A strict comparison sends ties to the leftmost column: counts of 1, 2 and 2 choose
            // column 1. Leftovers already dealt count too, so they draw later ones of their
            // purpose.
            if (count > bestCount) {
                bestCount = count;
                target = b;
            }
        }
        // No column holds this purpose yet, so the button keeps its set's position, capped at the
        // last column: set 4 among 3 columns lands in column 2.
        if (target < 0) target = entries[e].set < buckets.size() ? entries[e].set : int(buckets.size()) - 1;
        entries[e].placed = true;
        buckets[target].append(e);
    }

    QList<LayoutItemSet> sets;
    QList<QList<ButtonPurpose>> setPurposes;
    for (int b = 0; b < buckets.size(); ++b) {
        QList<LayoutItem> items;
        QList<ButtonPurpose> ps;
        for (int e : buckets[b]) {
            items.append(entries[e].button);
            ps.append(entries[e].purpose);
        }
        // A column without buttons still becomes a set, which keeps set positions equal to column
        // positions.
        sets.append(plainSet(columns[b].title(), items));
        setPurposes.append(ps);
    }
    return Board(sets, setPurposes);
}

Board dynamicSteps(const Board& board) {
    QList<LayoutItemSet> sets;
    QList<QList<ButtonPurpose>> purposes;
    const auto& source = board.itemSets();
    auto buttonsOf = [&](int s, ButtonPurpose p) {
        QList<LayoutItem> out;
        const auto& items = source[s].items();
        // The size check through value(s) comes first, so a set without a purpose list yields no
        // buttons and is not indexed.
        for (int i = 0; i < items.size(); ++i)
            if (i < board.purposes().value(s).size() && board.purposes()[s][i] == p) out.append(items[i]);
        return out;
    };
    auto addStep = [&](const QString& title, const QList<LayoutItem>& items, ButtonPurpose p) {
        if (items.isEmpty()) return;
        sets.append(plainSet(title, items));
        purposes.append(QList<ButtonPurpose>(items.size(), p));
    };
    auto gathered = [&](ButtonPurpose p) {
        QList<LayoutItem> items;
        QString title;
        bool titled = false;
        for (int s = 0; s < source.size(); ++s) {
            const auto found = buttonsOf(s, p);
            if (!found.isEmpty() && !titled) {
                // The merged step is titled after the first set that has a button of this purpose.
                title = source[s].name();
                titled = true;
            }
            items += found;
        }
        addStep(title, items, p);
    };

    gathered(ButtonPurpose::who);
    for (int s = 0; s < source.size(); ++s)
        addStep(source[s].name(), buttonsOf(s, ButtonPurpose::what), ButtonPurpose::what);
    for (int s = 0; s < source.size(); ++s)
        addStep(source[s].name(), buttonsOf(s, ButtonPurpose::detail), ButtonPurpose::detail);
    gathered(ButtonPurpose::where);
    return Board(sets, purposes);
}

}  // namespace corvane::models
