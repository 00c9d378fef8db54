#pragma once

// The design pane of the whole floor: add a room (a new one or one of the
// board's not yet placed), a hallway, lay out, read a plan from a photo, the
// icon colours, and start over.

#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QWidget>

#include <functional>

namespace corvane::widgets::floor {

class FloorPlanDesigner;

class FloorDesignFloorPane final : public QWidget {
    Q_OBJECT

public:
    // The view's roles this pane uses.
    struct Roles {
        // Whose theme the swatches are read from.
        QWidget& host;
        const FloorPlanState& state;
        const FloorDesignActions& design;
        FloorPlanEdits& edits;
        FloorPlanDesigner& designer;
    };

    // `invalidate`: the pane is built again at the next refresh even if the selection is the same.
    FloorDesignFloorPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts, std::function<void()> invalidate);

private:
    QWidget* _add(const QStringList& unplaced);
    QWidget* _swatches(const QString& label, int current, bool patients);

    Roles _roles;
    PaneKit _kit;
    FloorDrafts& _drafts;
    std::function<void()> _invalidate;
};

}  // namespace corvane::widgets::floor
