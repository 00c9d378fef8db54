/*
 * Turns a drafted reading of a photo into a floor plan in two steps. First defaultAssignments
 * proposes a name, or none, for each draft room; then planFromPhoto takes the chosen names, scales
 * and snaps the named rooms and the hallways, and compares the result with the board's rooms. The
 * two steps are joined by index: entry i of the name list belongs to draft room i, so hallways
 * need a place in it as well. Room names are compared trimmed and lower-cased throughout.
 */
#include "models/floor/plan_from_photo.h"

#include "models/floor/floor_auto_layout.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace corvane::models {

namespace {

// The middle room of the photo comes out this wide (a default room's width).
constexpr double kTargetMiddleWidth = 288;
// Scale factor bounds (plan units per 100 draft units).
constexpr double kMinScale = 900;
constexpr double kMaxScale = 6000;
// Middle width assumed when the plan gets no rooms.
constexpr double kDefaultMiddleWidth = 15;
constexpr double kGrid = 8;
constexpr double kOrigin = 32;
// Draft coordinates beyond this are not a floor plan; clamping keeps every product finite.
constexpr double kMaxDraftValue = 1e9;

bool isUtilityLabel(const QString& label) {
    // The word boundaries make this match whole words only: "Storage 2" counts as utility,
    // "Restrooms" does not.
    static const QRegularExpression utility(
        QStringLiteral(R"(\b(toilet|restroom|bathroom|wc|storage|stor|closet|janitor|mech|mechanical|electrical|)"
                       R"(supply|utility|stairs?|elevator)\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return utility.match(label).hasMatch();
}

double sane(double v) {
    // This test has to come before the clamp, since std::clamp hands a NaN back unchanged.
    if (!std::isfinite(v)) return 0;
    return std::clamp(v, -kMaxDraftValue, kMaxDraftValue);
}

// Rounds to the nearest multiple of 8, halves away from zero: 100 / 8 = 12.5 becomes 13, giving
// 104.
double onGrid(double v) { return kGrid * std::round(v / kGrid); }

FloorDoorSide doorOf(const std::optional<QString>& text) {
    if (text == QStringLiteral("north")) return FloorDoorSide::north;
    if (text == QStringLiteral("east")) return FloorDoorSide::east;
    if (text == QStringLiteral("west")) return FloorDoorSide::west;
    return FloorDoorSide::south;
}

QString roomKey(const QString& name) { return name.trimmed().toLower(); }

}  // namespace

QString photoRoomsLabel(PhotoRooms way) {
    switch (way) {
        case PhotoRooms::match: return QStringLiteral("Keep my rooms");
        case PhotoRooms::add: return QStringLiteral("Add new rooms");
        case PhotoRooms::replace: return QStringLiteral("Replace my rooms");
    }
    return {};
}

QString uniqueRoomName(const QString& text, const QSet<QString>& taken) {
    QString base = text.trimmed();
    if (base.isEmpty()) base = QStringLiteral("Room");
    if (!taken.contains(base.toLower())) return base;
    // The loop ends because `taken` is finite. With "exam" and "exam 2" taken, "Exam" comes out as
    // "Exam 3".
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + u' ' + QString::number(n);
        if (!taken.contains(candidate.toLower())) return candidate;
    }
}

QList<std::optional<QString>> defaultAssignments(const PlanDraft& draft, const QStringList& boardRooms,
                                                 PhotoRooms way) {
    QMap<QString, QString> board;
    QSet<QString> allBoard;
    for (const QString& room : boardRooms) {
        // Maps the comparison key to the board's own spelling, so a matched room gets the board's
        // capitals and not the draft's.
        board.insert(roomKey(room), room.trimmed());
        allBoard.insert(roomKey(room));
    }
    QSet<QString> used;
    QList<std::optional<QString>> out;
    for (const DraftRoom& room : draft.rooms) {
        if (room.hall) {
            out.append(std::nullopt);
            continue;
        }
        const QString key = roomKey(room.name);
        // A board room is handed out once. A second draft room matched to it falls through and is
        // treated like an unmatched one.
        if (room.matched && board.contains(key) && !used.contains(key)) {
            used.insert(key);
            out.append(board.value(key));
            continue;
        }
        if (way != PhotoRooms::match && !isUtilityLabel(room.label)) {
            QSet<QString> taken = used;
            // When adding, a new room must not take the name of an existing board room, even one
            // the photo did not match. With "Exam 1" on the board, an unmatched "Exam 1" becomes
            // "Exam 1 2" here, but stays "Exam 1" when replacing.
            if (way == PhotoRooms::add) taken.unite(allBoard);
            const QString name = uniqueRoomName(room.label, taken);
            used.insert(name.toLower());
            out.append(name);
            continue;
        }
        out.append(std::nullopt);
    }
    return out;
}

PhotoPlan planFromPhoto(const PlanDraft& draft, const FloorPlan& current, PhotoRooms way,
                        const QList<std::optional<QString>>& chosenNames, const QStringList& boardRooms) {
    struct Placed {
        QString name;
        DraftRoom room;
    };
    QList<Placed> placed;
    int halls = 0;
    for (qsizetype i = 0; i < draft.rooms.size(); ++i) {
        const DraftRoom& room = draft.rooms[i];
        if (room.hall) {
            // Hallways are placed without a chosen name and numbered from the second on:
            // "Hallway", "Hallway 2". Rooms whose name is blank, none or beyond the end of the
            // list are left out.
            ++halls;
            placed.append({halls == 1 ? QStringLiteral("Hallway") : QStringLiteral("Hallway %1").arg(halls), room});
        } else if (i < chosenNames.size() && chosenNames[i] && !chosenNames[i]->trimmed().isEmpty()) {
            placed.append({chosenNames[i]->trimmed(), room});
        }
    }

    QList<double> widths;
    for (const Placed& p : placed) {
        if (!p.room.hall) widths.append(sane(p.room.w));
    }
    std::sort(widths.begin(), widths.end());
    // Takes the upper middle for an even count: widths 10, 20, 30, 40 give 30. The floor of 1.0
    // keeps the division below away from zero and negative widths.
    const double middle = std::max(widths.isEmpty() ? kDefaultMiddleWidth : widths[widths.size() / 2], 1.0);
    // A middle width of 15 gives 28800 / 15 = 1920, and 15 * 1920 / 100 is 288 again. The bounds
    // take over for middles above 32 or below 4.8, and the middle room then no longer comes out
    // 288 wide.
    const double k = std::clamp(kTargetMiddleWidth * 100 / middle, kMinScale, kMaxScale);
    const double aspect = std::isfinite(draft.aspect) && draft.aspect > 0 ? draft.aspect : PlanDraft::kDefaultAspect;
    // Vertical draft values get their own scale, divided by the proportion: with k = 1920 and 1.4
    // it is about 1371, so a height of 15 becomes 205.7, snapped to 208.
    const double kv = k / aspect;

    double minX = 0;
    double minY = 0;
    if (!placed.isEmpty()) {
        // Starts from a real room, because starting at 0 would leave a margin when all coordinates
        // are positive. Only placed rooms count, so left-out ones do not shift the plan.
        minX = sane(placed.first().room.x);
        minY = sane(placed.first().room.y);
        for (const Placed& p : placed) {
            minX = std::min(minX, sane(p.room.x));
            minY = std::min(minY, sane(p.room.y));
        }
    }

    QList<FloorElement> elements;
    QSet<QString> names;
    bool waitingTaken = false;
    for (const Placed& p : placed) {
        if (names.contains(p.name.toLower())) continue;
        names.insert(p.name.toLower());
        const double minSize = p.room.hall ? FloorElement::kMinHallSize : FloorElement::kMinRoomSize;
        // The offset is taken from the leftmost room before scaling: x = 25 with minX = 10 and k =
        // 1920 gives 288, plus the origin 320.
        const double x = kOrigin + onGrid((sane(p.room.x) - minX) * k / 100);
        const double y = kOrigin + onGrid(kv * (sane(p.room.y) - minY) / 100);
        // The minimum is applied after snapping and both minimum sizes are multiples of 8, so
        // sizes stay on the grid.
        const double w = std::max(onGrid(sane(p.room.w) * k / 100), minSize);
        const double h = std::max(onGrid(kv * sane(p.room.h) / 100), minSize);
        // Only the first lobby-like room is marked as waiting; hallways never are.
        const bool waiting = !p.room.hall && !waitingTaken && isLobbyLikeName(p.name);
        waitingTaken = waitingTaken || waiting;
        elements.append(FloorElement(p.name, p.room.hall ? FloorElementKind::hall : FloorElementKind::room, x + 0.0,
                                     y + 0.0, w, h, doorOf(p.room.door), 0.5, {}, waiting));
    }

    PhotoPlan out;
    // The current plan's staff names and colours carry over; its elements are all replaced and the
    // lock is cleared.
    out.plan = current.copyWith({.elements = elements, .locked = false});
    out.mode = way;
    QSet<QString> board;
    for (const QString& room : boardRooms) board.insert(roomKey(room));
    QSet<QString> planRooms;
    for (const FloorElement& e : elements) {
        if (!e.isRoom()) continue;
        planRooms.insert(roomKey(e.name()));
        if (way == PhotoRooms::replace || (way == PhotoRooms::add && !board.contains(roomKey(e.name())))) {
            out.whereNames.append(e.name());
        }
    }
    if (way != PhotoRooms::replace) {
        for (const QString& room : boardRooms) {
            if (!planRooms.contains(roomKey(room))) out.notOnPlan.append(room);
        }
    }
    return out;
}

}  // namespace corvane::models
