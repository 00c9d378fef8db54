/*
 * Tells which areas of a card the clock has made out of date. `roomStateCardClockParts` gives each
 * moving part a box and a text that stands for its look; `painted` records what reached the
 * screen, and `stale` compares that record with the present parts. Parts are matched by index, so
 * a slot must keep its meaning.
 */
#include "widgets/rooms/room_state_card_clock.h"

namespace corvane::widgets {

namespace {

// Rounds outwards to whole pixels, so no edge is missed; a missing part gets an empty box.
QRect roomCardClockBox(const std::optional<QRectF>& box) { return box ? box->toAlignedRect() : QRect(); }

}  // namespace

RoomStateCardClockParts roomStateCardClockParts(const RoomStateCardContent& c, const RoomStateCardGeometry& g) {
    RoomStateCardClockParts parts;
    parts.boxes[0] = g.line3.toAlignedRect();
    parts.words[0] = c.ageLine;
    if (g.barLabel) {
        parts.boxes[1] = roomCardClockBox(g.barLabel);
        parts.words[1] = c.countdown + u'\n' + c.timerLabel;
        parts.boxes[2] = roomCardClockBox(g.barTrack);
        // Seventeen significant digits tell any two different fractions apart. Once over, the
        // fraction stays 0, so the changing words take its place.
        parts.words[2] = c.over ? c.overWords : QString::number(c.fraction, 'g', 17);
    }
    if (g.lastAge) {
        parts.boxes[3] = roomCardClockBox(g.lastAge);
        parts.words[3] = c.lastSignalAge;
    }
    if (c.timer && c.fillStyle) {
        // The rows around the fill's top edge; a move repaints every row it crossed.
        const QRectF fill = fillPart(g.card, c.fraction);
        // An edge moving from y 100 to 104 has strips 99 to 101 and 103 to 105; `stale` unites
        // them into 99 to 105.
        parts.boxes[4] = QRectF(g.card.left(), fill.top() - 1, g.card.width(), 2).toAlignedRect();
        parts.words[4] = QString::number(c.fraction, 'g', 17);
    }
    parts.boxes[5] = g.card.toAlignedRect();
    parts.words[5] = c.over ? QStringLiteral("over") : QString();
    return parts;
}

void RoomStateCardClockFace::painted(const RoomStateCardClockParts& parts, const QRegion& exposed) {
    for (int i = 0; i < RoomStateCardClockParts::kCount; ++i) {
        const QRect box = parts.boxes[size_t(i)];
        // A part counts as shown only if the paint covered its whole box. One left untouched keeps
        // its old record, so it still shows up as stale later.
        if (box.isEmpty() || QRegion(box).subtracted(exposed).isEmpty()) {
            _boxes[size_t(i)] = box;
            _words[size_t(i)] = parts.words[size_t(i)];
        } else if (exposed.intersects(box) &&
                   (_boxes[size_t(i)] != box || _words[size_t(i)] != parts.words[size_t(i)])) {
            // Painted in part with other words: the rest of it still shows the old ones.
            _words[size_t(i)] = std::nullopt;
        }
    }
}

QRegion RoomStateCardClockFace::stale(const RoomStateCardClockParts& parts) const {
    QRegion out;
    for (int i = 0; i < RoomStateCardClockParts::kCount; ++i) {
        const auto& shown = _words[size_t(i)];
        if (shown && *shown == parts.words[size_t(i)] && _boxes[size_t(i)] == parts.boxes[size_t(i)]) continue;
        // The old box is included too, so a part that moved or vanished is wiped from where it
        // was.
        out += _boxes[size_t(i)].united(parts.boxes[size_t(i)]);
    }
    return out;
}

}  // namespace corvane::widgets
