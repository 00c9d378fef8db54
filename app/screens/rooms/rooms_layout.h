#pragma once

// The rooms surface's grid arithmetic: room cards per row for a width, and
// state buttons per row in the picker.

namespace corvane::screens {

struct RoomsRow {
    int perRow = 1;
    double itemWidth = 0;
};

inline constexpr double kRoomCardGap = 9;
inline constexpr double kRoomCardSpan = 199;
inline constexpr double kPickerGap = 10;
inline constexpr double kPickerSpan = 240;

// Cards: floor((W + 9) / 199), at least 1, 9 apart.
RoomsRow roomCardRow(double width);
// Picker buttons: floor((W + 10) / 240), at most `count`, at least 1, 10 apart.
RoomsRow pickerRow(double width, int count);

}  // namespace corvane::screens
