#pragma once

// The design pane of a room: its name, its doors (each on a side, the armed
// one lit), its size typed or from a preset, the waiting area, and taking it
// off the plan. Every change is one whole new plan handed to the host.

#include "models/floor/floor_plan.h"
#include "widgets/floor/plan/floor_pane_context.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorDesignRoomPane final : public QWidget {
    Q_OBJECT

public:
    FloorDesignRoomPane(const FloorPaneContext& context, const models::FloorElement& room);

private:
    QWidget* _name();
    QWidget* _doors();
    QWidget* _door(int index, bool armed);
    QWidget* _size();
    QWidget* _hint();
    void _applySize();

    FloorPaneContext _c;
    models::FloorElement _r;
};

}  // namespace corvane::widgets::floor
