#pragma once

// The side pane of a room in use mode: the room's state and age, composing a
// page for the room (who, what, send), the state chips, and who has been in
// the room today.

#include "models/floor/floor_plan.h"
#include "models/rooms/room_state.h"
#include "widgets/floor/plan/floor_pane_look.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_selection_commands.h"

#include <QWidget>

#include <optional>

namespace corvane::widgets::floor {

class FloorRoomPane final : public QWidget {
    Q_OBJECT

public:
    // The view's roles this pane uses.
    struct Roles {
        const FloorPlanState& state;
        const FloorRoomStateActions& roomStates;
        const FloorPageActions& pages;
        const FloorPaneLook& look;
        FloorSelectionCommands& select;
    };

    FloorRoomPane(Roles roles, const PaneKit& kit, PaneLiveTexts& live, const models::FloorElement& element);

private:
    QWidget* _title(const std::optional<models::RoomStateEntry>& entry, const QList<models::RoomStateButton>& buttons);
    QList<QWidget*> _compose();
    QWidget* _states(const std::optional<models::RoomStateEntry>& entry, const QList<models::RoomStateButton>& buttons);
    QWidget* _history();

    Roles _roles;
    PaneKit _kit;
    PaneLiveTexts& _live;
    QString _room;
};

}  // namespace corvane::widgets::floor
