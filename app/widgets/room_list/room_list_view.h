#pragma once

// The main screen's list mode: every room of the board in board order with its
// state, age and people, a last group for everybody in no listed room, a
// toolbar and a pane for the selected room or person, the quick replies and
// Locate. A pure view: every change goes to the host through a callback of its
// inputs, and the host hands it new inputs (`setInputs`); rows are kept per
// person and updated in place.
//
// Split by concern: this file's .cpp holds the life cycle, the clock, the glow,
// the width rule and the transitions; room_list_list.cpp the groups and rows;
// room_list_bar.cpp the toolbar and the new day; room_list_pane.cpp the pane.

#include "models/core/timestamp.h"
#include "models/people/presence.h"
#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/room_list/room_list_rules.h"
#include "widgets/room_list/room_list_state.h"
#include "widgets/room_list/room_list_style.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QLabel;
class QScrollArea;
class QVariantAnimation;

namespace corvane::widgets {

namespace room_list {
class GroupHeader;
class ListBody;
class PersonRow;
}  // namespace room_list

// What the view needs besides the host's data: its clock and timers.
struct RoomListViewEnv {
    // The 1 s clock; Qt timers when null.
    std::shared_ptr<platform::TimerSource> timers;
    // The wall clock; the system's when unset.
    std::function<models::Timestamp()> now;
};

// The located row's glow, one way.
inline constexpr int kListGlowMs = 900;
// Locate scrolls its row this far down the visible area, over this time.
inline constexpr double kLocateScrollFraction = 0.3;
inline constexpr int kLocateScrollMs = 300;

class RoomListView final : public QWidget {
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

    QWidget* bar() const { return _bar; }
    QScrollArea* listArea() const { return _listArea; }
    QWidget* pane() const { return _pane; }
    room_list::PersonRow* rowOf(const QString& key) const { return _rows.value(key); }
    room_list::GroupHeader* headerOf(const QString& key) const { return _headers.value(key); }
    // Where an animated Locate scroll is heading; -1 when none ran.
    int scrollTarget() const { return _scrollTarget; }

    // The texts a row and the pane show now.
    QString rowClockText(const models::Presence& person) const;
    const room_list::ListColors& colors() const { return _colors; }
    QString noun() const;
    QString nounPlural() const;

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

private:
    friend class room_list::GroupHeader;
    friend class room_list::PersonRow;
    friend class room_list::ListBody;

    // Life cycle.
    void _redraw();
    void _tick();
    void _syncTicker();
    void _syncGlow();
    void _syncTickersOn();
    void _applyBody();
    void _tickClocks();

    // The list (room_list_list.cpp).
    void _buildList();
    void _placeGroup(const QString& key, const QString& title, const std::optional<QString>& room,
                     const QList<models::Presence>& people, QList<QWidget*>& items);
    QWidget* _roomChips(const QString& room);
    QWidget* _personChips(const models::Presence& person);
    void _dropUnused(const QSet<QString>& rowKeys, const QSet<QString>& groupKeys);

    // The toolbar (room_list_bar.cpp).
    void _buildBar();
    void _makeBar();
    QCoro::Task<void> _confirmNewDay();

    // The pane (room_list_pane.cpp).
    void _buildPane(bool fullWidth);
    void _paneQuickReplies(QWidget* content);
    void _paneNothing(QWidget* content);
    void _paneRoom(QWidget* content, const QString& room);
    void _panePerson(QWidget* content, const models::Presence& person);
    void _paneLocate(QWidget* content);
    void _liveLabel(QLabel* label, std::function<QString(models::Timestamp)> text);

    // Transitions.
    void _select(std::optional<room_list::Sel> selection);
    void _closeChips();
    void _tapGroup(const QString& key, const std::optional<QString>& room);
    void _toggleRoomChips(const QString& room, bool call);
    void _toggleRowChips(std::optional<QString> room_list::RoomListState::*row, const QString& key);
    void _send(const QString& room);
    void _checkout(const QString& key);
    void _afterChip(std::optional<QString> room_list::RoomListState::*row);
    void _pickLocate(const models::Presence& person);
    void _scrollToRow(const QString& key);
    std::optional<models::Presence> _personOf(const QString& key) const;
    QList<models::Presence> _locatable() const;
    std::optional<models::Presence> _found() const;
    const QList<models::RoomStateButton>& _buttonsFor(const QString& name) const;

    FloorViewInputs _in;
    RoomListViewEnv _env;
    room_list::RoomListState _s;
    room_list::BodyLayout _body;
    room_list::ListColors _colors;
    QList<models::Presence> _live;
    mutable QHash<QString, QList<models::RoomStateButton>> _buttons;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _clockTimer;
    QVariantAnimation* _glow = nullptr;
    QVariantAnimation* _scroll = nullptr;
    int _scrollTarget = -1;
    bool _mayAnimate = true;
    int _fullBuilds = 0;
    // A rebuild waits for a held control's release.
    bool _redrawHeld = false;

    QWidget* _bar = nullptr;
    CorvButton* _next = nullptr;
    CorvButton* _newDay = nullptr;
    CorvButton* _locate = nullptr;
    QLabel* _locatedLine = nullptr;
    CorvButton* _locatedClear = nullptr;
    CorvButton* _collapse = nullptr;
    QWidget* _bodyFrame = nullptr;
    QScrollArea* _listArea = nullptr;
    room_list::ListBody* _list = nullptr;
    QWidget* _pane = nullptr;
    QScrollArea* _paneArea = nullptr;
    QPointer<QWidget> _paneContent;
    QPointer<QLineEdit> _labelField;
    QList<QPair<QPointer<QLabel>, std::function<QString(models::Timestamp)>>> _paneLive;
    QPointer<QWidget> _emergency;
    QLabel* _hint = nullptr;
    // One row per presence key, kept for the life of the view (rowKeys).
    QHash<QString, room_list::PersonRow*> _rows;
    QHash<QString, room_list::GroupHeader*> _headers;
    QHash<QString, QLabel*> _nobody;
    QList<QPointer<QWidget>> _chipRows;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets
