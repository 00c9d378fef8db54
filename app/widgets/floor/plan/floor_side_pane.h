#pragma once

// The floor plan's side pane: a scrolling column that shows the quick replies
// and the pane for what the view has selected (a room, a person, the locate
// list, or in design the floor, a room or a hallway). It owns what is typed in
// the panes' fields, so a rebuilt pane keeps it, and the status lists it loads
// for staff. It is rebuilt only when what it shows changes. It holds the roles
// of all its panes and hands each pane only those it uses.

#include "models/people/status_list.h"
#include "platform/life_token.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_roles.h"
#include "widgets/floor/plan/floor_view_state.h"
#include "widgets/focus_hold.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace corvane::widgets::floor {

class FloorSidePane final : public QScrollArea {
    Q_OBJECT

public:
    // A child of `owner`; `rebuildView` runs when a held control is let go and the pane
    // may change again.
    FloorSidePane(QWidget& owner, FloorPaneRoles roles, std::function<void()> rebuildView);

    QWidget* body() const { return _body; }
    const FloorDrafts& drafts() const { return _drafts; }

    // Shows the pane for the view's selection now, unless it is shown already.
    void rebuild(bool shown);
    // The clock ticked: the running texts are rewritten.
    void tick();
    // The host's data changed: the pane is built again.
    void dataChanged();
    // Loads the status lists once, for a staff member's pane in design.
    void loadStatusLists();
    // Where the focus goes when a rebuild removed the focused control (the plan).
    void setFocusHome(QWidget* home) { _focusHome = home; }

protected:
    bool focusNextPrevChild(bool next) override;

private:
    struct Key {
        quint64 data = 0;
        std::optional<QString> selectedName;
        std::optional<QString> selectedPerson;
        std::optional<QString> composeWho;
        std::optional<QString> composeWhat;
        std::optional<QString> locatedKey;
        std::optional<QString> selectedDoorOf;
        int selectedDoor = 0;
        bool locating = false;
        bool design = false;
        double paneWidth = 0;
        int pack = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    Key _keyNow() const;
    std::optional<models::Presence> _selectedPresence() const;
    QWidget* _inner(const PaneKit& kit);

    FloorPaneRoles _roles;
    std::function<void()> _rebuildView;
    QWidget* _body = nullptr;
    FloorDrafts _drafts;
    std::optional<QList<models::StatusList>> _statusLists;
    std::optional<Key> _built;
    quint64 _generation = 0;
    PaneLiveTexts _live;
    QPointer<QWidget> _focusHome;
    FocusHold _focusHold;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets::floor
