#pragma once

// What the room list's pieces (toolbar, column, pane) read of the view: the
// host's data, what is open, the colours, the facts of the last full build,
// and where a tap goes. The view owns all of it.

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "models/rooms/room_state.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/room_list/look_facts.h"
#include "widgets/room_list/room_list_actions.h"
#include "widgets/room_list/room_list_state.h"
#include "widgets/room_list/room_list_style.h"
#include "widgets/room_list/state_button_cache.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

class QWidget;

namespace corvane::widgets::room_list {

// The last full build: who is live, who was overdue and the minute then, and
// the clock, which the ticks move on between builds.
struct ListBuild {
    QList<models::Presence> live;
    models::Timestamp clock;
    QSet<QString> overdue;
    qint64 minute = 0;
};

struct ListContext {
    // The view: dialogs open over it.
    QWidget* view;
    const FloorViewInputs& in;
    const RoomListState& state;
    const ListColors& colors;
    const ListBuild& build;
    const StateButtonCache& buttons;
    RoomListActions& actions;
    // The wall clock (Locate's choices go by it).
    std::function<models::Timestamp()> now;

    const QList<models::RoomStateButton>& buttonsFor(const QString& name) const { return buttons.of(name, in); }
    LookFacts lookFacts() const { return {in, state, colors, build.clock, build.overdue}; }
};

}  // namespace corvane::widgets::room_list
