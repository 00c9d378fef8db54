// The floor plan's input: one pointer state machine for mouse and touch, pinch,
// scroll, keys, taps and the five kinds of drag, the refusal flash and fit.

#include "models/floor/floor_geometry.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_state_ids.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <QLineF>

#include <cmath>

namespace corvane::widgets {

using namespace floor;
using models::FloorElement;

namespace {

// A press that moves less than this is a tap.
constexpr double kDragThreshold = 4;

int indexOfPointer(const QList<QPair<int, QPointF>>& pointers, int id) {
    for (int i = 0; i < pointers.size(); ++i)
        if (pointers.at(i).first == id) return i;
    return -1;
}

}  // namespace

std::optional<FloorElement> FloorPlanView::_elementAt(QPointF world) const {
    const QList<FloorElement>& elements = _data.plan.elements();
    const std::optional<int> i = elementIndexAt(elements, world);
    if (!i) return std::nullopt;
    return elements.at(*i);
}

bool FloorPlanView::_inStrip(QPointF view) const { return inStrip(_stripVisible(), view, _s.viewSize.height()); }

std::optional<int> FloorPlanView::_tokenAt(QPointF view) const {
    return tokenAt(_tokens(), view, FloorTransform{_s.zoom, _s.pan});
}

FloorDrag FloorPlanView::_begin(FloorDragKind kind, int pointer, QPointF start) {
    FloorDrag drag;
    drag.kind = kind;
    drag.pointer = pointer;
    drag.start = start;
    drag.startPan = _s.pan;
    return drag;
}

void FloorPlanView::_onDown(int pointer, QPointF pos, bool mouse, bool primaryOnly, Qt::KeyboardModifiers mods) {
    _viewport->setFocus(Qt::MouseFocusReason);
    const int at = indexOfPointer(_s.pointers, pointer);
    if (at >= 0)
        _s.pointers[at].second = pos;
    else
        _s.pointers.append({pointer, pos});
    if (_s.pointers.size() == 2) {
        const QPointF a = _s.pointers.at(0).second;
        const QPointF b = _s.pointers.at(1).second;
        const QPointF m = (a + b) / 2;
        _s.pinch = FloorPinch{std::max(1.0, QLineF(a, b).length()), _s.zoom, toWorld(m)};
        // A second finger ends any drag without saving it.
        _s.drag.reset();
        _s.liveElement.reset();
        _s.dragPoint.reset();
        _s.dropTarget.reset();
        _changed();
        return;
    }
    if (_s.pointers.size() > 2 || (mouse && !primaryOnly)) return;
    if (_s.pinch) return;
    const QPointF w = toWorld(pos);
    const bool designing = design();
    const std::optional<FloorElement> selected = _s.selectedName ? _data.plan.byName(*_s.selectedName) : std::nullopt;
    auto onElement = [&](FloorDragKind kind, const FloorElement& e) {
        FloorDrag d = _begin(kind, pointer, pos);
        d.name = e.name();
        d.original = e;
        return d;
    };
    if (designing && selected && drawableElement(*selected))
        if (const auto side = handleAt(*selected, w, _s.zoom)) {
            FloorDrag d = onElement(FloorDragKind::resize, *selected);
            d.edge = side;
            _s.drag = d;
            return;
        }
    if (const auto token = _tokenAt(pos)) {
        const QString key = _tokens().at(*token).key;
        std::optional<models::Presence> person;
        if (const auto it = _data.people.constFind(key); it != _data.people.constEnd()) person = *it;
        for (const models::Presence& p : _stripPeople())
            if (!person && p.key() == key) person = p;
        if (person) {
            FloorDrag d = _begin(FloorDragKind::person, pointer, pos);
            d.person = person;
            _s.drag = d;
            return;
        }
    }
    if (_inStrip(pos)) {
        _s.drag = _begin(FloorDragKind::pan, pointer, pos);
        return;
    }
    if (designing && _s.selectedDoorOf) {
        if (const auto armed = _data.plan.byName(*_s.selectedDoorOf)) {
            if (inArmedReach(*armed, w, _s.zoom)) {
                FloorDrag d = onElement(FloorDragKind::door, *armed);
                d.doorIndex = _s.selectedDoor;
                _s.drag = d;
                return;
            }
        }
        _s.selectedDoorOf.reset();
        _changed();
    }
    const std::optional<FloorElement> hit = _elementAt(w);
    if (!hit) {
        _s.drag = _begin(FloorDragKind::pan, pointer, pos);
        return;
    }
    if (designing && hit->isRoom()) {
        const int door = doorAt(*hit, w, _s.zoom);
        if (door >= 0) {
            _s.selectedName = hit->name();
            _s.selectedPerson.reset();
            FloorDrag d = onElement(FloorDragKind::door, *hit);
            d.doorIndex = door;
            _s.drag = d;
            _changed();
            return;
        }
    }
    if (!designing) {
        _s.drag = onElement(FloorDragKind::move, *hit);
        return;
    }
    if (mods & Qt::ShiftModifier) {
        FloorDrag d = onElement(FloorDragKind::resize, *hit);
        d.edge = models::nearestFloorEdge(*hit, w.x() - hit->x(), w.y() - hit->y());
        _s.drag = d;
        _s.selectedName = hit->name();
        _s.selectedPerson.reset();
        _changed();
        return;
    }
    _s.drag = onElement(FloorDragKind::move, *hit);
}

void FloorPlanView::_onMove(int pointer, QPointF pos) {
    const int at = indexOfPointer(_s.pointers, pointer);
    if (at >= 0) _s.pointers[at].second = pos;
    if (_s.pinch && _s.pointers.size() >= 2) {
        const QPointF a = _s.pointers.at(0).second;
        const QPointF b = _s.pointers.at(1).second;
        const QPointF m = (a + b) / 2;
        const double d = QLineF(a, b).length();
        _s.userMoved = true;
        const double z = clampZoom(_s.pinch->startZoom * d / _s.pinch->startDistance);
        _s.zoom = z;
        _s.pan = m - _s.pinch->focus * z;
        _gestureStep();
        _changed();
        return;
    }
    if (!_s.drag || _s.drag->pointer != pointer) return;
    FloorDrag& drag = *_s.drag;
    const QPointF delta = pos - drag.start;
    if (!drag.moved) {
        if (std::hypot(delta.x(), delta.y()) < kDragThreshold) return;
        drag.moved = true;
    }
    const bool designing = design();
    switch (drag.kind) {
        case FloorDragKind::pan:
            _s.userMoved = true;
            _s.pan = drag.startPan + delta;
            _gestureStep();
            break;
        case FloorDragKind::person: {
            _s.dragPoint = pos;
            if (_inStrip(pos)) {
                _s.dropTarget.reset();
            } else {
                const auto e = _elementAt(toWorld(pos));
                _s.dropTarget = e ? std::optional<QString>(e->name()) : std::nullopt;
            }
            // Only the lifted token and what it crosses are drawn again.
            _viewport->update();
            emit stateChanged();
            return;
        }
        case FloorDragKind::door:
            if (!designing || !drag.original) return;
            {
                const QPointF local = toWorld(pos) - QPointF(drag.original->x(), drag.original->y());
                const models::FloorDoorSpot spot = models::doorFromPoint(*drag.original, local.x(), local.y());
                _s.liveElement = drag.original->withDoor(drag.doorIndex, spot.side, spot.at);
            }
            break;
        case FloorDragKind::resize:
            if (!designing || !drag.original || !drag.edge) return;
            _s.liveElement = models::resizeFloorEdge(*drag.original, *drag.edge, _data.plan.elements(),
                                                     delta.x() / _s.zoom, delta.y() / _s.zoom);
            break;
        case FloorDragKind::move:
            if (!designing || !drag.original) return;
            {
                const models::FloorPoint p = models::snapFloorPosition(*drag.original, _data.plan.elements(),
                                                                       drag.original->x() + delta.x() / _s.zoom,
                                                                       drag.original->y() + delta.y() / _s.zoom);
                _s.liveElement = drag.original->copyWith({.x = p.x, .y = p.y});
            }
            break;
    }
    _viewport->update();
    emit stateChanged();
}

void FloorPlanView::_onUp(int pointer, QPointF pos) {
    const int at = indexOfPointer(_s.pointers, pointer);
    if (at >= 0) _s.pointers.removeAt(at);
    if (_s.pointers.size() < 2 && _s.pinch) {
        _s.pinch.reset();
        _gestureRest();
    }
    if (!_s.drag || _s.drag->pointer != pointer) return;
    const FloorDrag drag = *_s.drag;
    _s.drag.reset();
    if (drag.kind == FloorDragKind::pan) _gestureRest();
    if (!drag.moved) {
        _tap(drag);
        return;
    }
    if (drag.kind == FloorDragKind::person && drag.person) {
        const QPointF point = _s.dragPoint.value_or(pos);
        const std::optional<QString> target = _s.dropTarget;
        _s.dragPoint.reset();
        _s.dropTarget.reset();
        const models::Presence person = *drag.person;
        if (_inStrip(point)) {
            if (person.room() && !person.room()->isEmpty() && _data.onMovePerson)
                launchFloorAction(_data.onMovePerson(person, std::nullopt));
        } else if (const auto e = target ? _data.plan.byName(*target) : std::nullopt) {
            const auto entry = _data.roomStates.constFind(e->name());
            const bool blocked = e->isRoom() && entry != _data.roomStates.constEnd() && entry->stateId() == kBlocked;
            if (blocked) {
                _refuse(e->name());
            } else if (!(person.room() == e->name() && _data.people.contains(person.key())) && _data.onMovePerson) {
                launchFloorAction(_data.onMovePerson(person, e->name()));
            }
        }
        _changed();
        return;
    }
    const std::optional<FloorElement> live = std::move(_s.liveElement);
    _s.liveElement.reset();
    if (live && design() && drag.kind != FloorDragKind::pan) {
        _s.selectedName = live->name();
        if (_data.onSavePlan) launchFloorAction(_data.onSavePlan(_data.plan.withElement(*live)));
    }
    _changed();
}

void FloorPlanView::_onCancel(int pointer) {
    const int at = indexOfPointer(_s.pointers, pointer);
    if (at >= 0) _s.pointers.removeAt(at);
    if (_s.pointers.size() < 2) _s.pinch.reset();
    _gestureRest();
    if (_s.drag && _s.drag->pointer == pointer) {
        _s.drag.reset();
        _s.liveElement.reset();
        _s.dragPoint.reset();
        _s.dropTarget.reset();
    }
    _changed();
}

void FloorPlanView::_tap(const FloorDrag& drag) {
    switch (drag.kind) {
        case FloorDragKind::door:
            if (_s.selectedDoorOf == drag.name && _s.selectedDoor == drag.doorIndex)
                _s.selectedDoorOf.reset();
            else
                _s.selectedDoorOf = drag.name;
            _s.selectedDoor = drag.doorIndex;
            _s.selectedName = drag.name;
            _s.selectedPerson.reset();
            break;
        case FloorDragKind::person:
            if (!drag.person) break;
            _s.selectedPerson = drag.person->key();
            _s.selectedName.reset();
            if (design() && drag.person->isStaff()) _loadPaneLists();
            break;
        case FloorDragKind::pan: deselect(); return;
        case FloorDragKind::move:
        case FloorDragKind::resize: {
            const auto e = drag.name ? _data.plan.byName(*drag.name) : std::nullopt;
            if (e && (design() || !e->isHall())) {
                _s.selectedName = e->name();
                _s.selectedPerson.reset();
                _s.selectedDoorOf.reset();
                _s.composeWho.reset();
                _s.composeWhat.reset();
            }
            break;
        }
    }
    _changed();
}

void FloorPlanView::deselect() {
    _s.selectedName.reset();
    _s.selectedPerson.reset();
    _s.selectedDoorOf.reset();
    _s.composeWho.reset();
    _s.composeWhat.reset();
    _changed();
}

void FloorPlanView::_refuse(const QString& name) {
    if (_refuseTimer) _refuseTimer();
    _s.refusedName = name;
    const platform::LifeWatch life = _life.watch();
    _refuseTimer = _timers->start(std::chrono::milliseconds(kRefuseFlashMs), false, [this, life] {
        if (!life.alive()) return;
        _refuseTimer = nullptr;
        _s.refusedName.reset();
        _changed();
    });
}

void FloorPlanView::_loadPaneLists() {
    if ((_s.paneLists && !_s.paneLists->isEmpty()) || !_data.loadStatusLists) return;
    auto load = _data.loadStatusLists;
    const platform::LifeWatch life = _life.watch();
    [](FloorPlanView* view, std::function<QCoro::Task<QList<models::StatusList>>()> load,
       platform::LifeWatch life) -> QCoro::Task<void> {
        QList<models::StatusList> lists;
        try {
            QCoro::Task<QList<models::StatusList>> loading = load();
            lists = co_await std::move(loading);
        } catch (...) {
            // A failed load leaves the lists empty, so a later tap tries again.
            co_return;
        }
        if (!life.alive()) co_return;
        view->_s.paneLists = lists;
        ++view->_dataGen;
        view->_changed();
    }(this, std::move(load), life);
}

void FloorPlanView::_zoomAt(QPointF view, double factor) {
    _s.userMoved = true;
    const FloorTransform t = zoomAt({_s.zoom, _s.pan}, view, factor);
    _s.zoom = t.zoom;
    _s.pan = t.pan;
    _changed();
}

void FloorPlanView::_gestureStep() {
    _viewport->setGesturing(true);
    if (_gestureTimer) _gestureTimer();
    const platform::LifeWatch life = _life.watch();
    _gestureTimer = _timers->start(std::chrono::milliseconds(kGestureRestMs), false, [this, life] {
        if (!life.alive()) return;
        _gestureTimer = nullptr;
        _viewport->setGesturing(false);
    });
}

void FloorPlanView::_gestureRest() {
    if (_gestureTimer) _gestureTimer();
    _gestureTimer = nullptr;
    _viewport->setGesturing(false);
}

void FloorPlanView::zoomCenter(double factor) {
    // The toolbar's and the keys' zoom is one step, drawn sharp at once.
    _gestureRest();
    _zoomAt(QPointF(_s.viewSize.width() / 2, _s.viewSize.height() / 2), factor);
}

void FloorPlanView::fit() {
    _gestureRest();
    const FloorFit f = fitPlan(_data.plan.elements(), _s.viewSize, _stripVisible());
    if (f.fitted) _s.fitted = true;
    _s.zoom = f.transform.zoom;
    _s.pan = f.transform.pan;
    _syncFitLabel();
    _viewport->update();
    emit stateChanged();
}

void FloorPlanView::_onScroll(QPointF pos, QPointF delta, Qt::KeyboardModifiers mods) {
    // The wheel has no end: its gesture rests when the notches stop.
    _gestureStep();
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        _zoomAt(pos, scrollZoomFactor(delta.y()));
        return;
    }
    // Scrolling pans without counting as the user's move: a resize still refits.
    _s.pan -= delta;
    _viewport->update();
    emit stateChanged();
}

bool FloorPlanView::_onKey(int key, bool autoRepeat, bool) {
    if (autoRepeat)
        return key == Qt::Key_Equal || key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_0 ||
               key == Qt::Key_Escape;
    switch (key) {
        case Qt::Key_Equal:
        case Qt::Key_Plus: zoomCenter(kZoomStep); return true;
        case Qt::Key_Minus: zoomCenter(1 / kZoomStep); return true;
        case Qt::Key_0: fit(); return true;
        case Qt::Key_Escape: deselect(); return true;
        default: return false;
    }
}

}  // namespace corvane::widgets
