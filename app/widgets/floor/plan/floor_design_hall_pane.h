#pragma once

// The design pane of a hallway: its name, a size preset, stretching it to its
// neighbours, and removing it.

#include "models/floor/floor_plan.h"
#include "widgets/floor/plan/floor_pane_context.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorDesignHallPane final : public QWidget {
    Q_OBJECT

public:
    FloorDesignHallPane(const FloorPaneContext& context, const models::FloorElement& hall);

private:
    QWidget* _name();

    FloorPaneContext _c;
    models::FloorElement _a;
};

}  // namespace corvane::widgets::floor
