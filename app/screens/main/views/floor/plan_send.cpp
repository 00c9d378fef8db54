/*
 * Turns plain room, What and Who values into button picks on a board, plus the message text those
 * picks compose. Wanted and board values are both compared trimmed, so a value from boardValuesOf
 * finds a button again in planPicks. When several buttons match, the first in set order, then item
 * order, wins.
 */
#include "screens/main/views/floor/plan_send.h"

namespace corvane::screens {

namespace {

struct Found {
    int set = -1;
    int index = -1;
    QString value;  // as written on the button
};

std::optional<Found> findItem(const models::Board& board, models::ButtonPurpose purpose, const QString& value) {
    const QString wanted = value.trimmed();
    // Without this, a blank wanted value would match the first blank button of that purpose.
    if (wanted.isEmpty()) return std::nullopt;
    const auto& sets = board.itemSets();
    for (int s = 0; s < sets.size(); ++s) {
        const auto& items = sets[s].items();
        for (int i = 0; i < items.size(); ++i)
            if (models::purposeAt(board, s, i) == purpose && items[i].value().trimmed() == wanted)
                return Found{s, i, items[i].value()};
    }
    return std::nullopt;
}

}  // namespace

QStringList boardValuesOf(const models::Board& board, models::ButtonPurpose purpose) {
    QStringList out;
    const auto& sets = board.itemSets();
    for (int s = 0; s < sets.size(); ++s) {
        const auto& items = sets[s].items();
        for (int i = 0; i < items.size(); ++i) {
            if (models::purposeAt(board, s, i) != purpose) continue;
            const QString value = items[i].value().trimmed();
            if (!value.isEmpty() && !out.contains(value)) out << value;
        }
    }
    return out;
}

std::optional<PlanPicks> planPicks(const models::Board& board, const QString& room, const QString& what,
                                   const QString& who) {
    const auto where = findItem(board, models::ButtonPurpose::where, room);
    if (!where) return std::nullopt;
    PlanPicks picks;
    // One list per set, empty ones included, so found->set can index it directly.
    picks.selections.resize(board.itemSets().size());
    // This order decides the append order when buttons share a set: What and Where both in set 1
    // give [What, Where].
    for (const auto& found : {findItem(board, models::ButtonPurpose::who, who),
                              findItem(board, models::ButtonPurpose::what, what), where}) {
        if (found) picks.selections[found->set].append(models::Selected{found->value, found->index});
    }
    // No composed message still yields picks, with empty text.
    picks.composeText = models::composedMessageOf(board, picks.selections).value_or(QString());
    return picks;
}

}  // namespace corvane::screens
