/*
 * Turns the activity counts into a panel title, a number of highlighted bars and a layout choice.
 * The title and the highlight both rest on the share of the first two rooms and on the same 0.3
 * threshold. Rooms are taken in the order given; nothing sorts them here.
 */
#include "screens/activity/activity_rules.h"

#include <algorithm>

namespace corvane::screens {
namespace {

// Empty with fewer than two rooms. The division is unchecked, so callers must pass a non-zero
// denominator.
std::optional<double> topTwoShare(const services::ActivityData& data, qint64 denominator) {
    if (data.rooms.size() < 2) return std::nullopt;
    return double(data.rooms[0].n + data.rooms[1].n) / double(denominator);
}

}  // namespace

QString roomsTitle(const services::ActivityData& data) {
    if (data.rooms.isEmpty() || data.pages == 0) return QStringLiteral("Busiest rooms");
    const std::optional<double> share = topTwoShare(data, data.pages);
    if (share && *share >= 0.3) {
        // For 100 pages, rooms of 20 and 14 give 0.34, "over a third"; 17 and 14 give 0.31,
        // "almost a third".
        const QString phrase = *share >= 0.5         ? QStringLiteral("half")
                               : *share >= 1.0 / 3.0 ? QStringLiteral("over a third")
                                                     : QStringLiteral("almost a third");
        return data.rooms[0].label + QStringLiteral(" and ") + data.rooms[1].label + QStringLiteral(" get ") + phrase +
               QStringLiteral(" of pages");
    }
    return data.rooms[0].label + QStringLiteral(" is paged most");
}

int roomsHighlight(const services::ActivityData& data) {
    if (data.rooms.isEmpty()) return 0;
    const std::optional<double> share = topTwoShare(data, std::max<qint64>(data.pages, 1));
    return share && *share >= 0.3 ? 2 : 1;
}

bool panelsSideBySide(int width) { return width >= 640; }

}  // namespace corvane::screens
