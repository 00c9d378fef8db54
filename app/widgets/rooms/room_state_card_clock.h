#pragma once

// The parts of a room state card that move with the clock, each with its box
// and what it says, so a tick repaints only the parts whose words or bar moved
// since they were last painted.

#include "widgets/rooms/room_state_card_content.h"
#include "widgets/rooms/room_state_card_layout.h"

#include <QRect>
#include <QRegion>
#include <QString>

#include <array>
#include <optional>

namespace corvane::widgets {

struct RoomStateCardClockParts {
    // The age or time line, the bar's label, the bar, the last page's age, the
    // fill's edge, and the whole card (running out recolours all of it).
    static constexpr int kCount = 6;
    std::array<QRect, kCount> boxes;
    std::array<QString, kCount> words;
};

RoomStateCardClockParts roomStateCardClockParts(const RoomStateCardContent& content,
                                                const RoomStateCardGeometry& geometry);

// What the card shows now of each part: none where it is unknown (never
// painted, or painted only in part).
class RoomStateCardClockFace {
public:
    // Notes what a paint of `exposed` put on screen.
    void painted(const RoomStateCardClockParts& parts, const QRegion& exposed);
    // Where the card must repaint to show `parts`.
    QRegion stale(const RoomStateCardClockParts& parts) const;
    void forget() { _words.fill(std::nullopt); }

private:
    std::array<QRect, RoomStateCardClockParts::kCount> _boxes;
    std::array<std::optional<QString>, RoomStateCardClockParts::kCount> _words;
};

}  // namespace corvane::widgets
