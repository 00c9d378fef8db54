/*
 * Turns changes of data, selection and camera into an up-to-date toolbar, side pane and plan
 * picture. Commands from the parts write `_selection` here and mostly end in `refresh()`, which
 * runs `_build()` and then emits `stateChanged`; `fit` and `scrollBy` change the camera and
 * repaint without a rebuild. Plan edits take the other way round: `savePlan` hands a changed plan
 * to the host, and the view shows it once `setData` brings it back. `setData` first clears what
 * the new plan rules out, then syncs clock, glow and doors, and rebuilds last.
 */
#include "widgets/floor/plan/floor_plan_view.h"

#include "models/people/presence_map.h"
#include "models/rooms/room_state_defaults.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/floor/floor_action.h"
#include "widgets/floor/new_day_notice.h"
#include "widgets/floor/plan/floor_colors.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_pane_handle.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_pane_texts.h"
#include "widgets/floor/plan/floor_people_layer.h"
#include "widgets/floor/plan/floor_plan_bar.h"
#include "widgets/floor/plan/floor_plan_designer.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_side_pane.h"
#include "widgets/floor/plan/floor_state_ids.h"
#include "widgets/floor/plan/floor_viewport.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

using namespace floor;
using models::FloorElement;

// The initialisers run in the header's member order, so the data, camera and selection exist
// before the parts that read them through this view. The callbacks given here use `_bar`, `_pane`
// and `_viewport`, which the body creates later; none of them may run before that.
FloorPlanView::FloorPlanView(FloorViewInputs data, FloorPlanViewEnv env, QWidget* parent)
    : QWidget(parent),
      _data(std::move(data)),
      _env(std::move(env)),
      _scene(std::make_unique<FloorPlanScene>(static_cast<const FloorPlanState&>(*this))),
      // Built here: make_unique cannot reach the view's private roles.
      _designer(new FloorPlanDesigner(*this, *this, _data, *this, *this, *this, _env.fromPhoto)),
      _paneWidth(
          _env.savePaneWidth, [this] { _build(); },
          [this] {
              _camera.refitPending = true;
              refresh();
          }),
      _tickers(*this, _env.timers, _tickerHooks()),
      _input(*this, _data, *this, *this, *this, _tickers,
             {.resized = [this](QSizeF size) { _layoutViewport(size); },
              .redraw =
                  [this] {
                      _viewport->update();
                      emit stateChanged();
                  },
              .focus = [this] { _viewport->setFocus(Qt::MouseFocusReason); },
              .keyStopMoved = [this](const std::optional<FloorKeyStop>& stop) { _keyStopMoved(stop); }}),
      _doors([this] { return now().msecs(); }, [this] { _viewport->update(); }) {
    setObjectName(QStringLiteral("floorPlanView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _bar = new FloorPlanBar(*this, *this, _data, *this, *this, *this, *this, [this] { _build(); });
    column->addWidget(_bar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _pane = new FloorSidePane(*this, _paneRoles(), [this] { _build(); });
    _handle = new FloorPaneHandle(_paneWidth, this);
    _viewport = new FloorViewport(*this, *this, _input);
    // A control a key removed hands the focus to the plan, which sends nothing.
    _bar->setFocusHome(_viewport);
    _pane->setFocusHome(_viewport);
    row->addWidget(_pane);
    row->addWidget(_handle);
    row->addWidget(_viewport, 1);
    column->addLayout(row, 1);

    // The scene is refreshed before `_build()`, whose glow check asks it whether anything is
    // overdue.
    _scene->refresh();
    _syncDoors(true);
    _paneWidth.load(_env.loadPaneWidth);
    _build();
}

FloorPlanView::~FloorPlanView() = default;

FloorTickerHooks FloorPlanView::_tickerHooks() {
    FloorTickerHooks hooks;
    hooks.shown = [this] { return isVisible(); };
    hooks.clocksShown = [this] { return clocksShown(_data); };
    hooks.somethingLit = [this] { return _somethingLit(); };
    // The pane updates its times through `tick()` and is not rebuilt each second, while the
    // toolbar is rebuilt whole.
    hooks.tick = [this] {
        _pane->tick();
        _bar->rebuild();
        _viewport->update();
    };
    // Repaints just the lit region, since this runs at every glow step and the rest of the plan
    // has not changed.
    hooks.glowChanged = [this] { _viewport->update(litRegion()); };
    hooks.refusalEnded = [this] { refresh(); };
    hooks.gesturing = [this](bool on) { _viewport->setGesturing(on); };
    hooks.tickersSwitched = [this] {
        _syncDoors(false);
        _viewport->update();
    };
    return hooks;
}

FloorPaneRoles FloorPlanView::_paneRoles() {
    return {.host = *this,
            .state = *this,
            .people = _data,
            .roomStates = _data,
            .pages = _data,
            .design = _data,
            .look = *this,
            .select = *this,
            .locating = *this,
            .edits = *this,
            .designer = *_designer};
}

QWidget* FloorPlanView::toolbarSlot() const { return _bar; }

QWidget* FloorPlanView::paneBody() const { return _pane->body(); }

models::Timestamp FloorPlanView::now() const { return _env.now ? _env.now() : models::Timestamp::now(); }

// Both are needed: a locked plan is in use mode even for a user who may design, and an unlocked
// one stays in use mode for a user who may not.
bool FloorPlanView::design() const { return !_data.plan.locked() && _data.canDesign; }

// In design mode the pane stays open with nothing selected. In use mode it needs a selected
// element or person, quick replies or the locate list.
bool FloorPlanView::paneShown() const {
    if (design() || _selection.selectedName || _selection.selectedPerson || !_data.quickReplyLabels.isEmpty())
        return true;
    return _selection.locating;
}

// Decides whether the glow has a reason to run. A change to one of these sources needs a
// `syncGlow()` after it, or the pulse starts or stops late; `_build()` makes that call as well.
bool FloorPlanView::_somethingLit() const {
    return _data.incomingRoom.has_value() || !_data.incomingStaff.isEmpty() || _selection.locatedKey.has_value() ||
           _scene->anyOverdue();
}

std::optional<FloorElementLook> FloorPlanView::lookOf(const QString& name) const {
    const FloorColors colors = FloorColors::of(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this)));
    for (const FloorElement& e : _scene->shownElements())
        if (e.name() == name) return _scene->elementLook(e, colors);
    return std::nullopt;
}

QRegion FloorPlanView::litRegion() const { return _scene->litRegion(); }

// The `floor::` prefix is needed, since inside the class the plain name finds this method and not
// the free function.
QPointF FloorPlanView::toWorld(QPointF view) const { return floor::toWorld({_camera.zoom, _camera.pan}, view); }

PaneKit FloorPlanView::paneKit() const {
    return PaneKit{FloorColors::of(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this))), paneWidth()};
}

QString FloorPlanView::noun() const {
    return models::personNoun(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this)).pack());
}

QString FloorPlanView::nounPlural() const {
    return models::personNounPlural(ui::AppThemeLookup::of(const_cast<FloorPlanView*>(this)).pack());
}

// Listeners hear of the change after the rebuild, so they see the new layout. A refit inside
// `_build()` emits too, so one refresh can send `stateChanged` twice.
void FloorPlanView::refresh() {
    _build();
    emit stateChanged();
}

void FloorPlanView::setData(FloorViewInputs data) {
    // The old inputs are kept to compare elements, emptiness and lock state below. The new ones
    // are moved into the same member, so references to `_data` stay valid.
    const FloorViewInputs old = std::move(_data);
    _data = std::move(data);
    _pane->dataChanged();
    _scene->refresh();
    const models::FloorPlan& plan = _data.plan;
    // Elements drawn in another order or added: the kept picture is drawn whole.
    if (old.plan.elements() != plan.elements()) _viewport->dropLayers();
    // The first plan with elements after an empty one is fitted once.
    if (old.plan.isEmpty() && !plan.isEmpty() && !_camera.fitted && !_camera.viewSize.isEmpty()) fit();
    // Selections are cleaned before the rebuild at the end, so the pane is not built for an
    // element that is gone. An armed door exists in design mode alone, so a locked plan drops it;
    // a change of mode in either direction drops the selected element and person.
    if (_selection.selectedName && !plan.byName(*_selection.selectedName)) _selection.selectedName.reset();
    if (plan.locked()) _selection.selectedDoorOf.reset();
    if (plan.locked() != old.plan.locked()) {
        _selection.selectedName.reset();
        _selection.selectedPerson.reset();
    }
    if (_selection.selectedDoorOf && !plan.byName(*_selection.selectedDoorOf)) _selection.selectedDoorOf.reset();
    // A drag's element or person that has gone ends the drag, unsaved.
    _input.forgetGone(plan);
    _tickers.syncClock();
    _tickers.syncGlow();
    _syncDoors(false);
    refresh();
}

void FloorPlanView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _tickers.syncShown();
}

void FloorPlanView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _tickers.syncShown();
}

// The viewport's kept picture was drawn with the former colours, style and font, so it is dropped
// here.
void FloorPlanView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        _viewport->dropLayers();
}

// `first` is true just for the constructor's call. Whether the tickers are on goes along each
// time, which is why a switch of the tickers syncs the doors again.
void FloorPlanView::_syncDoors(bool first) { _doors.sync(_data.plan, _data.roomStates, first, _tickers.tickersOn()); }

double FloorPlanView::doorOpenness(const QString& name) const { return _doors.openness(name); }

// With no stop the description is set to an empty string, so a screen reader does not keep reading
// the last one.
void FloorPlanView::_keyStopMoved(const std::optional<FloorKeyStop>& stop) {
    _viewport->setAccessibleDescription(stop ? floorKeyStopWords(*this, *stop, noun()) : QString());
    _viewport->update();
    emit stateChanged();
}

void FloorPlanView::_build() {
    _bar->lendEmergency(_data.emergencyButton);
    _tickers.syncGlow();
    const bool shown = paneShown();
    // Showing or hiding the pane changes the width left for the plan, so a refit is asked for even
    // if the user had moved the camera.
    if (shown != _paneWasShown) {
        _paneWasShown = shown;
        _camera.refitPending = true;
    }
    _bar->rebuild();
    _pane->rebuild(shown);
    _pane->setFixedWidth(int(std::lround(paneWidth())));
    _pane->setVisible(shown);
    _handle->setVisible(shown);
    _viewport->setCursor(design() ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // Applies the new pane width and visibility at once. Without it the viewport would still
    // report its former size, and the refit below would fit the plan to that.
    if (layout()) layout()->activate();
    if (_camera.refitPending) _layoutViewport(QSizeF(_viewport->size()));
    _viewport->update();
}

// Refits on a pending request, on the first usable size, and on a new size while the user has not
// moved the camera. For example, going from 800x600 to 900x600 fits again if `userMoved` is false
// and keeps zoom and pan if it is true. The size is stored before the early returns: with an empty
// plan nothing is fitted here, and `setData` later fits the first elements to the stored size.
void FloorPlanView::_layoutViewport(QSizeF size) {
    if (size == _camera.viewSize && !_camera.refitPending) return;
    const bool pending = _camera.refitPending;
    const bool sameSize = size == _camera.viewSize;
    _camera.viewSize = size;
    _camera.refitPending = false;
    if (_data.plan.isEmpty()) return;
    if (!pending && _camera.fitted && (sameSize || _camera.userMoved)) return;
    if (size.isEmpty()) return;
    fit();
}

// Clears what is selected, armed or being composed. The locate list and the located person stay as
// they are.
void FloorPlanView::deselect() {
    _selection.selectedName.reset();
    _selection.selectedPerson.reset();
    _selection.selectedDoorOf.reset();
    _selection.composeWho.reset();
    _selection.composeWhat.reset();
    refresh();
}

// Changes the element's name alone; a selected person or armed door is kept, unlike in
// `selectOnly`.
void FloorPlanView::setSelectedName(std::optional<QString> name) {
    _selection.selectedName = std::move(name);
    refresh();
}

void FloorPlanView::setComposeWho(const QString& who) {
    _selection.composeWho = who;
    refresh();
}

void FloorPlanView::setComposeWhat(const QString& what) {
    _selection.composeWhat = what;
    refresh();
}

void FloorPlanView::selectOnly(const QString& name) {
    _selection.selectedName = name;
    _selection.selectedPerson.reset();
    _selection.selectedDoorOf.reset();
    _selection.composeWho.reset();
    _selection.composeWhat.reset();
    refresh();
}

// Neither rebuilds nor emits, so the pane shows the new name at the next refresh.
void FloorPlanView::keepSelected(const QString& name) { _selection.selectedName = name; }

// A tap on the armed door disarms it, and a tap on another door arms that one. With door 1 of a
// room armed, a tap on its door 2 leaves the room in `selectedDoorOf` and sets the index to 2; a
// second tap there clears `selectedDoorOf`. The room ends up selected either way.
void FloorPlanView::tapDoor(const std::optional<QString>& room, int door) {
    if (_selection.selectedDoorOf == room && _selection.selectedDoor == door)
        _selection.selectedDoorOf.reset();
    else
        _selection.selectedDoorOf = room;
    _selection.selectedDoor = door;
    _selection.selectedName = room;
    _selection.selectedPerson.reset();
    refresh();
}

void FloorPlanView::disarmDoor() {
    _selection.selectedDoorOf.reset();
    refresh();
}

void FloorPlanView::zoomCenter(double factor) {
    // The toolbar's and the keys' zoom is one step, drawn sharp at once.
    _tickers.gestureRest();
    _input.zoomAt(QPointF(_camera.viewSize.width() / 2, _camera.viewSize.height() / 2), factor);
}

// Setting `userMoved` keeps a later resize from fitting over the user's view. It does not repaint
// or emit; the caller sees to that.
void FloorPlanView::moveCamera(const FloorTransform& to) {
    _camera.userMoved = true;
    _camera.zoom = to.zoom;
    _camera.pan = to.pan;
}

// The pan is where the world's origin lies in the viewport, so scrolling on by 30 takes a pan of
// 100 to 70 and the plan moves the opposite way. `userMoved` is left alone, so a later resize may
// still refit.
void FloorPlanView::scrollBy(QPointF delta) {
    _camera.pan -= delta;
    _viewport->update();
    emit stateChanged();
}

// Any running gesture is ended first, so the fitted plan is drawn sharp. The transform is taken
// over even when `fitPlan` reports no fit, but then `fitted` keeps its value and a later layout
// can try again.
void FloorPlanView::fit() {
    _tickers.gestureRest();
    const FloorFit f = fitPlan(_data.plan.elements(), _camera.viewSize, _scene->stripVisible());
    if (f.fitted) _camera.fitted = true;
    _camera.zoom = f.transform.zoom;
    _camera.pan = f.transform.pan;
    _bar->syncFitLabel();
    _viewport->update();
    emit stateChanged();
}

// The toolbar's actions.

QList<models::Presence> FloorPlanView::locatablePeople() const { return locatable(_data, _scene->staff(), now()); }

// A person and an element are not selected together here, so the name is cleared. The status lists
// are loaded just in design mode and for keys with this prefix.
void FloorPlanView::selectPerson(const QString& key) {
    _selection.selectedPerson = key;
    _selection.selectedName.reset();
    if (design() && key.startsWith(QStringLiteral("s:"))) _pane->loadStatusLists();
    refresh();
}

// Opening the list clears the selection so that the pane is free for it; closing it restores
// nothing.
void FloorPlanView::toggleLocating() {
    _selection.locating = !_selection.locating;
    if (_selection.locating) {
        _selection.selectedName.reset();
        _selection.selectedPerson.reset();
    }
    refresh();
}

void FloorPlanView::closeLocating() {
    _selection.locating = false;
    refresh();
}

// The located person counts as lit, so the glow is synced here, and the list closes once its
// choice is made.
void FloorPlanView::locate(const QString& key) {
    _selection.locatedKey = key;
    _selection.locating = false;
    _tickers.syncGlow();
    refresh();
}

void FloorPlanView::clearLocated() {
    _selection.locatedKey.reset();
    _tickers.syncGlow();
    refresh();
}

// `_data` is not touched: the mode changes when the host answers through `setData`. Without a save
// callback the lock stays as it is.
void FloorPlanView::toggleLock() {
    _selection.selectedName.reset();
    refresh();
    savePlan(_data.plan.copyWith({.locked = !_data.plan.locked()}));
}

QCoro::Task<void> FloorPlanView::confirmNewDay() {
    // The view may be destroyed while the dialog is open. The watch is taken before the wait and
    // asked after it, before any member is used.
    const platform::LifeWatch life = _life.watch();
    ConfirmText text;
    text.title = QStringLiteral("Start a new day?");
    text.text = newDayNotice(noun(), nounPlural(), presentPatients(_data.people));
    text.cancel = QStringLiteral("Not yet");
    text.confirm = QStringLiteral("New day");
    text.confirmColor = paneKit().colors.warning;
    text.key = QStringLiteral("floor-new-day-dialog");
    const bool yes = co_await askConfirm(this, text);
    if (!yes || !life.alive()) co_return;
    _selection.selectedPerson.reset();
    _selection.locatedKey.reset();
    _selection.locating = false;
    _tickers.syncGlow();
    refresh();
    // The callback is copied into the coroutine, so it outlives a `setData` that replaces `_data`,
    // or the end of the view, while it is awaited. No member is used after that wait.
    auto newDay = _data.onNewDay;
    if (newDay) co_await newDay();
}

// The design panes' whole-plan actions.

void FloorPlanView::selectElement(const QString& name) {
    // Unlike `selectOnly`, this keeps the armed door and the composed texts.
    _selection.selectedName = name;
    _selection.selectedPerson.reset();
    refresh();
}

// Does nothing when the host gave no save callback, and does not wait for the result.
void FloorPlanView::savePlan(const models::FloorPlan& plan) {
    if (_data.onSavePlan) launchFloorAction(_data.onSavePlan(plan));
}

// `plan` is only passed on for saving; the refresh here still draws the present `_data`. If that
// plan is empty, `fitted` stays false through the refresh, so `setData` fits the first elements
// that arrive once the viewport has a size. Until then `fromOrigin` leaves the camera at zoom 1
// and no pan.
void FloorPlanView::replacePlan(const models::FloorPlan& plan, bool fromOrigin, bool save) {
    if (fromOrigin) {
        _camera.zoom = 1;
        _camera.pan = QPointF();
    }
    _selection.selectedName.reset();
    _selection.selectedPerson.reset();
    _camera.fitted = false;
    _camera.refitPending = true;
    refresh();
    if (save) savePlan(plan);
}

}  // namespace corvane::widgets
