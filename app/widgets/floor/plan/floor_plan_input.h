#pragma once

// The floor plan's input: takes what the viewport hands on (pointers, the wheel,
// keys, native zooms), runs the presses through the pointer state machine and
// carries out what it asks: moves the camera, changes the selection, saves a
// moved element through the plan edits and a moved person through the host's
// callback, flashes a refusal. The
// view owns the camera and the selection and changes them as this part asks
// through their commands; the gesture under way is this part's own.

#include "widgets/floor/plan/floor_camera_commands.h"
#include "widgets/floor/plan/floor_key_stops.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_pointer_machine.h"
#include "widgets/floor/plan/floor_selection_commands.h"
#include "widgets/floor/plan/floor_view_state.h"
#include "widgets/floor/plan/floor_viewport_input.h"

#include <functional>
#include <optional>

namespace corvane::widgets::floor {

class FloorPlanTickers;

// What the input asks of the view besides the camera and the selection.
struct FloorInputHooks {
    // The viewport has a new size.
    std::function<void(QSizeF size)> resized;
    // Draws the viewport again and tells, without rebuilding the toolbar or the pane.
    std::function<void()> redraw;
    // A press takes the keyboard focus to the viewport.
    std::function<void()> focus;
    // The arrow keys moved the ring to another room or person (none: it left the plan).
    std::function<void(const std::optional<FloorKeyStop>& stop)> keyStopMoved;
};

class FloorPlanInput final : public FloorViewportInput {
public:
    FloorPlanInput(const FloorPlanState& state, const FloorPersonActions& people, FloorCameraCommands& camera,
                   FloorSelectionCommands& select, FloorPlanEdits& edits, FloorPlanTickers& tickers,
                   FloorInputHooks hooks);

    const FloorGesture& gesture() const { return _pointer.gesture(); }
    // The person lifted and carried now, if any.
    std::optional<models::Presence> draggedPerson() const { return _pointer.draggedPerson(); }
    // A drag whose element or person has left the plan ends, unsaved.
    void forgetGone(const models::FloorPlan& plan) { _pointer.forgetGone(plan); }
    // The room or person the arrow keys are on; Enter or Space opens its pane.
    const std::optional<FloorKeyStop>& keyStop() const { return _keyStop; }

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
    // The arrow keys: the ring goes `step` stops on and the plan scrolls to show it.
    void _stepKeyStop(int step);
    // Enter or Space: the stop's pane opens, as a tap on it opens it.
    bool _openKeyStop();

    const FloorPlanState& _state;
    // A person dropped on a room moves there.
    const FloorPersonActions& _people;
    FloorCameraCommands& _camera;
    FloorSelectionCommands& _select;
    FloorPlanEdits& _edits;
    FloorPlanTickers& _tickers;
    FloorInputHooks _hooks;
    FloorPointerMachine _pointer;
    std::optional<FloorKeyStop> _keyStop;
};

}  // namespace corvane::widgets::floor
