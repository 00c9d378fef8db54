#pragma once

// The main screen's list mode: every room of the board in board order with its
// state, age and people, a last group for everybody in no listed room, a
// toolbar and a pane for the selected room or person, the quick replies and
// Locate. A pure view: every change goes to the host through a callback of its
// inputs, and the host hands it new inputs (`setInputs`); rows are kept per
// person and updated in place.
//
// The view is the root: it owns the host's data, what the list has open
// (RoomListState) and the clock, makes the toolbar (RoomListBar), the column
// (RoomListColumn) and the pane (RoomListPane), splits its width between the
// last two, and carries out their taps.

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/focus_hold.h"
#include "widgets/room_list/room_list_actions.h"
#include "widgets/room_list/room_list_context.h"
#include "widgets/room_list/room_list_rules.h"
#include "widgets/room_list/room_list_state.h"
#include "widgets/room_list/room_list_style.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;

namespace corvane::widgets {

namespace room_list {
class GroupHeader;
class PersonRow;
class RoomListBar;
class RoomListColumn;
class RoomListPane;
}  // namespace room_list

// What the view needs besides the host's data: its clock and timers.
struct RoomListViewEnv {
    // The 1 s clock; Qt timers when null.
    std::shared_ptr<platform::TimerSource> timers;
    // The wall clock; the system's when unset.
    std::function<models::Timestamp()> now;
};

class RoomListView final : public QWidget, private room_list::RoomListActions {
    Q_OBJECT

public:
    explicit RoomListView(FloorViewInputs inputs, RoomListViewEnv env = {}, QWidget* parent = nullptr);
    ~RoomListView() override;

    const FloorViewInputs& inputs() const { return _in; }
    // The host's next data: a vanished person's selection and located key go,
    // the clock and the glow follow.
    void setInputs(FloorViewInputs inputs);
    // Whether the surrounding screen lets the view animate; a hidden view never does.
    void setMayAnimate(bool may);

    const room_list::RoomListState& state() const { return _s; }
    room_list::BodyLayout body() const { return _body; }
    bool clockRunning() const { return bool(_clockTimer); }
    bool glowRunning() const;
    // The located row's halo opacity: 0.9 at rest, 0.6075 to 0.9 while pulsing.
    double pulse() const;
    // How many times the whole view was redrawn (the tick's economy shows here).
    int fullBuilds() const { return _fullBuilds; }
    models::Timestamp now() const;

    QWidget* bar() const;
    QScrollArea* listArea() const;
    QWidget* pane() const;
    room_list::PersonRow* rowOf(const QString& key) const;
    room_list::GroupHeader* headerOf(const QString& key) const;
    // Where an animated Locate scroll is heading; -1 when none ran.
    int scrollTarget() const;

    const room_list::ListColors& colors() const { return _colors; }

    // Sets the glow's value by hand (benchmarks and shots: a frame mid-pulse).
    void setGlowValueForFrame(double value);

signals:
    // The view redrew after a change of its state or data.
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What the toolbar, the column and the pane ask for.
    void tapGroup(const QString& key, const std::optional<QString>& room) override;
    void toggleRoomChips(const QString& room, bool call) override;
    void selectPerson(const QString& key) override;
    void toggleRowChips(room_list::ChipRow row, const QString& key) override;
    void checkout(const QString& key) override;
    void closeChipRow(room_list::ChipRow row) override;
    void pickWho(const QString& who) override;
    void pickWhat(const QString& what) override;
    void send(const QString& room) override;
    void moveTo(const models::Presence& person, const QString& room) override;
    void toggleLocating() override;
    void clearLocated() override;
    void toggleCollapseAll() override;
    void newDay() override;
    void pickLocated(const models::Presence& person) override;
    void closeLocate() override;
    void backToList() override;

    void _redraw();
    void _tick();
    void _syncTicker();
    void _syncGlow();
    void _syncTickersOn();
    void _applyBody();
    // Tab follows the screen: the list top to bottom, then the pane.
    void _orderTabs();
    // The pane names what opened it, where the focus goes back when it closes.
    void _notePaneOpener();
    QCoro::Task<void> _confirmNewDay();
    QString _noun();
    QString _nounPlural();

    FloorViewInputs _in;
    RoomListViewEnv _env;
    room_list::RoomListState _s;
    room_list::ListBuild _build;
    room_list::StateButtonCache _buttons;
    room_list::BodyLayout _body;
    room_list::ListColors _colors;
    room_list::ListContext _ctx;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _clockTimer;
    bool _tickersOn = true;
    bool _mayAnimate = true;
    int _fullBuilds = 0;
    // A rebuild waits for a held control's release.
    bool _redrawHeld = false;
    FocusHold _focusHold;

    room_list::RoomListBar* _bar = nullptr;
    QWidget* _bodyFrame = nullptr;
    room_list::RoomListColumn* _column = nullptr;
    room_list::RoomListPane* _pane = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets
