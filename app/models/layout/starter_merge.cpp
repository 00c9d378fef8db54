/*
 * Merges a starter's who, what and where labels into a board and recognises a board that still has
 * the default labels. `mergeStarter` first finds the three target sets, then works through them
 * one by one on its own copy of the list, so a refusal at any column discards the earlier ones
 * too. The result counts the added labels and, for a replace, lists the removed ones.
 */
#include "models/layout/starter_merge.h"

#include <QSet>

#include <algorithm>

namespace corvane::models {

namespace {

// Column limits: who and what hold 6 buttons, where 12 (where has none when adding).
constexpr qsizetype kColumnLimits[3] = {StarterSet::kMaxWho, StarterSet::kMaxWhat, StarterSet::kMaxWhere};
// Links a who button to the people states.
const QString kWhoTag = QStringLiteral("states=people;");

// Only column 0, who, gets the people-states tag; what and where buttons get an empty string in
// its place.
LayoutItem newButton(const QString& label, qint64 sortOrder, int column) {
    return LayoutItem(label, sortOrder, QStringLiteral("none"), column == 0 ? kWhoTag : QString());
}

StarterMerge refused(StarterMergeRefusal why) { return StarterMerge{{}, 0, {}, why}; }

// Sorting makes the comparison blind to button order, while repeats stay in, so the number of
// buttons still counts.
QStringList sortedTrimmedLabels(const LayoutItemSet& set) {
    QStringList out;
    for (const LayoutItem& item : set.items()) out.append(item.value().trimmed());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Columns stand in the who, what, where order the merge uses. `isUntouchedDefaultBoard` compares
// with these texts, so a board made with other labels is no longer recognised after a change here.
const std::array<QStringList, 3>& defaultBoardColumns() {
    static const std::array<QStringList, 3> columns = {
        QStringList{"Dr", "Nurse", "Staff"},
        QStringList{"Needed", "Patient Ready", "Call On", "Patient Check"},
        QStringList{"Lobby", "Exam 1", "Exam 2", "Prep 1", "Line 1", "Line 2"},
    };
    return columns;
}

std::optional<std::array<qsizetype, 3>> starterTargetIndices(const Layout& board) {
    const QList<LayoutItemSet>& sets = board.itemSets();
    // Three sets are taken by position, whatever their names.
    if (sets.size() == 3) return std::array<qsizetype, 3>{0, 1, 2};
    std::array<qsizetype, 3> found{};
    const char* names[3] = {"who", "what", "where"};
    // Each name must occur exactly once, and other sets are ignored: "Notes", "Where", "who",
    // "What" gives 2, 3, 1.
    for (int c = 0; c < 3; ++c) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < sets.size(); ++i) {
            if (sets[i].name().trimmed().toLower() != QLatin1String(names[c])) continue;
            if (index >= 0) return std::nullopt;  // named twice
            index = i;
        }
        if (index < 0) return std::nullopt;
        found[static_cast<size_t>(c)] = index;
    }
    return found;
}

StarterMerge mergeStarter(StarterMode mode, const StarterSet& starter, const Layout& board) {
    const auto targets = starterTargetIndices(board);
    if (!targets) return refused(StarterMergeRefusal::wrongShape);

    QList<LayoutItemSet> sets = board.itemSets();
    int added = 0;
    QStringList removed;
    for (int c = 0; c < 3; ++c) {
        const qsizetype index = (*targets)[static_cast<size_t>(c)];
        const QList<LayoutItem>& current = sets[index].items();
        const QStringList& labels = starter.columns()[static_cast<size_t>(c)];
        QList<LayoutItem> items;
        if (mode == StarterMode::replace) {
            // The starter's labels become the whole column, so their number alone decides, for
            // where as well.
            if (labels.size() > kColumnLimits[c]) return refused(StarterMergeRefusal::tooFull);
            for (const LayoutItem& item : current) {
                if (!labels.contains(item.value())) removed.append(item.value());
            }
            // A kept label keeps its button (id, purpose, sound, status-list link),
            // only renumbered; a new label gets a new button.
            QList<bool> reused(current.size(), false);
            // Each current button is taken at most once, so a label repeated in the starter can't
            // put the same button in the column twice. Sort orders are dealt afresh from 0 in the
            // starter's order.
            for (const QString& label : labels) {
                const qint64 sortOrder = items.size();
                qsizetype match = -1;
                for (qsizetype i = 0; i < current.size(); ++i) {
                    if (!reused[i] && current[i].value() == label) {
                        match = i;
                        break;
                    }
                }
                if (match >= 0) {
                    reused[match] = true;
                    items.append(current[match].copyWith(std::nullopt, sortOrder));
                } else {
                    items.append(newButton(label, sortOrder, c));
                    if (!std::any_of(current.begin(), current.end(),
                                     [&label](const LayoutItem& it) { return it.value() == label; })) {
                        ++added;
                    }
                }
            }
        } else {
            items = current;
            QSet<QString> present;
            qint64 next = 0;
            for (const LayoutItem& item : current) {
                present.insert(item.value());
                // New buttons go after the highest sort order and gaps stay open: 0, 1 and 5
                // continue at 6.
                next = std::max(next, item.sortOrder() + 1);
            }
            for (const QString& label : labels) {
                if (present.contains(label)) continue;
                // Remembering the label keeps a repeat within the starter from being added twice.
                present.insert(label);
                items.append(newButton(label, next++, c));
                ++added;
            }
            // Buttons already there count too: five who buttons and two new ones make 7, over the
            // limit of 6, and the whole merge is refused.
            if (c < 2 && items.size() > kColumnLimits[c]) return refused(StarterMergeRefusal::tooFull);
        }
        // `current` may refer into the set replaced here, so this has to stay the last step for
        // the column.
        sets[index] = sets[index].withItems(items);
    }
    // A replace that only deletes still goes through, because `removed` is then not empty.
    if (added == 0 && removed.isEmpty()) return refused(StarterMergeRefusal::nothingToAdd);
    return StarterMerge{sets, added, removed, std::nullopt};
}

bool isUntouchedDefaultBoard(const Layout& board) {
    const QList<LayoutItemSet>& sets = board.itemSets();
    if (sets.size() != 3) return false;
    for (int c = 0; c < 3; ++c) {
        // A copy, so that sorting leaves the shared default columns in their order.
        QStringList expected = defaultBoardColumns()[static_cast<size_t>(c)];
        std::sort(expected.begin(), expected.end());
        if (sortedTrimmedLabels(sets[c]) != expected) return false;
    }
    return true;
}

}  // namespace corvane::models
