/*
 * Computes positions for a floor plan from its arguments alone, keeping no state. autoFloorLayout
 * cleans and ranks the room names, then sets them in two rows of equal rooms that open onto a
 * hallway between them. tokenSlots works separately on one finished element and returns as many
 * points as asked for, even when they do not all fit inside it. In both, y grows downward.
 */
#include "models/floor/floor_auto_layout.h"

#include <algorithm>
#include <cmath>

namespace corvane::models {

namespace {

// Token geometry: 64 wide, 76 apart across, 84 apart down a tall hallway, rows
// 82 apart in a room whose top 96 stays free.
constexpr double kTokenLead = 44;
constexpr double kTokenPitch = 76;
constexpr double kTokenHeight = 76;
constexpr double kTallHallTop = 12;
constexpr double kTallHallPitch = 84;
constexpr double kRoomSideMargins = 88;
constexpr double kRoomTopAndBottom = 102;
constexpr double kRowPitch = 82;
constexpr double kBottomRowOffset = 88;
// Tokens per row or rows per room at most; keeps the count arithmetic in range
// for any element size.
constexpr double kMaxFit = 1'000'000;

// At least 1 of a whole count of tokens; NaN and huge sizes stay in int range.
int fitCount(double v) {
    const double f = std::floor(v);
    // Written as a negated test so that NaN, which fails every ordered comparison, also gives 1.
    if (!(f >= 1)) return 1;
    // Capped before the cast, because converting a double beyond the int range is undefined.
    return static_cast<int>(std::min(f, kMaxFit));
}

// Auto-layout room and hallway sizes and rows.
constexpr double kRoomWidth = 288;
constexpr double kRoomHeight = 192;
constexpr double kMargin = 32;
// The bands touch: upper rooms end at 32 + 192 = 224, where the hallway starts, and it ends at 224
// + 72 = 296, where the lower rooms start. A change to one size must be carried through to the
// others.
constexpr double kBottomRowY = 296;
constexpr double kHallY = 224;
constexpr double kHallHeight = 72;

bool isDeskLikeName(const QString& name) {
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("front desk")) || lower.contains(QLatin1String("reception"));
}

}  // namespace

bool isLobbyLikeName(const QString& name) {
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("lobby")) || lower.contains(QLatin1String("waiting")) ||
           lower.contains(QLatin1String("reception area")) || lower.contains(QLatin1String("lounge"));
}

QList<FloorPoint> tokenSlots(const FloorElement& e, int count) {
    QList<FloorPoint> out;
    if (count <= 0) return out;
    out.reserve(count);
    if (e.isHall()) {
        // A square hallway counts as wide. Hallway tokens form a single line that never wraps.
        const bool wide = e.w() >= e.h();
        for (int i = 0; i < count; ++i) {
            if (wide) {
                out.append(FloorPoint{e.x() + kTokenLead + kTokenPitch * i, e.y() + (e.h() - kTokenHeight) / 2});
            } else {
                out.append(FloorPoint{e.x() + e.w() / 2, e.y() + kTallHallTop + kTallHallPitch * i});
            }
        }
        return out;
    }
    // The first token needs just the margins and each further one a pitch: a width of 288 gives
    // 200 / 76, cut to 2, plus 1, so 3 per row.
    const qint64 perRow = std::max(1, fitCount(std::floor((e.w() - kRoomSideMargins) / kTokenPitch) + 1));
    const qint64 rows = fitCount((e.h() - kRoomTopAndBottom) / kRowPitch);
    const qint64 pageSize = perRow * rows;
    for (qint64 i = 0; i < count; ++i) {
        // Rows fill from the bottom up, and once the room is full the next block continues to its
        // right. With 3 per row and 1 row, index 4 is on page 1 with k 1, so column 4, row 0.
        const qint64 page = i / pageSize;
        const qint64 k = i % pageSize;
        const qint64 column = k % perRow + perRow * page;
        const qint64 row = k / perRow;
        out.append(FloorPoint{e.x() + kTokenLead + kTokenPitch * static_cast<double>(column),
                              e.y() + e.h() - kBottomRowOffset - kRowPitch * static_cast<double>(row)});
    }
    return out;
}

FloorPlan autoFloorLayout(const QStringList& roomNames, const QStringList& staff, int patientColor, int staffColor) {
    QStringList names;
    for (const QString& raw : roomNames) {
        const QString name = raw.trimmed();
        // Names are compared after trimming but with case kept, so "Room 1" and "room 1" both
        // stay.
        if (name.isEmpty() || staff.contains(name) || names.contains(name)) continue;
        names.append(name);
    }
    if (names.isEmpty()) return FloorPlan({}, false, {}, patientColor, staffColor);

    // The lobby test comes first, so "Reception area", which matches both tests, ranks as a lobby.
    auto rank = [](const QString& name) { return isLobbyLikeName(name) ? 0 : isDeskLikeName(name) ? 1 : 2; };
    // A stable sort keeps the caller's order among names of equal rank.
    std::stable_sort(names.begin(), names.end(),
                     [&rank](const QString& a, const QString& b) { return rank(a) < rank(b); });

    const qsizetype n = names.size();
    // The upper row takes the odd room, so 5 rooms split into 3 and 2 and the hallway, sized by
    // this count, spans the longer row.
    const qsizetype top = (n + 1) / 2;
    QList<FloorElement> elements;
    bool waitingTaken = false;
    for (qsizetype i = 0; i < n; ++i) {
        const bool upper = i < top;
        const double column = static_cast<double>(upper ? i : i - top);
        // At most one room is marked as waiting; lobby-like names sort first, so it can only be
        // the first one.
        const bool waiting = !waitingTaken && isLobbyLikeName(names[i]);
        waitingTaken = waitingTaken || waiting;
        elements.append(FloorElement(names[i], FloorElementKind::room, kMargin + kRoomWidth * column,
                                     upper ? kMargin : kBottomRowY, kRoomWidth, kRoomHeight,
                                     upper ? FloorDoorSide::south : FloorDoorSide::north, 0.5, {}, waiting));
    }
    // A single room gets no hallway, as there is no second row to connect.
    if (n >= 2) {
        elements.append(FloorElement(QStringLiteral("Hallway"), FloorElementKind::hall, kMargin, kHallY,
                                     kRoomWidth * static_cast<double>(top), kHallHeight, FloorDoorSide::south, 1.0));
    }
    return FloorPlan(elements, false, staff, patientColor, staffColor);
}

}  // namespace corvane::models
