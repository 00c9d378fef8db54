#pragma once

// What the side pane hands each pane it shows: the view's roles (its data,
// selection and operations), the pieces to build with, the typed drafts the side
// pane owns, and the list of texts that run with the clock.

#include "models/people/status_list.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_roles.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QList>

#include <functional>
#include <optional>
#include <vector>

namespace corvane::widgets::floor {

struct FloorPaneContext : FloorPaneRoles {
    PaneKit kit;
    FloorDrafts& drafts;
    // Texts of the pane that run with the clock: rewritten every tick, not rebuilt.
    std::vector<std::function<void()>>& live;
    // The status lists staff may be linked to; none until loaded.
    const std::optional<QList<models::StatusList>>& statusLists;
    // The pane is built again at the next refresh even if the selection is the same.
    std::function<void()> invalidate;
};

}  // namespace corvane::widgets::floor
