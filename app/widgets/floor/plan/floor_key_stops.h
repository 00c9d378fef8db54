#pragma once

// The places of the plan the arrow keys visit, so that a room's or a person's
// pane opens without a pointer: every room (and, while designing, every
// hallway) in reading order, each followed by the people drawn in it, then the
// people of the who's-in strip. The viewport rings the one the keys are on.

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace corvane::widgets::floor {

class FloorPlanState;

struct FloorKeyStop {
    enum class Kind { element, person };
    Kind kind = Kind::element;
    // The element's name or the person's presence key.
    QString name;

    friend bool operator==(const FloorKeyStop&, const FloorKeyStop&) = default;
};

QList<FloorKeyStop> floorKeyStops(const FloorPlanState& state);

// The stop `step` places after `from` (before it when negative), wrapping
// round; the first (or last) when `from` is none or gone. None without stops.
std::optional<FloorKeyStop> floorKeyStep(const QList<FloorKeyStop>& stops, const std::optional<FloorKeyStop>& from,
                                         int step);

// Where the ring goes, in view pixels; `round` for a person's token. None when
// the stop is no longer on the plan.
struct FloorKeyRing {
    QRectF box;
    bool round = false;
};
std::optional<FloorKeyRing> floorKeyRing(const FloorPlanState& state, const FloorKeyStop& stop);

// What a screen reader says of the stop: the room's name or the person's label
// (a patient called `noun`).
QString floorKeyStopWords(const FloorPlanState& state, const FloorKeyStop& stop, const QString& noun);

}  // namespace corvane::widgets::floor
