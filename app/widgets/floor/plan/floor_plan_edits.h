#pragma once

// The changes of the whole plan the floor plan's parts hand the host through
// the view.

#include "models/floor/floor_plan.h"

#include <QCoroTask>

namespace corvane::widgets::floor {

class FloorPlanEdits {
public:
    // Hands the host a new plan; not waited for.
    virtual void savePlan(const models::FloorPlan& plan) = 0;
    // Shows a plan that replaces the whole design: nothing stays selected and the plan is
    // fitted anew (`fromOrigin`: from zoom 1 at the origin); handed to the host with `save`
    // (without, the host saved it already).
    virtual void replacePlan(const models::FloorPlan& plan, bool fromOrigin, bool save) = 0;
    virtual void toggleLock() = 0;
    virtual QCoro::Task<void> confirmNewDay() = 0;

protected:
    ~FloorPlanEdits() = default;
};

}  // namespace corvane::widgets::floor
