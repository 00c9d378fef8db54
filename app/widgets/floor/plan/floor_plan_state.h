#pragma once

// What the floor plan's parts read of the view: the host's data, the camera,
// the selection, the gesture under way and what the clocks say. Read-only: the
// view writes each of them, the parts ask it to through their commands.

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_key_stops.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::widgets::floor {

class FloorPlanScene;

class FloorPlanState {
public:
    // The host's data only: a part gets the host's actions it runs from the view, one group each.
    virtual const FloorViewData& data() const = 0;
    virtual const FloorCamera& camera() const = 0;
    virtual const FloorSelection& selection() const = 0;
    virtual const FloorGesture& gesture() const = 0;
    // The room or person the arrow keys are on, ringed while the viewport has the focus.
    virtual const std::optional<FloorKeyStop>& keyStop() const = 0;
    // The person lifted and carried now, if any.
    virtual std::optional<models::Presence> draggedPerson() const = 0;
    virtual const FloorPlanScene& scene() const = 0;
    virtual bool design() const = 0;
    virtual models::Timestamp now() const = 0;
    // The room that just refused a drop, while it flashes.
    virtual const std::optional<QString>& refusedName() const = 0;
    // The door openness of a room now (1 free, 0 in use).
    virtual double doorOpenness(const QString& name) const = 0;
    virtual bool glowRunning() const = 0;
    virtual double glowValue() const = 0;
    // The people who can be found now, in order.
    virtual QList<models::Presence> locatablePeople() const = 0;

protected:
    ~FloorPlanState() = default;
};

}  // namespace corvane::widgets::floor
