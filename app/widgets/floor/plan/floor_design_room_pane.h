#pragma once

// The design pane of a room: its name, its doors (each on a side, the armed
// one lit), its size typed or from a preset, the waiting area, and taking it
// off the plan. Every change is one whole new plan handed to the host.

#include "models/floor/floor_plan.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_selection_commands.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QWidget>

#include <functional>

namespace corvane::widgets::floor {

class FloorDesignRoomPane final : public QWidget {
    Q_OBJECT

public:
    // The view's roles this pane uses.
    struct Roles {
        const FloorPlanState& state;
        const FloorDesignActions& design;
        FloorSelectionCommands& select;
        FloorPlanEdits& edits;
    };

    // `invalidate`: the pane is built again at the next refresh even if the selection is the same.
    FloorDesignRoomPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts, std::function<void()> invalidate,
                        const models::FloorElement& room);

private:
    QWidget* _name();
    QWidget* _doors();
    QWidget* _door(int index, bool armed);
    QWidget* _size();
    QWidget* _hint();
    void _applySize();

    Roles _roles;
    PaneKit _kit;
    FloorDrafts& _drafts;
    std::function<void()> _invalidate;
    models::FloorElement _r;
};

}  // namespace corvane::widgets::floor
