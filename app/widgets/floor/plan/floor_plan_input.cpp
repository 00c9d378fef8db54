#include "widgets/floor/plan/floor_plan_input.h"

#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_plan_tickers.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan/floor_viewport.h"

namespace corvane::widgets::floor {

FloorPlanInput::FloorPlanInput(FloorPlanView& view, FloorCamera& camera, FloorSelection& selection,
                               FloorPlanTickers& tickers, FloorInputHooks hooks)
    : _view(view), _camera(camera), _selection(selection), _tickers(tickers), _hooks(std::move(hooks)) {}

void FloorPlanInput::gestureStep() { _tickers.gestureStep(); }

void FloorPlanInput::gestureRest() { _tickers.gestureRest(); }

FloorPointerScene FloorPlanInput::_pointerScene() const {
    FloorPointerScene scene;
    scene.plan = &_view.data().plan;
    scene.people = &_view.data().people;
    scene.roomStates = &_view.data().roomStates;
    scene.camera = FloorTransform{_camera.zoom, _camera.pan};
    scene.viewHeight = _camera.viewSize.height();
    scene.design = _view.design();
    scene.selectedName = _selection.selectedName;
    scene.selectedDoorOf = _selection.selectedDoorOf;
    scene.selectedDoor = _selection.selectedDoor;
    scene.stripVisible = _view.scene().stripVisible();
    scene.tokens = [this] { return _view.scene().tokens(); };
    scene.stripPeople = [this] { return _view.scene().stripPeople(); };
    return scene;
}

void FloorPlanInput::_apply(const FloorPointerActions& actions) {
    using Kind = FloorPointerAction::Kind;
    for (const FloorPointerAction& a : actions) {
        switch (a.kind) {
            case Kind::changed: _view.refresh(); break;
            case Kind::repaint:
                // Only the lifted token and what it crosses are drawn again.
                _view.viewport()->update();
                emit _view.stateChanged();
                break;
            case Kind::camera:
                _camera.userMoved = true;
                _camera.zoom = a.camera.zoom;
                _camera.pan = a.camera.pan;
                break;
            case Kind::gestureStep: _tickers.gestureStep(); break;
            case Kind::gestureRest: _tickers.gestureRest(); break;
            case Kind::tap:
                if (a.drag) _tap(*a.drag);
                break;
            case Kind::select:
                _selection.selectedName = a.name;
                _selection.selectedPerson.reset();
                _view.refresh();
                break;
            case Kind::disarmDoor:
                _selection.selectedDoorOf.reset();
                _view.refresh();
                break;
            case Kind::commit:
                if (!a.element) break;
                _selection.selectedName = a.element->name();
                if (_view.data().onSavePlan)
                    launchFloorAction(_view.data().onSavePlan(_view.data().plan.withElement(*a.element)));
                break;
            case Kind::movePerson:
                if (a.person && _view.data().onMovePerson)
                    launchFloorAction(_view.data().onMovePerson(*a.person, a.room));
                break;
            case Kind::refuse: _tickers.flashRefusal(a.name); break;
        }
    }
}

void FloorPlanInput::pointerDown(int pointer, QPointF pos, bool mouse, bool primaryOnly, Qt::KeyboardModifiers mods) {
    _view.viewport()->setFocus(Qt::MouseFocusReason);
    _apply(_pointer.down(_pointerScene(), pointer, pos, mouse, primaryOnly, mods));
}

void FloorPlanInput::pointerMove(int pointer, QPointF pos) { _apply(_pointer.move(_pointerScene(), pointer, pos)); }

void FloorPlanInput::pointerUp(int pointer, QPointF pos) { _apply(_pointer.up(_pointerScene(), pointer, pos)); }

void FloorPlanInput::pointerCancel(int pointer) { _apply(_pointer.cancel(pointer)); }

void FloorPlanInput::_tap(const FloorDrag& drag) {
    switch (drag.kind) {
        case FloorDragKind::door:
            if (_selection.selectedDoorOf == drag.name && _selection.selectedDoor == drag.doorIndex)
                _selection.selectedDoorOf.reset();
            else
                _selection.selectedDoorOf = drag.name;
            _selection.selectedDoor = drag.doorIndex;
            _selection.selectedName = drag.name;
            _selection.selectedPerson.reset();
            break;
        case FloorDragKind::person:
            if (!drag.person) break;
            _selection.selectedPerson = drag.person->key();
            _selection.selectedName.reset();
            if (_view.design() && drag.person->isStaff()) _hooks.loadStatusLists();
            break;
        case FloorDragKind::pan: _view.deselect(); return;
        case FloorDragKind::move:
        case FloorDragKind::resize: {
            const auto e = drag.name ? _view.data().plan.byName(*drag.name) : std::nullopt;
            if (e && (_view.design() || !e->isHall())) {
                _selection.selectedName = e->name();
                _selection.selectedPerson.reset();
                _selection.selectedDoorOf.reset();
                _selection.composeWho.reset();
                _selection.composeWhat.reset();
            }
            break;
        }
    }
    _view.refresh();
}

void FloorPlanInput::zoomAt(QPointF view, double factor) {
    _camera.userMoved = true;
    const FloorTransform t = floor::zoomAt({_camera.zoom, _camera.pan}, view, factor);
    _camera.zoom = t.zoom;
    _camera.pan = t.pan;
    _view.refresh();
}

void FloorPlanInput::wheelScrolled(QPointF pos, QPointF delta, Qt::KeyboardModifiers mods) {
    // The wheel has no end: its gesture rests when the notches stop.
    _tickers.gestureStep();
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        zoomAt(pos, scrollZoomFactor(delta.y()));
        return;
    }
    // Scrolling pans without counting as the user's move: a resize still refits.
    _camera.pan -= delta;
    _view.viewport()->update();
    emit _view.stateChanged();
}

bool FloorPlanInput::keyPressed(int key, bool autoRepeat, bool) {
    if (autoRepeat)
        return key == Qt::Key_Equal || key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_0 ||
               key == Qt::Key_Escape;
    switch (key) {
        case Qt::Key_Equal:
        case Qt::Key_Plus: _view.zoomCenter(kZoomStep); return true;
        case Qt::Key_Minus: _view.zoomCenter(1 / kZoomStep); return true;
        case Qt::Key_0: _view.fit(); return true;
        case Qt::Key_Escape: _view.deselect(); return true;
        default: return false;
    }
}

}  // namespace corvane::widgets::floor
