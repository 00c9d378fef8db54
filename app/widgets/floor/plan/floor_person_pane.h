#pragma once

// The side pane of a person: who and where, a patient's label, a staff
// member's day, the status chips with a patient's countdown, the status words
// of staff while designing, where to move the person, checking out, and the
// day's history.

#include "models/people/presence.h"
#include "models/people/status_list.h"
#include "widgets/floor/plan/floor_pane_look.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_selection_commands.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QList>
#include <QWidget>

#include <optional>

namespace corvane::widgets::floor {

class FloorPersonPane final : public QWidget {
    Q_OBJECT

public:
    // The view's roles this pane uses.
    struct Roles {
        // What the staff day's dialogs open over.
        QWidget& host;
        const FloorPlanState& state;
        const FloorPersonActions& people;
        const FloorRoomStateActions& roomStates;
        const FloorPaneLook& look;
        FloorSelectionCommands& select;
        FloorPlanEdits& edits;
    };

    // `statusLists`: those staff may be linked to; none until loaded.
    FloorPersonPane(Roles roles, const PaneKit& kit, FloorDrafts& drafts, PaneLiveTexts& live,
                    const std::optional<QList<models::StatusList>>& statusLists, const models::Presence& person);

    // A patient's label keeps at most this many characters.
    static constexpr int kLabelMax = 8;

private:
    enum class Act { checkout, makeRoom };

    QWidget* _title();
    QWidget* _labelField();
    QWidget* _staffDay();
    QWidget* _staffStatus();
    QWidget* _patientStatus();
    QWidget* _statusWords();
    QWidget* _moveTo();
    QWidget* _visit();
    QWidget* _history();
    void _act(Act kind);

    Roles _roles;
    PaneKit _kit;
    FloorDrafts& _drafts;
    PaneLiveTexts& _live;
    const std::optional<QList<models::StatusList>>& _statusLists;
    models::Presence _p;
};

}  // namespace corvane::widgets::floor
