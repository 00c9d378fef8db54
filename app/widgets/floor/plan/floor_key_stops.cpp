/*
 * Turns the plan's state into an ordered list of keyboard stops, steps through that list, and
 * gives the ring and the spoken words for one stop. A stop holds just a kind and a name, no
 * position or pointer, so the ring and words are looked up in the current state on each call. A
 * stop kept from an earlier list may therefore match nothing, and the functions here allow for
 * that.
 */
#include "widgets/floor/plan/floor_key_stops.h"

#include "models/people/presence_map.h"
#include "widgets/floor/plan/floor_hit_tests.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_plan_state.h"

#include <QSet>

#include <algorithm>

namespace corvane::widgets::floor {

using models::FloorElement;

namespace {

// A ring stands this far off what it marks, in view pixels.
constexpr double kKeyRingGap = 4;

}  // namespace

QList<FloorKeyStop> floorKeyStops(const FloorPlanState& state) {
    const bool design = state.design();
    QList<FloorElement> elements;
    for (const FloorElement& e : state.scene().shownElements())
        if (design || !e.isHall()) elements.append(e);
    // Reading order: top to bottom, then left to right.
    std::stable_sort(elements.begin(), elements.end(), [](const FloorElement& a, const FloorElement& b) {
        // Heights are compared exactly, so a room at y 100 comes before one at y 101 even when it
        // lies far to the right. Elements sharing a corner keep the scene's order.
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    const QList<FloorTokenSpot> tokens = state.scene().tokens();
    QSet<QString> onPlan;
    for (const FloorTokenSpot& t : tokens)
        if (!t.inStrip) onPlan.insert(t.key);
    QList<FloorKeyStop> stops;
    for (const FloorElement& e : elements) {
        stops.append({FloorKeyStop::Kind::element, e.name()});
        // A person gets a stop here only with a token outside the strip.
        for (const models::Presence& p : state.scene().drawn().value(e.name()))
            if (onPlan.contains(p.key())) stops.append({FloorKeyStop::Kind::person, p.key()});
    }
    for (const FloorTokenSpot& t : tokens)
        if (t.inStrip) stops.append({FloorKeyStop::Kind::person, t.key});
    return stops;
}

std::optional<FloorKeyStop> floorKeyStep(const QList<FloorKeyStop>& stops, const std::optional<FloorKeyStop>& from,
                                         int step) {
    if (stops.isEmpty()) return std::nullopt;
    // A missing `from` and one no longer in the list both give -1, so both start at an end of the
    // list.
    const qsizetype at = from ? stops.indexOf(*from) : -1;
    if (at < 0) return step >= 0 ? stops.first() : stops.last();
    const qsizetype n = stops.size();
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // remainder. With 5 stops, a step of -1 from index 0 gives -1, then 4.
    return stops.at(((at + step) % n + n) % n);
}

std::optional<FloorKeyRing> floorKeyRing(const FloorPlanState& state, const FloorKeyStop& stop) {
    const FloorCamera& camera = state.camera();
    const FloorTransform at{camera.zoom, camera.pan};
    if (stop.kind == FloorKeyStop::Kind::element) {
        const std::optional<FloorElement> e = state.data().plan.byName(stop.name);
        if (!e) return std::nullopt;
        const QRectF box(toView(at, QPointF(e->x(), e->y())), toView(at, QPointF(e->x() + e->w(), e->y() + e->h())));
        // The gap is added after the conversion to view pixels, so it stays 4 px at every zoom.
        return FloorKeyRing{box.adjusted(-kKeyRingGap, -kKeyRingGap, kKeyRingGap, kKeyRingGap), false};
    }
    for (const FloorTokenSpot& t : state.scene().tokens()) {
        if (t.key != stop.name) continue;
        const QPointF centre(t.top.x(), t.top.y() + kTokenHitDrop);
        const QPointF shown = t.inStrip ? centre : toView(at, centre);
        // This is the circle tokenAt accepts, plus the gap: at zoom 2 a room token's radius is 26
        // × 2 + 4 = 56 px, a strip token's 30 px.
        const double radius = (t.inStrip ? kTokenReach : kTokenReach * camera.zoom) + kKeyRingGap;
        return FloorKeyRing{QRectF(shown - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), true};
    }
    return std::nullopt;
}

QString floorKeyStopWords(const FloorPlanState& state, const FloorKeyStop& stop, const QString& noun) {
    if (stop.kind == FloorKeyStop::Kind::element) return stop.name;
    const auto person = state.data().people.constFind(stop.name);
    if (person != state.data().people.constEnd()) return models::personLabel(*person, noun);
    for (const models::Presence& p : state.scene().stripPeople())
        if (p.key() == stop.name) return models::personLabel(p, noun);
    // With no person found under the key, the key itself is returned.
    return stop.name;
}

}  // namespace corvane::widgets::floor
