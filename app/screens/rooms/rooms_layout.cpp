/*
 * Works out how many equal items fit in a row of a given width, and how wide each becomes once the
 * gaps between them are taken out.
 */
#include "screens/rooms/rooms_layout.h"

#include <algorithm>
#include <cmath>

namespace corvane::screens {

RoomsRow roomCardRow(double width) {
    RoomsRow row;
    row.perRow = std::max(1, int(std::floor((width + kRoomCardGap) / kRoomCardSpan)));
    row.itemWidth = (width - (row.perRow - 1) * kRoomCardGap) / row.perRow;
    return row;
}

RoomsRow pickerRow(double width, int count) {
    RoomsRow row;
    row.perRow = std::min(int(std::floor((width + kPickerGap) / kPickerSpan)), std::max(1, count));
    // Reached only for widths under 230, where the floor gives zero or less.
    if (row.perRow <= 0) row.perRow = 1;
    row.itemWidth = (width - (row.perRow - 1) * kPickerGap) / row.perRow;
    return row;
}

}  // namespace corvane::screens
