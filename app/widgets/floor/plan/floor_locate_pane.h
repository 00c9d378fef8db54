#pragma once

// The LOCATE pane: everyone who can be found now, staff and patients apart;
// tapping one lights them on the plan and names where they are in the toolbar.

#include "models/people/presence.h"
#include "widgets/floor/plan/floor_locating.h"
#include "widgets/floor/plan/floor_pane_look.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_state.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorLocatePane final : public QWidget {
    Q_OBJECT

public:
    // The view's roles this pane uses.
    struct Roles {
        const FloorPlanState& state;
        const FloorPaneLook& look;
        FloorLocating& locating;
    };

    FloorLocatePane(Roles roles, const PaneKit& kit);

private:
    QWidget* _chips(const QList<models::Presence>& people);

    Roles _roles;
    PaneKit _kit;
};

}  // namespace corvane::widgets::floor
