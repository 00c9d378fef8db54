/*
 * Shows the floor plan's toolbar and replaces its controls when what they show has changed.
 * rebuild condenses the shown state into a key: an unchanged key only rewrites the zoom label, a
 * changed one clears the wrap and fills it again, carrying tab order and focus over to the new
 * buttons. Taps are handed on to the edits, camera, locating and day actions. The emergency button
 * sits beside the wrap in the outer row, so a rebuild does not touch it.
 */
#include "widgets/floor/plan/floor_plan_bar.h"

#include "models/people/presence_map.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "widgets/corv_button.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/plan/floor_camera_commands.h"
#include "widgets/floor/plan/floor_locating.h"
#include "widgets/floor/plan/floor_pane_look.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/focus_spot.h"
#include "widgets/held_press.h"
#include "widgets/tab_chain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>

#include <cmath>

namespace corvane::widgets::floor {

namespace {

// Shown at once, not at the next turn of the event loop as a layout would.
void addShown(QLayout* layout, QWidget* widget) {
    // Adding comes first because it gives the widget its parent; shown without one, it would open
    // as a window of its own.
    layout->addWidget(widget);
    widget->show();
}

// Rounds to the nearest whole percent: a zoom of 0.756 gives "Fit 76%".
QString fitLabel(double zoom) { return QStringLiteral("Fit ") + QString::number(std::lround(zoom * 100)) + "%"; }

}  // namespace

FloorPlanBar::FloorPlanBar(QWidget& owner, const FloorPlanState& state, const FloorDayActions& day,
                           const FloorPaneLook& look, FloorLocating& locating, FloorPlanEdits& edits,
                           FloorCameraCommands& camera, std::function<void()> rebuildView)
    : QWidget(&owner),
      _state(state),
      _day(day),
      _look(look),
      _locating(locating),
      _edits(edits),
      _camera(camera),
      _rebuildView(std::move(rebuildView)) {
    // The toolbar's row: its controls come with the toolbar; the emergency button ends it.
    setObjectName(QStringLiteral("floor-plan-bar"));
    auto* barRow = new QHBoxLayout(this);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(8);
    _wrap = new QWidget(this);
    _wrap->setObjectName(QStringLiteral("floor-plan-bar-wrap"));
    new ui::FlowLayout(_wrap, 8, 6);
    _wrap->layout()->setContentsMargins(0, 0, 0, 0);
    // The stretch gives the wrap the spare width, which keeps the emergency button at the end of
    // the row.
    barRow->addWidget(_wrap, 1);
}

FloorPlanBar::~FloorPlanBar() {
    // The host keeps its emergency button; it is only lent to the toolbar.
    _giveBackEmergency();
}

void FloorPlanBar::_giveBackEmergency() {
    // A button that has since been moved to another parent is no longer this bar's to hide or
    // detach.
    if (_emergency && _emergency->parentWidget() == this) {
        _emergency->hide();
        // Qt deletes a widget's children along with it, so the button must be detached before the
        // bar goes. Without a parent it counts as a window, hence hidden.
        _emergency->setParent(nullptr);
    }
}

// Passing null takes the current button out and puts none in its place.
void FloorPlanBar::lendEmergency(QWidget* button) {
    if (_emergency == button) return;
    _giveBackEmergency();
    _emergency = button;
    if (_emergency) {
        layout()->addWidget(_emergency);
        _emergency->show();
    }
}

void FloorPlanBar::syncFitLabel() {
    // There is no fit button before the first rebuild; that rebuild writes the current zoom
    // itself.
    if (_fitButton) _fitButton->setLabel(fitLabel(_state.camera().zoom));
}

std::optional<models::Presence> FloorPlanBar::_located() const {
    const std::optional<QString>& key = _state.selection().locatedKey;
    if (!key) return std::nullopt;
    // The key can outlast the person: when nobody locatable has it any more, the result is none
    // and the sentence leaves the bar.
    for (const models::Presence& p : _state.locatablePeople())
        if (p.key() == *key) return p;
    return std::nullopt;
}

void FloorPlanBar::rebuild() {
    const FloorViewData& data = _state.data();
    // What the bar shows, but the zoom (its label is rewritten in place).
    const bool locked = data.plan.locked();
    const int next = models::nextPatientNumber(data.people.values());
    const std::optional<models::Presence> located = _located();
    const QString sentence = located ? whereIs(*located, data.plan, _look.noun(), _state.now()) : QString();
    // The first field is 0 without design rights, 1 when the plan is unlocked and 2 when locked.
    // An unlocked plan with next number 7, a new-day action, the search closed and nobody located
    // gives "1|7|1|0||0". Anything else the bar comes to show must be added here, or its change
    // will not cause a rebuild.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6")
                            .arg(data.canDesign ? (locked ? 2 : 1) : 0)
                            .arg(next)
                            .arg(bool(_day.onNewDay))
                            .arg(_state.selection().locating)
                            .arg(sentence)
                            .arg(located.has_value());
    if (key == _key && _fitButton) {
        syncFitLabel();
        return;
    }
    // A control held down keeps the bar until it is let go: its tap comes on release.
    if (_fitButton && deferWhilePressed(_wrap, this, _rebuildView)) return;
    // Stored only after the wait for a held control: stored earlier, the postponed rebuild would
    // find its key unchanged and leave the old buttons.
    _key = key;
    // The focus stays on its button in the new bar, or goes to the plan; it moves once.
    const FocusSpot focus = FocusSpot::inside(_wrap);
    // The focus has to be noted above while the old buttons still exist, and the hold must be in
    // place before they are cleared.
    const FocusHold::Scope hold(_focusHold);
    QLayout* flow = _wrap->layout();
    ui::clearLayout(flow);
    _addButtons(flow, next);
    if (located) addShown(flow, _whereIs(sentence));
    // The new buttons take the old ones' place in the tab order.
    chainTabs(QList<QWidget*>{tabStopBefore(this)} + tabStopsIn(_wrap));
    focus.restore(_wrap, _focusHome);
}

// A child's request for the next focus climbs through its parents to this method. Returning true
// reports it as handled, so Qt looks no further.
bool FloorPlanBar::focusNextPrevChild(bool next) {
    // A rebuild hides the focused button: its FocusSpot moves the focus, once.
    if (_focusHold.active()) return true;
    return QWidget::focusNextPrevChild(next);
}

void FloorPlanBar::_addButtons(QLayout* flow, int next) {
    const FloorPlanState& state = _state;
    // The taps capture these references, not the bar, and so depend only on the objects behind
    // them.
    FloorPlanEdits& edits = _edits;
    FloorCameraCommands& camera = _camera;
    FloorLocating& locating = _locating;
    const FloorViewData& data = state.data();
    const bool locked = data.plan.locked();
    if (data.canDesign) {
        CorvButton* lock =
            floorBarButton(locked ? QStringLiteral("Locked") : QStringLiteral("Floor design"), 150, 14,
                           locked ? PaneStyle::normal : PaneStyle::selected, QStringLiteral("floor-lock"));
        lock->setOnPressed([&edits] { edits.toggleLock(); });
        // Drawn chosen while the plan may be designed: a screen reader hears it so.
        lock->setSelected(!locked);
        addShown(flow, lock);
    }
    CorvButton* out = floorBarButton(QStringLiteral("−"), 44, 18, PaneStyle::normal, QStringLiteral("floor-zoom-out"));
    out->setAccessibleName(QStringLiteral("Zoom out"));
    // The reciprocal of the zoom-in factor, so one step out and one step in multiply to 1.
    out->setOnPressed([&camera] { camera.zoomCenter(1 / 1.2); });
    addShown(flow, out);
    // Kept as a member so that syncFitLabel can rewrite the label without a rebuild.
    _fitButton = floorBarButton(fitLabel(state.camera().zoom), 96, 13, PaneStyle::normal, QStringLiteral("floor-fit"));
    _fitButton->setOnPressed([&camera] { camera.fit(); });
    addShown(flow, _fitButton);
    CorvButton* in = floorBarButton(QStringLiteral("+"), 44, 18, PaneStyle::normal, QStringLiteral("floor-zoom-in"));
    in->setAccessibleName(QStringLiteral("Zoom in"));
    in->setOnPressed([&camera] { camera.zoomCenter(1.2); });
    addShown(flow, in);
    CorvButton* number = floorBarButton(QStringLiteral("Next number: ") + QString::number(next), 170, 13,
                                        PaneStyle::send, QStringLiteral("floor-next-number"));
    const FloorDayActions& day = _day;
    // This button is shown even when the host has set no action, so the test is made at the tap.
    // New day below appears only if its action is set.
    number->setOnPressed([&day] {
        if (day.onNextNumber) launchFloorAction(day.onNextNumber());
    });
    addShown(flow, number);
    if (day.onNewDay) {
        CorvButton* newDay =
            floorBarButton(QStringLiteral("New day"), 84, 13, PaneStyle::normal, QStringLiteral("floor-new-day"));
        // The tap asks for confirmation through the edits and does not call onNewDay itself.
        newDay->setOnPressed([&edits] { launchFloorAction(edits.confirmNewDay()); });
        addShown(flow, newDay);
    }
    const bool open = state.selection().locating;
    CorvButton* find = floorBarButton(QStringLiteral("Locate"), 96, 13, open ? PaneStyle::selected : PaneStyle::normal,
                                      QStringLiteral("floor-locate"));
    find->setOnPressed([&locating] { locating.toggleLocating(); });
    // Drawn chosen while the search is open: a screen reader hears it so.
    find->setSelected(open);
    addShown(flow, find);
}

QWidget* FloorPlanBar::_whereIs(const QString& sentence) {
    FloorLocating& locating = _locating;
    // Made without a parent: rebuild adds it to the flow and shows it there.
    auto* where = new QWidget;
    where->setObjectName(QStringLiteral("floor-where-is"));
    auto* row = new QHBoxLayout(where);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const PaneKit kit = _look.paneKit();
    QLabel* text = kit.text(sentence, ui::TextStyle::body, 700, kit.colors.ink);
    text->setWordWrap(false);
    text->setObjectName(QStringLiteral("floor-where-is-text"));
    row->addWidget(text);
    CorvButton* clear =
        floorBarButton(QStringLiteral("×"), 40, 16, PaneStyle::normal, QStringLiteral("floor-where-is-clear"));
    clear->setAccessibleName(QStringLiteral("Clear"));
    clear->setMinHeight(32);
    clear->setFixedHeight(32);
    // Only clears the located person; this row goes when a later rebuild finds nobody located.
    clear->setOnPressed([&locating] { locating.clearLocated(); });
    row->addWidget(clear);
    return where;
}

}  // namespace corvane::widgets::floor
