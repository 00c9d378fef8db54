/*
 * Turns pointer presses, moves and releases into the gesture state `_g` and a list of actions for
 * the caller to carry out; it changes neither plan nor camera itself. A press picks what is
 * grabbed and starts one drag, moves update a live form or a drop target, and the release turns
 * the result into a tap, a person's move, a refusal or a commit. Two pointers make a pinch, which
 * ends any drag unsaved. Each call gets the present scene, while the drag keeps the values from
 * its start, so every step is worked out from the start and not from the step before.
 */
#include "widgets/floor/plan/floor_pointer_machine.h"

#include "models/floor/floor_geometry.h"
#include "widgets/floor/plan/floor_state_ids.h"

#include <QLineF>

#include <cmath>

namespace corvane::widgets::floor {

using models::FloorElement;
using Kind = FloorPointerAction::Kind;

namespace {

// The list keeps the order of the presses, and the pinch reads its first two entries, so pointers
// are searched by id and not sorted.
int indexOfPointer(const QList<QPair<int, QPointF>>& pointers, int id) {
    for (int i = 0; i < pointers.size(); ++i)
        if (pointers.at(i).first == id) return i;
    return -1;
}

FloorPointerAction act(Kind kind) {
    FloorPointerAction action;
    action.kind = kind;
    return action;
}

}  // namespace

// `dragPoint` is set once a person's drag has passed the threshold, so a mere press on a token
// does not count as dragging it.
std::optional<models::Presence> FloorPointerMachine::draggedPerson() const {
    if (_g.drag && _g.drag->kind == FloorDragKind::person && _g.drag->person && _g.dragPoint) return _g.drag->person;
    return std::nullopt;
}

std::optional<FloorElement> FloorPointerMachine::_elementAt(const FloorPointerScene& scene, QPointF world) const {
    const QList<FloorElement>& elements = scene.plan->elements();
    const std::optional<int> i = elementIndexAt(elements, world);
    if (!i) return std::nullopt;
    return elements.at(*i);
}

// `startPan` is kept so that a pan can be worked out from the whole way moved since the press.
FloorDrag FloorPointerMachine::_begin(FloorDragKind kind, int pointer, QPointF start,
                                      const FloorPointerScene& scene) const {
    FloorDrag drag;
    drag.kind = kind;
    drag.pointer = pointer;
    drag.start = start;
    drag.startPan = scene.camera.pan;
    return drag;
}

// The four fields belong together: a live form or drop target left behind would outlast its drag.
// The pointers and the pinch are not touched.
void FloorPointerMachine::_dropDrag() {
    _g.drag.reset();
    _g.liveElement.reset();
    _g.dragPoint.reset();
    _g.dropTarget.reset();
}

// Applies to drags that carry an element's name; pans and person drags have none and go on. The
// pointer stays listed, and its later moves and release find no drag and do nothing to the plan.
void FloorPointerMachine::forgetGone(const models::FloorPlan& plan) {
    if (_g.drag && _g.drag->name && !plan.byName(*_g.drag->name)) {
        _g.drag.reset();
        _g.liveElement.reset();
    }
}

FloorPointerActions FloorPointerMachine::down(const FloorPointerScene& scene, int pointer, QPointF pos, bool mouse,
                                              bool primaryOnly, Qt::KeyboardModifiers mods) {
    FloorPointerActions out;
    const int at = indexOfPointer(_g.pointers, pointer);
    // A second press with a known id updates its entry, so one finger is not counted twice and
    // taken for a pinch.
    if (at >= 0)
        _g.pointers[at].second = pos;
    else
        _g.pointers.append({pointer, pos});
    if (_g.pointers.size() == 2) {
        const QPointF a = _g.pointers.at(0).second;
        const QPointF b = _g.pointers.at(1).second;
        const QPointF m = (a + b) / 2;
        // Stores the world point under the midpoint, which `move` keeps under the fingers. The
        // distance is at least 1 because it is divided by later; two fingers on the same spot
        // would otherwise give a division by zero.
        _g.pinch = FloorPinch{std::max(1.0, QLineF(a, b).length()), scene.camera.zoom, toWorld(scene.camera, m)};
        // A second finger ends any drag without saving it.
        _dropDrag();
        out.push_back(act(Kind::changed));
        return out;
    }
    // Such a pointer stays in the list, so the count is right when it lifts, but it starts no
    // drag.
    if (_g.pointers.size() > 2 || (mouse && !primaryOnly)) return out;
    if (_g.pinch) return out;
    _g.drag = _grab(scene, pointer, pos, mods, out);
    return out;
}

FloorDrag FloorPointerMachine::_onElement(FloorDragKind kind, int pointer, QPointF pos, const FloorElement& e,
                                          const FloorPointerScene& scene) const {
    FloorDrag d = _begin(kind, pointer, pos, scene);
    d.name = e.name();
    d.original = e;
    return d;
}

// The order of the checks decides who wins where things overlap: the selected element's handles,
// then people, the strip, the armed door, and last the elements. A press on the strip beside its
// tokens pans, so it does not grab a room drawn beneath.
FloorDrag FloorPointerMachine::_grab(const FloorPointerScene& scene, int pointer, QPointF pos,
                                     Qt::KeyboardModifiers mods, FloorPointerActions& out) const {
    const QPointF w = toWorld(scene.camera, pos);
    if (std::optional<FloorDrag> handle = _grabHandle(scene, pointer, pos, w)) return *handle;
    if (std::optional<FloorDrag> person = _grabPerson(scene, pointer, pos)) return *person;
    if (inStrip(scene.stripVisible, pos, scene.viewHeight)) return _begin(FloorDragKind::pan, pointer, pos, scene);
    // An armed door is grabbed anywhere within its reach, before the element under the pointer is
    // looked at. A press elsewhere, or a room no longer on the plan, disarms it, and the same
    // press goes on to grab whatever it hit.
    if (scene.design && scene.selectedDoorOf) {
        if (const auto armed = scene.plan->byName(*scene.selectedDoorOf)) {
            if (inArmedReach(*armed, w, scene.camera.zoom)) {
                FloorDrag d = _onElement(FloorDragKind::door, pointer, pos, *armed, scene);
                d.doorIndex = scene.selectedDoor;
                return d;
            }
        }
        out.push_back(act(Kind::disarmDoor));
    }
    return _grabElement(scene, pointer, pos, w, mods, out);
}

// Handles exist for the selected element in design mode alone; an element that cannot be drawn
// offers none.
std::optional<FloorDrag> FloorPointerMachine::_grabHandle(const FloorPointerScene& scene, int pointer, QPointF pos,
                                                          QPointF world) const {
    if (!scene.design || !scene.selectedName) return std::nullopt;
    const std::optional<FloorElement> selected = scene.plan->byName(*scene.selectedName);
    if (!selected || !drawableElement(*selected)) return std::nullopt;
    const auto side = handleAt(*selected, world, scene.camera.zoom);
    if (!side) return std::nullopt;
    FloorDrag d = _onElement(FloorDragKind::resize, pointer, pos, *selected, scene);
    d.edge = side;
    return d;
}

// The token gives just a key, so the person is looked up in `people` first and then among the
// strip's people, where the first match counts. If neither knows the key, the press falls through
// to what lies below.
std::optional<FloorDrag> FloorPointerMachine::_grabPerson(const FloorPointerScene& scene, int pointer,
                                                          QPointF pos) const {
    const QList<FloorTokenSpot> tokens = scene.tokens ? scene.tokens() : QList<FloorTokenSpot>{};
    const auto token = tokenAt(tokens, pos, scene.camera);
    if (!token) return std::nullopt;
    const QString key = tokens.at(*token).key;
    std::optional<models::Presence> person;
    if (const auto it = scene.people->constFind(key); it != scene.people->constEnd()) person = *it;
    if (!person && scene.stripPeople)
        for (const models::Presence& p : scene.stripPeople())
            if (!person && p.key() == key) person = p;
    if (!person) return std::nullopt;
    FloorDrag d = _begin(FloorDragKind::person, pointer, pos, scene);
    d.person = person;
    return d;
}

FloorDrag FloorPointerMachine::_grabElement(const FloorPointerScene& scene, int pointer, QPointF pos, QPointF world,
                                            Qt::KeyboardModifiers mods, FloorPointerActions& out) const {
    const std::optional<FloorElement> hit = _elementAt(scene, world);
    if (!hit) return _begin(FloorDragKind::pan, pointer, pos, scene);
    FloorPointerAction select = act(Kind::select);
    select.name = hit->name();
    // A door is tested before the room as a whole, since it lies on the room and the move drag
    // would otherwise take it. The selection goes out with the press here, while a plain press on
    // an element waits for the release and its tap.
    if (scene.design && hit->isRoom()) {
        const int door = doorAt(*hit, world, scene.camera.zoom);
        if (door >= 0) {
            FloorDrag d = _onElement(FloorDragKind::door, pointer, pos, *hit, scene);
            d.doorIndex = door;
            out.push_back(select);
            return d;
        }
    }
    if (scene.design && (mods & Qt::ShiftModifier)) {
        FloorDrag d = _onElement(FloorDragKind::resize, pointer, pos, *hit, scene);
        // The edge is chosen from the press relative to the element's own corner: for an element
        // at (200, 100), a press at (390, 150) is looked up as (190, 50).
        d.edge = models::nearestFloorEdge(*hit, world.x() - hit->x(), world.y() - hit->y());
        out.push_back(select);
        return d;
    }
    // This drag starts in use mode too, so that a release without movement becomes a tap. Actual
    // movement changes nothing there, because `_reshaped` returns nothing outside design mode.
    return _onElement(FloorDragKind::move, pointer, pos, *hit, scene);
}

FloorPointerActions FloorPointerMachine::move(const FloorPointerScene& scene, int pointer, QPointF pos) {
    FloorPointerActions out;
    const int at = indexOfPointer(_g.pointers, pointer);
    if (at >= 0) _g.pointers[at].second = pos;
    if (_g.pinch && _g.pointers.size() >= 2) {
        const QPointF a = _g.pointers.at(0).second;
        const QPointF b = _g.pointers.at(1).second;
        const QPointF m = (a + b) / 2;
        const double d = QLineF(a, b).length();
        // The zoom follows the ratio of the distances: from 100 to 150 pixels, a start zoom of 1
        // becomes 1.5 if the clamp allows it. The pan then puts the focus back under the midpoint:
        // focus (200, 100) and midpoint (400, 300) give pan (100, 150), and 200 * 1.5 + 100 is 400
        // again.
        const double z = clampZoom(_g.pinch->startZoom * d / _g.pinch->startDistance);
        FloorPointerAction camera = act(Kind::camera);
        camera.camera = FloorTransform{z, m - _g.pinch->focus * z};
        out.push_back(camera);
        out.push_back(act(Kind::gestureStep));
        out.push_back(act(Kind::changed));
        return out;
    }
    if (!_g.drag || _g.drag->pointer != pointer) return out;
    FloorDrag& drag = *_g.drag;
    const QPointF delta = pos - drag.start;
    if (!drag.moved) {
        // Small jitters below the threshold leave the press a tap. Once `moved` is set it stays
        // set, so going back to the start does not make it a tap again.
        if (std::hypot(delta.x(), delta.y()) < kDragThreshold) return out;
        drag.moved = true;
    }
    switch (drag.kind) {
        case FloorDragKind::pan: {
            FloorPointerAction camera = act(Kind::camera);
            // Start pan (10, 20) with a pointer moved by (30, -10) gives (40, 10), however many
            // moves came in between.
            camera.camera = FloorTransform{scene.camera.zoom, drag.startPan + delta};
            out.push_back(camera);
            out.push_back(act(Kind::gestureStep));
            break;
        }
        case FloorDragKind::person: {
            _g.dragPoint = pos;
            // Over the strip there is no target, even if an element lies beneath, since a drop
            // there means leaving the room.
            if (inStrip(scene.stripVisible, pos, scene.viewHeight)) {
                _g.dropTarget.reset();
            } else {
                const auto e = _elementAt(scene, toWorld(scene.camera, pos));
                _g.dropTarget = e ? std::optional<QString>(e->name()) : std::nullopt;
            }
            break;
        }
        case FloorDragKind::door:
        case FloorDragKind::resize:
        case FloorDragKind::move: {
            std::optional<FloorElement> live = _reshaped(scene, drag, pos, delta);
            // Outside design mode there is no new form and no repaint, but the drag still counts
            // as moved, so its release sends no tap.
            if (!live) return out;
            _g.liveElement = std::move(live);
            break;
        }
    }
    out.push_back(act(Kind::repaint));
    return out;
}

// Works from the element as it was at the press, so snapping in one step does not add up in the
// next. Pixels are divided by the zoom: 50 pixels at zoom 2 are 25 units on the plan. A door uses
// the pointer's place within the element and not the distance moved.
std::optional<FloorElement> FloorPointerMachine::_reshaped(const FloorPointerScene& scene, const FloorDrag& drag,
                                                           QPointF pos, QPointF delta) const {
    if (!scene.design || !drag.original) return std::nullopt;
    const FloorElement& original = *drag.original;
    const double zoom = scene.camera.zoom;
    const QList<FloorElement>& elements = scene.plan->elements();
    if (drag.kind == FloorDragKind::door) {
        const QPointF local = toWorld(scene.camera, pos) - QPointF(original.x(), original.y());
        const models::FloorDoorSpot spot = models::doorFromPoint(original, local.x(), local.y());
        return original.withDoor(drag.doorIndex, spot.side, spot.at);
    }
    if (drag.kind == FloorDragKind::resize) {
        if (!drag.edge) return std::nullopt;
        return models::resizeFloorEdge(original, *drag.edge, elements, delta.x() / zoom, delta.y() / zoom);
    }
    const models::FloorPoint p =
        models::snapFloorPosition(original, elements, original.x() + delta.x() / zoom, original.y() + delta.y() / zoom);
    return original.copyWith({.x = p.x, .y = p.y});
}

FloorPointerActions FloorPointerMachine::up(const FloorPointerScene& scene, int pointer, QPointF pos) {
    FloorPointerActions out;
    const int at = indexOfPointer(_g.pointers, pointer);
    if (at >= 0) _g.pointers.removeAt(at);
    // The finger that stays down does not start to pan, because the pinch dropped the drag.
    if (_g.pointers.size() < 2 && _g.pinch) {
        _g.pinch.reset();
        out.push_back(act(Kind::gestureRest));
    }
    if (!_g.drag || _g.drag->pointer != pointer) return out;
    // The drag is copied before the reset, so the state is already free of it while the actions
    // are put together.
    const FloorDrag drag = *_g.drag;
    _g.drag.reset();
    if (drag.kind == FloorDragKind::pan) out.push_back(act(Kind::gestureRest));
    if (!drag.moved) {
        FloorPointerAction tap = act(Kind::tap);
        // The whole drag goes along, so the caller can tell what was pressed: a token, door,
        // handle, element or empty floor.
        tap.drag = drag;
        out.push_back(tap);
        return out;
    }
    if (drag.kind == FloorDragKind::person && drag.person) {
        // The drop is judged by the last move's point and target, the ones shown while dragging;
        // the release position is a fallback.
        const QPointF point = _g.dragPoint.value_or(pos);
        const std::optional<QString> target = _g.dropTarget;
        _g.dragPoint.reset();
        _g.dropTarget.reset();
        const models::Presence& person = *drag.person;
        const models::FloorPlan& plan = *scene.plan;
        FloorPointerAction moveTo = act(Kind::movePerson);
        moveTo.person = person;
        if (inStrip(scene.stripVisible, point, scene.viewHeight)) {
            // Leaves `room` unset in the action, which takes the person out of their room. Someone
            // in no room needs no action.
            if (person.room() && !person.room()->isEmpty()) out.push_back(moveTo);
        } else if (const auto e = target ? plan.byName(*target) : std::nullopt) {
            const auto entry = scene.roomStates->constFind(e->name());
            // Only rooms can refuse a drop, and a room with no entry in `roomStates` is not
            // blocked.
            const bool blocked = e->isRoom() && entry != scene.roomStates->constEnd() && entry->stateId() == kBlocked;
            if (blocked) {
                FloorPointerAction refuse = act(Kind::refuse);
                refuse.name = e->name();
                out.push_back(refuse);
            } else if (!(person.room() == e->name() && scene.people->contains(person.key()))) {
                // A drop on the person's own room is skipped if `people` holds them. Someone not
                // listed there is still sent, even when their record already names this room.
                moveTo.room = e->name();
                out.push_back(moveTo);
            }
        }
        out.push_back(act(Kind::changed));
        return out;
    }
    const std::optional<FloorElement> live = std::move(_g.liveElement);
    _g.liveElement.reset();
    // A commit needs a live form and design mode still on, so a plan locked in the middle of a
    // drag is not changed by the release.
    if (live && scene.design && drag.kind != FloorDragKind::pan) {
        FloorPointerAction commit = act(Kind::commit);
        commit.element = live;
        out.push_back(commit);
    }
    out.push_back(act(Kind::changed));
    return out;
}

// Ends the pointer like `up` but throws the result away: no tap, move or commit. The rest and
// change actions go out even for an unknown pointer, so a gesture's picture does not stay on
// screen.
FloorPointerActions FloorPointerMachine::cancel(int pointer) {
    FloorPointerActions out;
    const int at = indexOfPointer(_g.pointers, pointer);
    if (at >= 0) _g.pointers.removeAt(at);
    if (_g.pointers.size() < 2) _g.pinch.reset();
    out.push_back(act(Kind::gestureRest));
    if (_g.drag && _g.drag->pointer == pointer) _dropDrag();
    out.push_back(act(Kind::changed));
    return out;
}

}  // namespace corvane::widgets::floor
