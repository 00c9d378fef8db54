#pragma once

// The floor plan's input: takes what the viewport hands on (pointers, the wheel,
// keys, native zooms), runs the presses through the pointer state machine and
// carries out what it asks: moves the camera, changes the selection, saves a
// moved element or person through the host's callbacks, flashes a refusal. The
// view owns the camera and the selection and lends them here; the gesture under
// way is this part's own.

#include "widgets/floor/plan/floor_pointer_machine.h"
#include "widgets/floor/plan/floor_view_state.h"
#include "widgets/floor/plan/floor_viewport_input.h"

#include <functional>
#include <optional>

namespace corvane::widgets {
class FloorPlanView;
}

namespace corvane::widgets::floor {

class FloorPlanTickers;

// What the input asks of the view besides its public operations.
struct FloorInputHooks {
    // The viewport has a new size.
    std::function<void(QSizeF size)> resized;
    // A staff member was selected in design mode: the pane's status lists are wanted.
    std::function<void()> loadStatusLists;
};

class FloorPlanInput final : public FloorViewportInput {
public:
    FloorPlanInput(FloorPlanView& view, FloorCamera& camera, FloorSelection& selection, FloorPlanTickers& tickers,
                   FloorInputHooks hooks);

    const FloorGesture& gesture() const { return _pointer.gesture(); }
    // The person lifted and carried now, if any.
    std::optional<models::Presence> draggedPerson() const { return _pointer.draggedPerson(); }
    // A drag whose element or person has left the plan ends, unsaved.
    void forgetGone(const models::FloorPlan& plan) { _pointer.forgetGone(plan); }

    void pointerDown(int pointer, QPointF pos, bool mouse, bool primaryOnly, Qt::KeyboardModifiers mods) override;
    void pointerMove(int pointer, QPointF pos) override;
    void pointerUp(int pointer, QPointF pos) override;
    void pointerCancel(int pointer) override;
    void wheelScrolled(QPointF pos, QPointF delta, Qt::KeyboardModifiers mods) override;
    bool keyPressed(int key, bool autoRepeat, bool keypad) override;
    void gestureStep() override;
    void gestureRest() override;
    void zoomAt(QPointF view, double factor) override;
    void viewportResized(QSizeF size) override { _hooks.resized(size); }

private:
    FloorPointerScene _pointerScene() const;
    void _apply(const FloorPointerActions& actions);
    void _tap(const FloorDrag& drag);

    FloorPlanView& _view;
    FloorCamera& _camera;
    FloorSelection& _selection;
    FloorPlanTickers& _tickers;
    FloorInputHooks _hooks;
    FloorPointerMachine _pointer;
};

}  // namespace corvane::widgets::floor
