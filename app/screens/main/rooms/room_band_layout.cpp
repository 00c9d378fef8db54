/*
 * Works out how room cards wrap in a given width, and how the picker shares its space among
 * people, room states and timers. Widths come from columns separated by kRoomGap. The picker first
 * settles its columns, then the heights of the people and timer blocks, and then has fitColumns()
 * find a state column count for the height that is left.
 */
#include "screens/main/rooms/room_band_layout.h"

#include <algorithm>
#include <cmath>

namespace corvane::screens {

namespace {

int ceilDiv(int a, int b) { return b <= 0 ? 0 : (a + b - 1) / b; }

double widthOf(double width, int columns) { return (width - (columns - 1) * kRoomGap) / columns; }

}  // namespace

QRectF RoomBandGeometry::cardRect(int index) const {
    const int col = index % columns;
    const int row = index / columns;
    return QRectF(col * (cardWidth + kRoomGap), row * (cardHeight + kRoomGap), cardWidth, cardHeight);
}

double RoomBandGeometry::wrapHeight(int cards) const {
    const int rows = ceilDiv(cards, columns);
    return rows <= 0 ? 0 : rows * cardHeight + (rows - 1) * kRoomGap;
}

RoomBandGeometry roomBandGeometry(double width, int rooms, bool timerFill, bool showLastSignal) {
    RoomBandGeometry g;
    // The band takes as many columns as leave cards at least 150 wide, but no more than there are
    // rooms; a single column may be narrower. At width 324, (324 + 8) / 158 gives 2 columns of
    // (324 - 8) / 2 = 158.
    const int fitting = int(std::floor((width + kRoomGap) / 158.0));
    g.columns = fitting > 0 ? std::max(1, std::min(fitting, rooms)) : 1;
    g.cardWidth = widthOf(width, g.columns);
    g.cardHeight = (timerFill ? 128 : 164) + (showLastSignal ? 50 : 0);
    return g;
}

std::optional<int> fitColumns(int buttons, int most, int rowHeight, std::optional<double> height) {
    for (int k = 1; k <= most; ++k) {
        const int rows = ceilDiv(buttons, k);
        if (!height || rows * rowHeight + (rows - 1) * kRoomGap <= *height) return k;
    }
    return std::nullopt;
}

RoomPickerGeometry roomPickerGeometry(const RoomPickerInputs& in) {
    RoomPickerGeometry g;
    const double w = in.width;
    g.columns = std::clamp(int(std::floor((w + kRoomGap) / 228.0)), 1, 99);
    const int c = g.columns;
    g.buttonWidth = widthOf(w, c);
    g.timerButtonWidth = widthOf(w, 2 * c);
    g.stateButtonHeight = in.compactWindow ? 44 : 56;
    const int s = g.stateButtonHeight;

    int t = std::min(int(std::floor((w + kRoomGap) / 138.0)), in.stateButtons);
    if (t <= 0) t = 1;

    const int n = in.people;
    // Beside the people there is an add button, and a remove-all button once somebody is in: 5
    // people in 2 columns make 7 buttons, so 4 rows.
    const int p = ceilDiv(n + (n > 0 ? 1 : 0) + 1, c);
    const int m = in.personChosen ? ceilDiv(in.otherRooms + 1, c) : 0;
    g.peopleBlock = p * 44 + 28 + (p - 1) * kRoomGap + 16;
    if (m > 0) g.peopleBlock += m * 44 + 28 + (m - 1) * kRoomGap + 16;
    const int r = !in.personChosen && w >= 600 ? ceilDiv(in.timerLengths + (in.roomHasTimer ? 1 : 0) + 1, 2 * c) : 0;
    g.timerBlock = r > 0 ? r * 44 + 44 + (r - 1) * kRoomGap + 16 : 0;

    const std::optional<double> a = in.height ? std::optional<double>(*in.height - 28) : std::nullopt;
    const auto minus = [&](double d) { return a ? std::optional<double>(*a - d) : std::nullopt; };
    // k1 leaves space for the people block, k2 for the timers as well. k2 wins when found; with
    // neither, the states are fitted to the height alone, and failing that take t columns.
    const std::optional<int> k1 = fitColumns(in.stateButtons, t, s, minus(g.peopleBlock));
    std::optional<int> k2;
    if (k1 && g.timerBlock > 0) k2 = fitColumns(in.stateButtons, t, s, minus(g.peopleBlock + g.timerBlock));
    if (k2)
        g.stateColumns = *k2;
    else if (k1)
        g.stateColumns = *k1;
    else
        g.stateColumns = fitColumns(in.stateButtons, t, s, a).value_or(t);
    g.stateButtonWidth = widthOf(w, g.stateColumns);
    g.peopleFirst = in.personChosen || k1.has_value();
    return g;
}

}  // namespace corvane::screens
