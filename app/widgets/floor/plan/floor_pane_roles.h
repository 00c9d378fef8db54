#pragma once

// What the side pane may read of the view and ask of it, role by role: those
// of all its panes together. It hands each pane only the roles that pane uses
// (the pane's own `Roles`).

#include "widgets/floor/plan/floor_locating.h"
#include "widgets/floor/plan/floor_pane_look.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_selection_commands.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorPlanDesigner;

struct FloorPaneRoles {
    // The widget the panes' dialogs open over and their theme is read from.
    QWidget& host;
    const FloorPlanState& state;
    // The host's actions the panes run, a group each.
    const FloorPersonActions& people;
    const FloorRoomStateActions& roomStates;
    const FloorPageActions& pages;
    const FloorDesignActions& design;
    const FloorPaneLook& look;
    FloorSelectionCommands& select;
    FloorLocating& locating;
    FloorPlanEdits& edits;
    // The design panes' whole-plan actions.
    FloorPlanDesigner& designer;
};

}  // namespace corvane::widgets::floor
