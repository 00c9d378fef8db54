#pragma once

// The floor design's whole-plan actions: place a room or a hallway where the
// view shows free floor, create a room, lay the plan out anew, start over, or
// read it from a photo. Each hands the host one whole new plan and selects or
// refits on the view as the user expects.

#include "models/floor/floor_plan.h"
#include "platform/life_token.h"
#include "widgets/floor/floor_view_inputs.h"

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane::widgets::floor {

class FloorPaneLook;
class FloorPlanEdits;
class FloorPlanState;
class FloorSelectionCommands;

// Reads a plan from a photo (with the Where buttons it names, written with it by the host);
// none when the user stops or it fails.
using FloorPhotoReader = std::function<QCoro::Task<std::optional<FloorPhotoPlan>>(
    QWidget* context, models::FloorPlan plan, FloorPhotoRoomsAndPlan roomsAndPlan, QStringList rooms)>;

class FloorPlanDesigner {
public:
    // `context` is the widget its dialogs and the photo flow open over.
    FloorPlanDesigner(QWidget& context, const FloorPlanState& state, const FloorDesignActions& design,
                      const FloorPaneLook& look, FloorSelectionCommands& select, FloorPlanEdits& edits,
                      FloorPhotoReader fromPhoto);

    void placeRoom(const QString& name);
    // Where a new room goes: a free spot of the plan the viewport shows.
    models::FloorElement roomSpot(const QString& name) const;
    void addHall();
    void autoLayout();
    // The host makes the room and places it where the viewport shows a free spot, as one
    // action; `created` runs once it is made, and the room is selected.
    QCoro::Task<void> createRoom(QString name, std::function<void()> created);
    QCoro::Task<void> confirmReset();
    bool canReadPhoto() const { return bool(_fromPhoto); }
    QCoro::Task<void> fromPhoto();

private:
    // The plan's area the viewport shows above the strip.
    QRectF _viewInWorld() const;

    QWidget& _context;
    const FloorPlanState& _state;
    const FloorDesignActions& _design;
    const FloorPaneLook& _look;
    FloorSelectionCommands& _select;
    FloorPlanEdits& _edits;
    FloorPhotoReader _fromPhoto;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets::floor
