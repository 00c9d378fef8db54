#pragma once

// The arithmetic of the room-state band and the room picker: pure functions
// from the available size to columns, widths and the order of the sections.

#include <QRectF>

#include <optional>

namespace corvane::screens {

inline constexpr int kRoomGap = 8;

struct RoomBandGeometry {
    int columns = 1;
    double cardWidth = 0;
    int cardHeight = 0;

    // The card's place in the wrap.
    QRectF cardRect(int index) const;
    // The height of the wrap of that many cards.
    double wrapHeight(int cards) const;
};

RoomBandGeometry roomBandGeometry(double width, int rooms, bool timerFill, bool showLastSignal);

struct RoomPickerInputs {
    double width = 0;
    std::optional<double> height;  // none: unbounded
    bool compactWindow = false;    // lower than 500 or narrower than 600
    int stateButtons = 0;
    int people = 0;
    bool personChosen = false;
    int otherRooms = 0;
    int timerLengths = 0;
    bool roomHasTimer = false;
};

struct RoomPickerGeometry {
    int columns = 1;  // of the people, move and patient-state sections
    double buttonWidth = 0;
    double timerButtonWidth = 0;
    int stateButtonHeight = 56;
    int stateColumns = 1;
    double stateButtonWidth = 0;
    bool peopleFirst = true;
    double peopleBlock = 0;
    double timerBlock = 0;
};

// The smallest column count from 1 to `most` for which the rows of `buttons`
// buttons of height `rowHeight` fit `height`; none when none fits.
std::optional<int> fitColumns(int buttons, int most, int rowHeight, std::optional<double> height);

RoomPickerGeometry roomPickerGeometry(const RoomPickerInputs& in);

}  // namespace corvane::screens
