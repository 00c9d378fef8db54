/*
 * Turns viewport events into commands to the camera, the selection, the plan edits and the
 * tickers. A pointer event goes to the state machine, mostly with a newly built scene, and the
 * actions it returns are carried out in order by _apply. Wheel, zoom and key events skip the
 * machine and call the commands directly. The key ring's stop is kept between presses, so it is
 * checked against the present plan before it is opened.
 */
#include "widgets/floor/plan/floor_plan_input.h"

#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_plan_tickers.h"

namespace corvane::widgets::floor {

FloorPlanInput::FloorPlanInput(const FloorPlanState& state, const FloorPersonActions& people,
                               FloorCameraCommands& camera, FloorSelectionCommands& select, FloorPlanEdits& edits,
                               FloorPlanTickers& tickers, FloorInputHooks hooks)
    : _state(state),
      _people(people),
      _camera(camera),
      _select(select),
      _edits(edits),
      _tickers(tickers),
      _hooks(std::move(hooks)) {}

void FloorPlanInput::gestureStep() { _tickers.gestureStep(); }

void FloorPlanInput::gestureRest() { _tickers.gestureRest(); }

// The scene points into the state's own data, so it serves one event and must not be kept past a
// change of that data.
FloorPointerScene FloorPlanInput::_pointerScene() const {
    const FloorCamera& camera = _state.camera();
    const FloorSelection& selection = _state.selection();
    FloorPointerScene scene;
    scene.plan = &_state.data().plan;
    scene.people = &_state.data().people;
    scene.roomStates = &_state.data().roomStates;
    scene.camera = FloorTransform{camera.zoom, camera.pan};
    scene.viewHeight = camera.viewSize.height();
    scene.design = _state.design();
    scene.selectedName = selection.selectedName;
    scene.selectedDoorOf = selection.selectedDoorOf;
    scene.selectedDoor = selection.selectedDoor;
    scene.stripVisible = _state.scene().stripVisible();
    // Given as functions so that the token and strip lists are worked out only when the machine
    // asks for them.
    scene.tokens = [this] { return _state.scene().tokens(); };
    scene.stripPeople = [this] { return _state.scene().stripPeople(); };
    return scene;
}

// Actions run in list order, and one that lacks its drag, element or person is skipped.
void FloorPlanInput::_apply(const FloorPointerActions& actions) {
    using Kind = FloorPointerAction::Kind;
    for (const FloorPointerAction& a : actions) {
        switch (a.kind) {
            case Kind::changed: _select.refresh(); break;
            case Kind::repaint:
                // Only the lifted token and what it crosses are drawn again.
                _hooks.redraw();
                break;
            case Kind::camera: _camera.moveCamera(a.camera); break;
            case Kind::gestureStep: _tickers.gestureStep(); break;
            case Kind::gestureRest: _tickers.gestureRest(); break;
            case Kind::tap:
                if (a.drag) _tap(*a.drag);
                break;
            case Kind::select: _select.selectElement(a.name); break;
            case Kind::disarmDoor: _select.disarmDoor(); break;
            case Kind::commit:
                if (!a.element) break;
                _select.keepSelected(a.element->name());
                // The element is put into the plan as it is now, not as it was when the drag
                // began, so other changes made meanwhile stay.
                _edits.savePlan(_state.data().plan.withElement(*a.element));
                break;
            case Kind::movePerson:
                // Started without being waited for, so the remaining actions follow at once.
                if (a.person && _people.onMovePerson) launchFloorAction(_people.onMovePerson(*a.person, a.room));
                break;
            case Kind::refuse: _tickers.flashRefusal(a.name); break;
        }
    }
}

void FloorPlanInput::pointerDown(int pointer, QPointF pos, bool mouse, bool primaryOnly, Qt::KeyboardModifiers mods) {
    _hooks.focus();
    _apply(_pointer.down(_pointerScene(), pointer, pos, mouse, primaryOnly, mods));
}

void FloorPlanInput::pointerMove(int pointer, QPointF pos) { _apply(_pointer.move(_pointerScene(), pointer, pos)); }

void FloorPlanInput::pointerUp(int pointer, QPointF pos) { _apply(_pointer.up(_pointerScene(), pointer, pos)); }

void FloorPlanInput::pointerCancel(int pointer) { _apply(_pointer.cancel(pointer)); }

// Cases that change the selection return and leave the redraw to that command. Those that find
// nothing to select break out to the refresh at the end.
void FloorPlanInput::_tap(const FloorDrag& drag) {
    // Each tap changes the selection and rebuilds once.
    switch (drag.kind) {
        case FloorDragKind::door: _select.tapDoor(drag.name, drag.doorIndex); return;
        case FloorDragKind::person:
            if (!drag.person) break;
            _select.selectPerson(drag.person->key());
            return;
        case FloorDragKind::pan: _select.deselect(); return;
        case FloorDragKind::move:
        case FloorDragKind::resize: {
            const auto e = drag.name ? _state.data().plan.byName(*drag.name) : std::nullopt;
            // A hallway can be selected only in design mode, a room in either mode. The lookup can
            // also find nothing if the element has left the plan.
            if (e && (_state.design() || !e->isHall())) {
                _select.selectOnly(e->name());
                return;
            }
            break;
        }
    }
    _select.refresh();
}

void FloorPlanInput::zoomAt(QPointF view, double factor) {
    const FloorCamera& camera = _state.camera();
    // The qualifier is needed: inside the class, plain zoomAt would find this method and not the
    // free function.
    _camera.moveCamera(floor::zoomAt({camera.zoom, camera.pan}, view, factor));
    _select.refresh();
}

void FloorPlanInput::wheelScrolled(QPointF pos, QPointF delta, Qt::KeyboardModifiers mods) {
    // The wheel has no end: its gesture rests when the notches stop.
    _tickers.gestureStep();
    // With Ctrl or Meta held, only the vertical part of the scroll counts, as a zoom about the
    // pointer.
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        zoomAt(pos, scrollZoomFactor(delta.y()));
        return;
    }
    // Scrolling pans without counting as the user's move: a resize still refits.
    _camera.scrollBy(delta);
}

// Returns whether the plan took the key. Arrows are handled ahead of the repeat check, so holding
// one keeps stepping the ring.
bool FloorPlanInput::keyPressed(int key, bool autoRepeat, bool) {
    switch (key) {
        case Qt::Key_Right:
        case Qt::Key_Down: _stepKeyStop(1); return true;
        case Qt::Key_Left:
        case Qt::Key_Up: _stepKeyStop(-1); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A held key opens once; without a ring the key is not the plan's.
            return autoRepeat ? _keyStop.has_value() : _openKeyStop();
        default: break;
    }
    // Held zoom, fit and Escape keys are claimed but do nothing more, so one press of plus is one
    // zoom step. This list must match the switch below, or a new key would be taken when pressed
    // and passed on when repeated.
    if (autoRepeat)
        return key == Qt::Key_Equal || key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_0 ||
               key == Qt::Key_Escape;
    switch (key) {
        case Qt::Key_Equal:
        case Qt::Key_Plus: _camera.zoomCenter(kZoomStep); return true;
        case Qt::Key_Minus: _camera.zoomCenter(1 / kZoomStep); return true;
        case Qt::Key_0: _camera.fit(); return true;
        case Qt::Key_Escape: _select.deselect(); return true;
        default: return false;
    }
}

// The stops are listed anew at each press, so the step follows the plan as it stands.
void FloorPlanInput::_stepKeyStop(int step) {
    _keyStop = floorKeyStep(floorKeyStops(_state), _keyStop, step);
    if (_keyStop && _keyStop->kind == FloorKeyStop::Kind::element) {
        // A room out of sight comes to the middle of the view.
        const std::optional<FloorKeyRing> ring = floorKeyRing(_state, *_keyStop);
        const QRectF view(QPointF(0, 0), _state.camera().viewSize);
        // A box only partly in view counts as out of sight too. In an 800 by 600 view, a 100 by 60
        // box centered at (900, 300) reaches past the right edge, and the scroll is (900 - 400,
        // 300 - 300) = (500, 0).
        if (ring && !view.contains(ring->box)) _camera.scrollBy(ring->box.center() - view.center());
    }
    // Told after the scroll, and also when no stop is left, so the view can drop the ring.
    _hooks.keyStopMoved(_keyStop);
}

bool FloorPlanInput::_openKeyStop() {
    const std::optional<FloorKeyStop> stop = _keyStop;
    // The stop may have left the plan since the last arrow press; false then lets the key go on to
    // others.
    if (!stop || !floorKeyStops(_state).contains(*stop)) return false;
    // For a person the stop's name is used as the key that selectPerson takes, the same value a
    // tap passes.
    if (stop->kind == FloorKeyStop::Kind::person)
        _select.selectPerson(stop->name);
    else
        _select.selectOnly(stop->name);
    return true;
}

}  // namespace corvane::widgets::floor
