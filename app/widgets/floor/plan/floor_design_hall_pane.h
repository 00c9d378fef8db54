#pragma once

// The design pane of a hallway: its name, a size preset, stretching it to its
// neighbours, and removing it.

#include "models/floor/floor_plan.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_selection_commands.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorDesignHallPane final : public QWidget {
    Q_OBJECT

public:
    // The view's roles this pane uses.
    struct Roles {
        const FloorPlanState& state;
        FloorSelectionCommands& select;
        FloorPlanEdits& edits;
    };

    FloorDesignHallPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts, const models::FloorElement& hall);

private:
    QWidget* _name();

    Roles _roles;
    PaneKit _kit;
    FloorDrafts& _drafts;
    models::FloorElement _a;
};

}  // namespace corvane::widgets::floor
