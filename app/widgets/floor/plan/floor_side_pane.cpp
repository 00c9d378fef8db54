#include "widgets/floor/plan/floor_side_pane.h"

#include "platform/unawaited_task.h"
#include "ui/clear_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/plan/floor_design_floor_pane.h"
#include "widgets/floor/plan/floor_design_hall_pane.h"
#include "widgets/floor/plan/floor_design_room_pane.h"
#include "widgets/floor/plan/floor_locate_pane.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_person_pane.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_replies_pane.h"
#include "widgets/floor/plan/floor_room_pane.h"
#include "widgets/focus_spot.h"
#include "widgets/held_press.h"
#include "widgets/tab_chain.h"

#include <QVBoxLayout>

namespace corvane::widgets::floor {

FloorSidePane::FloorSidePane(QWidget& owner, FloorPaneRoles roles, std::function<void()> rebuildView)
    : QScrollArea(&owner), _roles(roles), _rebuildView(std::move(rebuildView)) {
    setObjectName(QStringLiteral("floor-plan-pane"));
    setAccessibleName(QStringLiteral("Floor plan pane"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("floor-plan-pane-body"));
    auto* paneColumn = new QVBoxLayout(_body);
    paneColumn->setContentsMargins(14, 12, 14, 14);
    paneColumn->addStretch(1);
    setWidget(_body);
}

FloorSidePane::Key FloorSidePane::_keyNow() const {
    const FloorSelection& s = _roles.state.selection();
    Key key;
    key.data = _generation;
    key.selectedName = s.selectedName;
    key.selectedPerson = s.selectedPerson;
    key.composeWho = s.composeWho;
    key.composeWhat = s.composeWhat;
    key.locatedKey = s.locatedKey;
    key.selectedDoorOf = s.selectedDoorOf;
    key.selectedDoor = s.selectedDoor;
    key.locating = s.locating;
    key.design = _roles.state.design();
    key.paneWidth = _roles.look.paneWidth();
    key.pack = int(ui::AppThemeLookup::of(&_roles.host).pack());
    return key;
}

void FloorSidePane::dataChanged() { ++_generation; }

std::optional<models::Presence> FloorSidePane::_selectedPresence() const {
    const std::optional<QString>& key = _roles.state.selection().selectedPerson;
    if (!key) return std::nullopt;
    const auto it = _roles.state.data().people.constFind(*key);
    if (it != _roles.state.data().people.constEnd()) return *it;
    // A listed staff member who was never placed can still be selected.
    if (key->startsWith(QStringLiteral("s:"))) {
        const QString name = key->mid(2);
        if (_roles.state.scene().staff().contains(name)) return syntheticStaff(name, _roles.state.now());
    }
    return std::nullopt;
}

QWidget* FloorSidePane::_inner(const PaneKit& kit) {
    const FloorPaneRoles& r = _roles;
    const std::function<void()> invalidate = [this] { ++_generation; };
    const FloorSelection& s = r.state.selection();
    const bool design = r.state.design();
    // Each pane is handed only the roles it uses.
    if (s.locating) return new FloorLocatePane({.state = r.state, .look = r.look, .locating = r.locating}, kit);
    if (const auto person = _selectedPresence())
        return new FloorPersonPane({.host = r.host,
                                    .state = r.state,
                                    .people = r.people,
                                    .roomStates = r.roomStates,
                                    .look = r.look,
                                    .select = r.select,
                                    .edits = r.edits},
                                   kit, _drafts, _live, _statusLists, *person);
    if (const auto element = s.selectedName ? r.state.data().plan.byName(*s.selectedName) : std::nullopt) {
        if (!design)
            return new FloorRoomPane(
                {.state = r.state, .roomStates = r.roomStates, .pages = r.pages, .look = r.look, .select = r.select},
                kit, _live, *element);
        if (element->isHall())
            return new FloorDesignHallPane({.state = r.state, .select = r.select, .edits = r.edits}, kit, _drafts,
                                           *element);
        return new FloorDesignRoomPane({.state = r.state, .design = r.design, .select = r.select, .edits = r.edits},
                                       kit, _drafts, invalidate, *element);
    }
    if (design)
        return new FloorDesignFloorPane(
            {.host = r.host, .state = r.state, .design = r.design, .edits = r.edits, .designer = r.designer}, kit,
            _drafts, invalidate);
    return nullptr;
}

void FloorSidePane::rebuild(bool shown) {
    if (!shown) {
        _built.reset();
        return;
    }
    const Key key = _keyNow();
    if (_built == key) return;
    // A control held down keeps its pane until it is let go: its tap comes on release.
    if (_built && deferWhilePressed(_body, this, _rebuildView)) return;
    _built = key;
    // The focus (a label field with its typing, a chip) stays on its control in the new
    // pane, or goes to the plan when the control went; it moves once.
    const FocusSpot focus = FocusSpot::inside(_body);
    const FocusHold::Scope hold(_focusHold);
    _live.clear();
    auto* column = static_cast<QVBoxLayout*>(_body->layout());
    ui::clearLayout(column);
    const PaneKit kit = _roles.look.paneKit();
    column->setSpacing(0);
    QWidget* replies = _roles.state.data().quickReplyLabels.isEmpty()
                           ? nullptr
                           : new FloorRepliesPane(_roles.state.data(), _roles.pages, kit);
    QWidget* inner = _inner(kit);
    // Shown at once, not at the next turn of the event loop as a layout would.
    for (QWidget* part : {replies, inner})
        if (part) {
            column->addWidget(part);
            part->show();
        }
    column->addStretch(1);
    // The new controls take the old ones' place in the tab order, after the pane's frame.
    chainTabs(QList<QWidget*>{tabStopBefore(this), this} + tabStopsIn(_body));
    focus.restore(_body, _focusHome);
}

bool FloorSidePane::focusNextPrevChild(bool next) {
    // A rebuild hides the focused control: its FocusSpot moves the focus, once.
    if (_focusHold.active()) return true;
    return QScrollArea::focusNextPrevChild(next);
}

void FloorSidePane::tick() {
    for (const auto& update : _live) update();
}

void FloorSidePane::loadStatusLists() {
    const FloorPersonActions& people = _roles.people;
    if ((_statusLists && !_statusLists->isEmpty()) || !people.loadStatusLists) return;
    auto load = people.loadStatusLists;
    const platform::LifeWatch life = _life.watch();
    // No captures: a coroutine lambda's captures die at its first suspension.
    platform::startUnawaited(
        [](FloorSidePane* pane, std::function<QCoro::Task<QList<models::StatusList>>()> load,
           platform::LifeWatch life) -> QCoro::Task<void> {
            QList<models::StatusList> lists;
            try {
                QCoro::Task<QList<models::StatusList>> loading = load();
                lists = co_await std::move(loading);
            } catch (...) {
                // A failed load leaves the lists empty, so a later tap tries again.
                co_return;
            }
            if (!life.alive()) co_return;
            pane->_statusLists = lists;
            ++pane->_generation;
            pane->_roles.select.refresh();
        }(this, std::move(load), life),
        QStringLiteral("floor side pane: load status lists"));
}

}  // namespace corvane::widgets::floor
