/*
 * Reads the kinds and their starters from the industry list and makes tailored copies of a
 * starter. The room functions all rest on the room word, taken from the first numbered where
 * label. `customizeStarter` changes the number of rooms and the who names, while
 * `starterFromDraft` can replace all three columns; in both, a list with nothing usable leaves its
 * column alone.
 */
#include "models/layout/starter_set.h"

#include "models/layout/industry_list.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace corvane::models {

namespace {

// A where label that is a word, blanks and a number: its word.
std::optional<QString> numberedRoomWord(const QString& label) {
    // The word may itself hold blanks or digits, as only the last number is split off: "Treatment
    // Room 12" gives "Treatment Room". "Exam1" and a bare "12" don't match.
    static const QRegularExpression numbered(QStringLiteral(R"(^(.*?\S)\s+(\d+)$)"));
    const auto match = numbered.match(label.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1);
}

// Trimmed, blanks dropped, repeats in any letter case dropped (the first stays), at most `limit`.
QStringList cleanLabels(const QStringList& labels, qsizetype limit) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& raw : labels) {
        const QString label = raw.trimmed();
        // Compared in lower case but kept as typed: " Ann", "ann", "", "Bob" gives "Ann", "Bob".
        if (label.isEmpty() || seen.contains(label.toLower())) continue;
        seen.insert(label.toLower());
        out.append(label);
        // Only kept labels count toward the limit; blanks and repeats use up no place.
        if (out.size() == limit) break;
    }
    return out;
}

}  // namespace

QList<StarterKind> allStarterKinds() {
    QList<StarterKind> out;
    for (const Industry& industry : industries()) out.append(industry.kind);
    return out;
}

SoundPack StarterKindInfo::family(StarterKind kind) { return industryOf(kind).family; }

QString StarterKindInfo::label(StarterKind kind) { return industryOf(kind).label; }

QString StarterKindInfo::name(StarterKind kind) { return industryOf(kind).name; }

std::optional<StarterKind> starterKindNamed(const QString& name) {
    for (const Industry& industry : industries()) {
        if (industry.name == name) return industry.kind;
    }
    return std::nullopt;
}

QList<StarterKind> starterDisplayOrder(std::optional<SoundPack> family) {
    QList<StarterKind> out;
    if (!family) return allStarterKinds();
    // Two passes instead of a sort keep the industry list's order within each half.
    for (const Industry& industry : industries()) {
        if (industry.family == *family) out.append(industry.kind);
    }
    for (const Industry& industry : industries()) {
        if (industry.family != *family) out.append(industry.kind);
    }
    return out;
}

const StarterSet& starterSetFor(StarterKind kind) { return industryOf(kind).starter; }

std::optional<QString> starterRoomWord(const StarterSet& set) {
    for (const QString& label : set.where()) {
        if (auto word = numberedRoomWord(label)) return word;
    }
    return std::nullopt;
}

int starterMaxRooms(const StarterSet& set) {
    const auto word = starterRoomWord(set);
    if (!word) return 0;
    // Labels without a number have no word and so count as others, as do rooms of another word.
    // Lobby, Treatment 1, Treatment 2, Suite 1 has two others, which leaves 12 - 2 = 10 rooms.
    const auto others = std::count_if(set.where().begin(), set.where().end(),
                                      [&word](const QString& l) { return numberedRoomWord(l) != word; });
    return static_cast<int>(StarterSet::kMaxWhere - others);
}

int starterRoomCount(const StarterSet& set) {
    const auto word = starterRoomWord(set);
    if (!word) return 0;
    return static_cast<int>(std::count_if(set.where().begin(), set.where().end(),
                                          [&word](const QString& l) { return numberedRoomWord(l) == word; }));
}

StarterSet customizeStarter(const StarterSet& set, std::optional<int> roomCount, const QStringList& names) {
    StarterSetData data = set.data();
    const auto word = starterRoomWord(set);
    if (word && roomCount) {
        // `std::clamp` needs its upper bound to be no less than the lower, hence the inner `max`.
        // With a maximum of 10, asking for 20 gives 10 and asking for 0 gives 1.
        const int count = std::clamp(*roomCount, 1, std::max(1, starterMaxRooms(set)));
        QStringList where;
        bool inserted = false;
        // The first room of the word is replaced by the whole new run and its later rooms are
        // dropped. Lobby, Treatment 1, Treatment 2, Suite 1 with a count of 3 becomes Lobby,
        // Treatment 1, Treatment 2, Treatment 3, Suite 1.
        for (const QString& label : set.where()) {
            if (numberedRoomWord(label) != word) {
                where.append(label);
            } else if (!inserted) {
                for (int n = 1; n <= count; ++n) where.append(*word + u' ' + QString::number(n));
                inserted = true;
            }
        }
        data.columns[2] = where;
    }
    const QStringList who = cleanLabels(names, StarterSet::kMaxWho);
    if (!who.isEmpty()) data.columns[0] = who;
    // When nothing changed, the given starter is handed back instead of a new record.
    if (data == set.data()) return set;
    return StarterSet(std::move(data));
}

StarterSet starterFromDraft(const StarterSet& set, const QStringList& what, const QStringList& where,
                            const QStringList& who) {
    StarterSetData data = set.data();
    // The parameters come as what, where, who; here they are put in the who, what, where order of
    // `columns`.
    const QStringList cleaned[3] = {cleanLabels(who, StarterSet::kMaxWho), cleanLabels(what, StarterSet::kMaxWhat),
                                    cleanLabels(where, StarterSet::kMaxWhere)};
    for (int i = 0; i < 3; ++i) {
        if (!cleaned[i].isEmpty()) data.columns[static_cast<size_t>(i)] = cleaned[i];
    }
    if (data == set.data()) return set;
    return StarterSet(std::move(data));
}

}  // namespace corvane::models
