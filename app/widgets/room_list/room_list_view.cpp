/*
 * Owns the host's inputs, the open state and the last build's facts, and drives the bar, the list
 * column and the side pane from them. A tap changes the state and calls _redraw, which works out
 * the live and overdue people, lays out the body, rebuilds the pieces and restores focus and tab
 * order. A one-second timer refreshes only the clock texts, unless the minute or the overdue set
 * has changed. Host actions are launched after the redraw, so the list already shows the tap's
 * effect. Timer and coroutine code checks a life watch before touching the view.
 */
#include "widgets/room_list/room_list_view.h"

#include "ui/focus_guard.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/floor/floor_action.h"
#include "widgets/focus_spot.h"
#include "widgets/held_press.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/new_day_dialog.h"
#include "widgets/room_list/person_row.h"
#include "widgets/room_list/room_list_bar.h"
#include "widgets/room_list/room_list_column.h"
#include "widgets/room_list/room_list_pane.h"
#include "widgets/tab_chain.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::widgets {

using namespace room_list;
using models::Presence;

namespace {

// How often _tick runs while the view is shown, may animate and somebody present could have a
// running clock.
constexpr int kClockTickMs = 1000;

}  // namespace

RoomListView::RoomListView(FloorViewInputs inputs, RoomListViewEnv env, QWidget* parent)
    : QWidget(parent),
      _in(std::move(inputs)),
      _env(std::move(env)),
      _ctx{this, _in, _s, _colors, _build, _buttons, *this, [this] { return now(); }},
      _timers(platform::timerSourceOr(_env.timers)) {
    setObjectName(QStringLiteral("roomListView"));
    // The colours and the clock are filled in before the bar, the column and the pane are made,
    // because all three are handed the context built over them.
    _colors = ListColors::of(ui::AppThemeLookup::of(this));
    _build.clock = now();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _bar = new RoomListBar(_ctx, this);
    column->addWidget(_bar);
    _bodyFrame = new QWidget(this);
    _bodyFrame->setObjectName(QStringLiteral("room-list-body-frame"));
    _bodyFrame->installEventFilter(this);
    column->addWidget(_bodyFrame, 1);
    _column = new RoomListColumn(_ctx, _bodyFrame);
    _pane = new RoomListPane(_ctx, _bodyFrame);

    // With this off _syncTicker starts no timer; the first showEvent turns it on through
    // _syncTickersOn.
    _tickersOn = false;  // until shown
    _syncTicker();
    _redraw();
}

RoomListView::~RoomListView() {
    // Ends the life watch first, so a timer callback or a resumed coroutine that still comes finds
    // the view gone.
    _life.end();
    if (_clockTimer) _clockTimer();
}

models::Timestamp RoomListView::now() const { return _env.now ? _env.now() : models::Timestamp::now(); }

QString RoomListView::_noun() { return listNoun(this); }

QString RoomListView::_nounPlural() { return listNounPlural(this); }

QWidget* RoomListView::bar() const { return _bar; }

QScrollArea* RoomListView::listArea() const { return _column->area(); }

QWidget* RoomListView::pane() const { return _pane; }

PersonRow* RoomListView::rowOf(const QString& key) const { return _column->rowOf(key); }

GroupHeader* RoomListView::headerOf(const QString& key) const { return _column->headerOf(key); }

int RoomListView::scrollTarget() const { return _column->scrollTarget(); }

bool RoomListView::glowRunning() const { return _column->glowRunning(); }

double RoomListView::pulse() const { return _column->pulse(); }

void RoomListView::setGlowValueForFrame(double value) { _column->setGlowValueForFrame(value); }

// Host rebuild.
void RoomListView::setInputs(FloorViewInputs inputs) {
    // The new inputs can start or end the need for a timer, remove the selected person and remove
    // the located one. All of that is settled before the redraw, so no piece is built around a
    // person who has left.
    _in = std::move(inputs);
    _buttons.clear();
    _syncTicker();
    if (const auto key = _s.selectedPerson(); key && !_in.people.contains(*key)) _s.selection.reset();
    if (_s.locatedKey && !_in.people.contains(*_s.locatedKey)) {
        QString name = *_s.locatedKey;
        if (name.startsWith(QStringLiteral("s:"))) name.remove(0, 2);
        if (!_in.staffNames.contains(name)) _s.locatedKey.reset();
    }
    _syncGlow();
    _redraw();
}

// Holds back the clock timer as well as the glow, since both depend on _tickersOn.
void RoomListView::setMayAnimate(bool may) {
    if (_mayAnimate == may) return;
    _mayAnimate = may;
    _syncTickersOn();
}

void RoomListView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _syncTickersOn();
}

void RoomListView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _syncTickersOn();
}

void RoomListView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ParentChange) {
        const ListColors colors = ListColors::of(ui::AppThemeLookup::of(this));
        // These events also come without a change of theme, so a few colours are compared before
        // paying for a full rebuild.
        if (colors.panel != _colors.panel || colors.ink != _colors.ink || colors.row != _colors.row) {
            _colors = colors;
            // The labels made once follow the theme here; the rest is painted or rebuilt.
            _column->retint();
            _bar->retint();
            _redraw();
        }
    }
}

// Returning true tells Qt the move is already dealt with, so the focus does not wander to a
// neighbour as old controls go.
bool RoomListView::focusNextPrevChild(bool next) {
    // A rebuild hides the focused control: its FocusSpot moves the focus, once.
    if (_focusHold.active()) return true;
    return QWidget::focusNextPrevChild(next);
}

bool RoomListView::eventFilter(QObject* watched, QEvent* event) {
    // The frame's width decides the layout, so a resize only rearranges the body and does not
    // start a full redraw.
    if (watched == _bodyFrame && event->type() == QEvent::Resize) _applyBody();
    return QWidget::eventFilter(watched, event);
}

void RoomListView::_syncTickersOn() {
    const bool on = _mayAnimate && isVisible();
    if (on == _tickersOn) return;
    _tickersOn = on;
    _syncTicker();
    _syncGlow();
}

void RoomListView::_syncTicker() {
    // Can be called at any time: it starts a timer only when none runs and stops one only when it
    // is no longer needed. _clockTimer holds the function that stops the timer, and being empty
    // means none is running.
    const bool needed = _tickersOn && anybodyPresent(_in);
    if (needed && !_clockTimer) {
        const platform::LifeWatch life = _life.watch();
        _clockTimer = _timers->start(std::chrono::milliseconds(kClockTickMs), true, [this, life] {
            if (life.alive()) _tick();
        });
    } else if (!needed && _clockTimer) {
        _clockTimer();
        _clockTimer = nullptr;
    }
}

void RoomListView::_syncGlow() { _column->setGlowing(_s.locatedKey.has_value() && _tickersOn); }

void RoomListView::_tick() {
    if (!isVisible()) return;
    _build.clock = now();
    // Uses the people of the last build with the new time, so somebody whose time runs out in
    // mid-minute still triggers a rebuild at the next tick. From 10:04:58 to 10:04:59 with the
    // same overdue set only the clock texts change; at 10:05:00 everything is rebuilt.
    const QSet<QString> overdue = overdueKeys(_build.live, _in, _build.clock);
    if (minuteOf(_build.clock) != _build.minute || overdue != _build.overdue) {
        _redraw();
        return;
    }
    _column->tickClocks();
    _pane->tickClocks(_build.clock);
}

// Full build.
void RoomListView::_redraw() {
    // A control held down keeps the list and the pane until it is let go: its tap
    // comes on release, and a rebuild would delete it first.
    if (deferWhilePressed(this, this, [this] {
            if (_redrawHeld) _redraw();
        })) {
        // Notes that a rebuild is owed. A held callback that runs after another build has been
        // done finds this off and does nothing.
        _redrawHeld = true;
        return;
    }
    _redrawHeld = false;
    // The focus stays on its control in the rebuilt list and pane, or goes back to
    // what opened the part it was in; it moves once.
    const FocusSpot focus = FocusSpot::inside(this);
    {
        // While this lives, focusNextPrevChild stands still and _applyBody leaves the focus to
        // this method.
        const FocusHold::Scope hold(_focusHold);
        ++_fullBuilds;
        // Taken together at one time: overdue is worked out from this clock and this list, and
        // _tick compares against the same values later.
        _build.clock = now();
        _build.live = livePeople(_in);
        _build.minute = minuteOf(_build.clock);
        _build.overdue = overdueKeys(_build.live, _in, _build.clock);
        _bar->refresh();
        // Has to run before the two builds, which read the compact and full-width flags it stores
        // in _body.
        _applyBody();
        _column->build(_body.compact);
        _pane->build(_body.paneFull);
        _notePaneOpener();
        _orderTabs();
        focus.restore(this, _column->area());
    }
    // Sent once the focus hold has ended and the pieces are complete. A redraw put off by a held
    // control sends nothing until it really runs.
    emit stateChanged();
}

void RoomListView::_applyBody() {
    const QSize size = _bodyFrame->size();
    const bool paneWanted = _s.selection.has_value() || _s.locating;
    const BodyLayout layout = bodyLayout(size.width(), paneWanted);
    // Both comparisons need the old layout, so they come before _body is overwritten.
    const bool compactChanged = layout.compact != _body.compact;
    const bool fullChanged = layout.paneFull != _body.paneFull;
    _body = layout;
    if (compactChanged) _column->setCompact(layout.compact);
    _column->setVisible(layout.listShown);
    _pane->setVisible(layout.paneShown);
    if (layout.listShown) _column->setGeometry(0, 0, layout.listWidth, size.height());
    if (layout.paneFull)
        _pane->setGeometry(0, 0, size.width(), size.height());
    else if (layout.paneShown)
        _pane->setGeometry(size.width() - kPaneWidth, 0, kPaneWidth, size.height());
    // Runs after setGeometry, so the rows are arranged at the new width.
    if (compactChanged) _column->relayout();
    // "‹ Back to list" comes and goes with the full-width pane.
    if (fullChanged && _pane->hasContent()) {
        // Within a redraw, the redraw keeps the focus.
        const FocusSpot focus = _focusHold.active() ? FocusSpot() : FocusSpot::inside(this);
        const FocusHold::Scope hold(_focusHold);
        _pane->build(layout.paneFull);
        _notePaneOpener();
        _orderTabs();
        focus.restore(this, _column->area());
    }
}

void RoomListView::_orderTabs() {
    // The column and the pane get new controls when built, so the chain is made again after each
    // build. It starts from the stop before the column to stay joined to what comes earlier.
    chainTabs(QList<QWidget*>{tabStopBefore(_column)} + _column->tabOrder() + _pane->tabOrder());
}

// Call after the column is built, since the row or header it looks up belongs to the current
// build. Locate wins over a selection, and with neither there is no opener.
void RoomListView::_notePaneOpener() {
    QWidget* opener = nullptr;
    if (_s.locating)
        opener = _bar->locateButton();
    else if (const auto key = _s.selectedPerson())
        opener = _column->rowOf(*key);
    else if (const auto room = _s.selectedRoom())
        opener = _column->headerOf(*room);
    ui::FocusGuard::setHome(_pane->content(), opener);
}

// What the pieces ask for.
void RoomListView::tapGroup(const QString& key, const std::optional<QString>& room) {
    _s.tapGroup(key, room);
    _redraw();
}

void RoomListView::toggleRoomChips(const QString& room, bool call) {
    _s.toggleRoomChips(room, call);
    _redraw();
}

void RoomListView::selectPerson(const QString& key) {
    _s.selection = SelPerson{key};
    _redraw();
}

void RoomListView::toggleRowChips(ChipRow row, const QString& key) {
    _s.toggleRowChips(row, key);
    _redraw();
}

void RoomListView::checkout(const QString& key) {
    const auto found = _in.people.constFind(key);
    // Copied before the redraw, so the host still gets the person as they were at the tap. For an
    // unknown key the selection and chips are cleared but the host is not called.
    const std::optional<Presence> person =
        found != _in.people.constEnd() ? std::optional<Presence>(*found) : std::nullopt;
    _s.checkedOut(key);
    _redraw();
    if (person && _in.onCheckout) launchFloorAction(_in.onCheckout(*person));
}

void RoomListView::closeChipRow(ChipRow row) {
    _s.closeChipRow(row);
    _redraw();
}

void RoomListView::pickWho(const QString& who) {
    _s.composeWho = who;
    _redraw();
}

void RoomListView::pickWhat(const QString& what) {
    _s.composeWhat = what;
    _redraw();
}

void RoomListView::send(const QString& room) {
    // A call needs both picks; with one missing nothing changes and the row stays open.
    if (!_s.composeWho || !_s.composeWhat) return;
    // Copied out first, because takeCall empties both fields before the host is called.
    const QString who = *_s.composeWho;
    const QString what = *_s.composeWhat;
    _s.takeCall();
    _redraw();
    if (_in.onSendFromPlan) launchFloorAction(_in.onSendFromPlan(room, who, what));
}

void RoomListView::moveTo(const Presence& person, const QString& room) {
    _s.moveChipsPerson.reset();
    // Opens the target group, so the person can be seen once the host has moved them.
    _s.collapsed.remove(room);
    _redraw();
    if (_in.onMovePerson) launchFloorAction(_in.onMovePerson(person, room));
}

void RoomListView::toggleLocating() {
    _s.toggleLocating();
    _redraw();
}

// Ends the glow but keeps the selection, so the pane can go on showing the same person.
void RoomListView::clearLocated() {
    _s.locatedKey.reset();
    _redraw();
    _syncGlow();
}

void RoomListView::toggleCollapseAll() {
    _s.toggleCollapseAll(_in.roomNames, elsewhereKey());
    _redraw();
}

void RoomListView::newDay() { launchFloorAction(_confirmNewDay()); }

void RoomListView::pickLocated(const Presence& person) {
    _s.pickLocated(person, _in.roomNames, elsewhereKey());
    _redraw();
    _syncGlow();
    // After the next frame, when the row has its place.
    QPointer<RoomListColumn> column(_column);
    // A copy for the timer, which fires after this call has returned and `person` may be gone.
    const QString key = person.key();
    QTimer::singleShot(0, _column, [column, key] {
        if (column) column->scrollToRow(key);
    });
}

// Keeps the selection, unlike backToList, so the pane returns to the selected room or person if
// there is one.
void RoomListView::closeLocate() {
    _s.locating = false;
    _redraw();
}

void RoomListView::backToList() {
    _s.backToList();
    _redraw();
}

QCoro::Task<void> RoomListView::_confirmNewDay() {
    int patients = 0;
    // Counts from the last build, so the number in the question matches the list on screen; staff
    // are left out.
    for (const Presence& p : std::as_const(_build.live))
        if (p.isPatient()) ++patients;
    const QString body = newDayBody(patients, _noun(), _nounPlural());
    const platform::LifeWatch life = _life.watch();
    const bool yes = co_await askNewDay(this, body, _colors);
    // The view may have been destroyed or hidden while the dialog was open. The life check comes
    // before isVisible(), which must not be called on a destroyed view.
    if (!yes || !life.alive() || !isVisible()) co_return;
    // Done before the host's work starts, so the old day's selection and chip rows are closed even
    // when there is no onNewDay.
    _s.selection.reset();
    _s.closeChips();
    _redraw();
    if (!_in.onNewDay) co_return;
    // A copy: the host's callable and its captures outlive the wait even if the view goes.
    auto onNewDay = _in.onNewDay;
    co_await onNewDay();
}

}  // namespace corvane::widgets
