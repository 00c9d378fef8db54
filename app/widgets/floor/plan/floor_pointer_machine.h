#pragma once

// The floor plan's pointer state machine: presses, moves, releases and cancels
// of the mouse and of each finger go in, with what lies under them; what the
// view must do comes out as a list of actions. It owns the gesture under way
// (the pointers down, the drag or pinch, the live element and the drop target)
// and nothing else, so it runs without a widget.

#include "models/floor/floor_plan.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_hit_tests.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvane::widgets::floor {

// What the machine reads at each event.
struct FloorPointerScene {
    const models::FloorPlan* plan = nullptr;
    const QMap<QString, models::Presence>* people = nullptr;
    const QMap<QString, models::RoomStateEntry>* roomStates = nullptr;
    FloorTransform camera;
    double viewHeight = 0;
    bool design = false;
    std::optional<QString> selectedName;
    std::optional<QString> selectedDoorOf;
    int selectedDoor = 0;
    bool stripVisible = false;
    // Asked only when a press may land on a token.
    std::function<QList<FloorTokenSpot>()> tokens;
    std::function<QList<models::Presence>()> stripPeople;
};

struct FloorPointerAction {
    enum class Kind {
        changed,      // the selection or the gesture changed: rebuild and redraw
        repaint,      // only the picture changed
        camera,       // the user moved the plan to `camera`
        gestureStep,  // a step of a pan or pinch
        gestureRest,  // the pan or pinch ended
        tap,          // a press let go where it went down: `drag` says on what
        select,       // select the element `name` (a pressed door, a Shift-resize)
        disarmDoor,   // a press away from the armed door lets it go
        commit,       // select `element` and save it to the plan
        movePerson,   // drop `person` into `room` (none: off the plan)
        refuse,       // the room `name` refuses the drop
    };
    Kind kind = Kind::changed;
    FloorTransform camera;
    std::optional<FloorDrag> drag;
    QString name;
    std::optional<models::FloorElement> element;
    std::optional<models::Presence> person;
    std::optional<QString> room;
};

using FloorPointerActions = std::vector<FloorPointerAction>;

class FloorPointerMachine {
public:
    // A press that moves less than this is a tap.
    static constexpr double kDragThreshold = 4;

    const FloorGesture& gesture() const { return _g; }
    // The person lifted and carried now, if any.
    std::optional<models::Presence> draggedPerson() const;

    // `mouse`: the mouse rather than a finger; `primaryOnly`: only its left button is down.
    FloorPointerActions down(const FloorPointerScene& scene, int pointer, QPointF pos, bool mouse, bool primaryOnly,
                             Qt::KeyboardModifiers mods);
    FloorPointerActions move(const FloorPointerScene& scene, int pointer, QPointF pos);
    FloorPointerActions up(const FloorPointerScene& scene, int pointer, QPointF pos);
    FloorPointerActions cancel(int pointer);
    // A drag whose element left the plan ends, unsaved.
    void forgetGone(const models::FloorPlan& plan);

private:
    FloorDrag _begin(FloorDragKind kind, int pointer, QPointF start, const FloorPointerScene& scene) const;
    FloorDrag _onElement(FloorDragKind kind, int pointer, QPointF pos, const models::FloorElement& element,
                         const FloorPointerScene& scene) const;
    // What a press takes hold of, first to last: the selected element's handle, a
    // person, the strip, the armed door, an element, else the floor (a pan).
    FloorDrag _grab(const FloorPointerScene& scene, int pointer, QPointF pos, Qt::KeyboardModifiers mods,
                    FloorPointerActions& out) const;
    std::optional<FloorDrag> _grabHandle(const FloorPointerScene& scene, int pointer, QPointF pos, QPointF world) const;
    std::optional<FloorDrag> _grabPerson(const FloorPointerScene& scene, int pointer, QPointF pos) const;
    FloorDrag _grabElement(const FloorPointerScene& scene, int pointer, QPointF pos, QPointF world,
                           Qt::KeyboardModifiers mods, FloorPointerActions& out) const;
    // The dragged element as the pointer now shapes it; none when nothing is reshaped.
    std::optional<models::FloorElement> _reshaped(const FloorPointerScene& scene, const FloorDrag& drag, QPointF pos,
                                                  QPointF delta) const;
    std::optional<models::FloorElement> _elementAt(const FloorPointerScene& scene, QPointF world) const;
    void _dropDrag();

    FloorGesture _g;
};

}  // namespace corvane::widgets::floor
