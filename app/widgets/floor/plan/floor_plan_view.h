#pragma once

// The office drawn to scale: rooms, hallways and doors of the host's plan, the
// room states, and the patients and staff in each room. A pure view: every
// change the user makes goes to the host through a callback of its data, and
// the view draws whatever data the host hands it next (`setData`). It works in
// design mode (the plan is unlocked and the host lets this user design) or use
// mode. The only thing it keeps on the device is its side pane's width.
//
// The work is split by concern: this file holds the life cycle and the frame
// (toolbar slot, side pane and its handle, viewport); floor_plan_input.cpp the
// pointer state machine, keys, zoom and fit; floor_plan_scene.cpp what is drawn
// where; floor_viewport.cpp the painting and the raw events.

#include "models/core/timestamp.h"
#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_element_painter.h"
#include "widgets/floor/plan/floor_hit_tests.h"
#include "widgets/floor/plan/floor_token_painter.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QVariantAnimation;
class QTimer;

namespace corvane::widgets {

namespace floor {
class FloorViewport;
class FloorPaneHandle;
struct PaneKit;
}  // namespace floor

// What the view needs besides the host's data: its clocks and the pane width preference.
struct FloorPlanViewEnv {
    // The 1 s clock and the refusal flash; Qt timers when null.
    std::shared_ptr<platform::TimerSource> timers;
    // The wall clock; the system's when unset.
    std::function<models::Timestamp()> now;
    // The stored pane width (264 when unset); the store answers its own default.
    std::function<QCoro::Task<double>()> loadPaneWidth;
    // Writes the pane width; not waited for.
    std::function<void(double width)> savePaneWidth;
    // The plan read from a photo (the rooms become Where buttons first); none when
    // the user stops or it fails. Unset: no "From a photo".
    std::function<QCoro::Task<std::optional<models::FloorPlan>>(
        QWidget* context, models::FloorPlan plan,
        std::function<QCoro::Task<bool>(QStringList rooms, bool replace)> setRoomButtons, QStringList rooms)>
        fromPhoto;
};

// How long a refused drop flashes.
inline constexpr int kRefuseFlashMs = 600;
// One cycle of every glow and pulse.
inline constexpr int kGlowCycleMs = 1400;
// Doors swing open or shut in this time.
inline constexpr int kDoorSwingMs = 550;
// The clocks' redraw.
inline constexpr int kClockTickMs = 1000;
// A pan, zoom or pinch with no step for this long has come to rest and is drawn sharp.
inline constexpr int kGestureRestMs = 200;

class FloorPlanView final : public QWidget {
    Q_OBJECT

public:
    explicit FloorPlanView(FloorViewInputs data, FloorPlanViewEnv env = {}, QWidget* parent = nullptr);
    ~FloorPlanView() override;

    const FloorViewInputs& data() const { return _data; }
    // The host's next data: selections the data no longer hold are dropped, the
    // plan is refitted by the fit rules, the clock and the glow follow.
    void setData(FloorViewInputs data);

    // Whether the surrounding screen lets the view animate; a hidden view never does.
    void setMayAnimate(bool may);

    const floor::FloorViewState& state() const { return _s; }
    bool design() const;
    bool paneShown() const;
    bool somethingLit() const;
    bool clockRunning() const;
    bool glowRunning() const;
    double glowValue() const;
    // How the named element is drawn now (its live form while dragged); none when not on the plan.
    std::optional<floor::FloorElementLook> lookOf(const QString& name) const;
    // Where lit things are drawn now, in viewport pixels: all the pulse repaints.
    QRegion litRegion() const { return _litRegion(); }
    // The door openness of a room now (1 free, 0 in use).
    double doorOpenness(const QString& name) const;

    // The toolbar row and the side pane's column, which the view fills as its mode and
    // selection change.
    QWidget* toolbarSlot() const { return _bar; }
    QWidget* paneBody() const { return _paneBody; }
    floor::FloorViewport* viewport() const { return _viewport; }

    // Operations the toolbar and panes use.
    void fit();
    void zoomCenter(double factor);
    void deselect();
    QPointF toWorld(QPointF view) const;

    // The toolbar's and the panes' actions, as their controls run them.
    // Selects the person as a tap on the token does.
    void selectPerson(const QString& key);
    void toggleLocating();
    void locate(const QString& key);
    void clearLocated();
    QCoro::Task<void> confirmNewDay();
    // The design panes' whole-plan actions.
    void placeRoom(const QString& name);
    void addHall();
    void autoLayout();
    QCoro::Task<void> createRoom();
    QCoro::Task<void> confirmReset();
    QCoro::Task<void> fromPhoto();
    // The people who can be found now, in order.
    QList<models::Presence> locatablePeople() const;

    // Sets the glow's value by hand (benchmarks and shots: a frame mid-pulse).
    void setGlowValueForFrame(double value);

signals:
    // The view's state changed (selection, zoom, drag): tests and panes follow it.
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class floor::FloorViewport;
    friend class floor::FloorPaneHandle;

    struct DoorSwing {
        double from = 1;
        double to = 1;
        qint64 startMs = 0;
    };

    // Life cycle.
    void _build();
    void _syncTicker();
    void _syncGlow();
    void _syncTickersOn();
    void _syncDoors(bool first);
    void _tickDoors();
    void _loadPaneWidth();
    void _setPaneWidth(double width);
    void _paneDragEnded();
    void _layoutViewport(QSizeF size);
    void _refreshCaches();
    models::Timestamp _now() const;
    void _changed();

    // Input (floor_plan_input.cpp).
    void _onDown(int pointer, QPointF pos, bool mouse, bool primaryOnly, Qt::KeyboardModifiers mods);
    void _onMove(int pointer, QPointF pos);
    void _onUp(int pointer, QPointF pos);
    void _onCancel(int pointer);
    void _onScroll(QPointF pos, QPointF delta, Qt::KeyboardModifiers mods);
    bool _onKey(int key, bool autoRepeat, bool keypad);
    void _tap(const floor::FloorDrag& drag);
    void _refuse(const QString& name);
    void _zoomAt(QPointF view, double factor);
    // A step of a pan, zoom or pinch, and its end.
    void _gestureStep();
    void _gestureRest();
    void _loadPaneLists();
    floor::FloorDrag _begin(floor::FloorDragKind kind, int pointer, QPointF start);
    std::optional<models::FloorElement> _elementAt(QPointF world) const;
    bool _inStrip(QPointF view) const;
    std::optional<int> _tokenAt(QPointF view) const;

    // Side pane (floor_plan_panes.cpp, floor_person_pane.cpp) and toolbar (floor_plan_bar.cpp).
    enum class PersonAction { checkout, makeRoom };
    struct PaneKey {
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
        friend bool operator==(const PaneKey&, const PaneKey&) = default;
    };
    PaneKey _paneKey() const;
    floor::PaneKit _kit() const;
    QString _noun() const;
    QString _nounPlural() const;
    void _buildPane();
    void _tickPane();
    QWidget* _paneReplies(const floor::PaneKit& kit);
    QWidget* _paneRoomLocked(const floor::PaneKit& kit, const models::FloorElement& element);
    QWidget* _paneRoomHistory(const floor::PaneKit& kit, const QString& room);
    QWidget* _panePerson(const floor::PaneKit& kit, const models::Presence& person);
    QWidget* _paneHistory(const floor::PaneKit& kit, const models::Presence& person);
    QWidget* _paneLocate(const floor::PaneKit& kit);
    QWidget* _locateChips(const floor::PaneKit& kit, const QList<models::Presence>& people);
    QWidget* _labelField(const floor::PaneKit& kit, const models::Presence& person);
    void _act(const models::Presence& person, PersonAction kind);
    std::optional<models::Presence> _personFor(const QString& key) const;
    std::optional<models::Presence> _selectedPresence() const;
    void _buildBar();
    void _toggleLock();
    // Design panes (floor_design_panes.cpp).
    QStringList _unplacedRooms() const;
    QRectF _viewInWorld() const;
    void _save(const models::FloorPlan& plan);
    void _replacePlan(const models::FloorPlan& plan);
    void _applySize(const models::FloorElement& room);
    QWidget* _paneFloor(const floor::PaneKit& kit);
    QWidget* _paneRoom(const floor::PaneKit& kit, const models::FloorElement& room);
    QWidget* _paneHall(const floor::PaneKit& kit, const models::FloorElement& hall);
    void _syncFitLabel();

    // Scene (floor_plan_scene.cpp).
    QStringList _allStaff() const { return _staff; }
    QList<floor::FloorTokenSpot> _tokens() const;
    QList<models::Presence> _stripPeople() const;
    bool _stripVisible() const;
    bool _overdue(const models::Presence& person) const;
    bool _anyOverdue() const;
    bool _personLit(const models::Presence& person) const;
    floor::FloorElementLook _elementLook(const models::FloorElement& element, const floor::FloorColors& colors) const;
    QList<models::FloorElement> _shownElements() const;
    floor::FloorTokenContext _tokenContext(const floor::FloorColors& colors) const;
    std::optional<models::Presence> _draggedPerson() const;
    QRegion _litRegion() const;
    // How far beyond its box the element may paint, in plan units.
    double _elementReach(const models::FloorElement& element, const QList<models::FloorCut>& cuts) const;

    FloorViewInputs _data;
    FloorPlanViewEnv _env;
    floor::FloorViewState _s;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _clockTimer;
    platform::TimerSource::Cancel _refuseTimer;
    platform::TimerSource::Cancel _gestureTimer;
    QVariantAnimation* _glow = nullptr;
    QTimer* _doorFrames = nullptr;
    QHash<QString, DoorSwing> _doors;
    bool _mayAnimate = true;

    // Worked out once per data: the staff roster and hallway openings.
    QStringList _staff;
    QHash<QString, QList<models::FloorCut>> _cuts;
    QHash<QString, QList<models::Presence>> _drawn;
    QSet<QString> _boardRooms;
    std::optional<QString> _waitingName;
    mutable QHash<QString, QList<models::RoomStateButton>> _buttons;
    // The strip depends on the data and, with staff days, on the minute: kept per second.
    struct StripMemo {
        bool valid = false;
        qint64 second = 0;
        QList<models::Presence> people;
        bool visible = false;
    };
    mutable StripMemo _strip;
    const QList<models::RoomStateButton>& _buttonsFor(const QString& name) const;
    const StripMemo& _stripMemo() const;

    QWidget* _bar = nullptr;
    QWidget* _barWrap = nullptr;
    QString _barKey;
    class CorvButton* _fitButton = nullptr;
    std::optional<PaneKey> _builtPane;
    quint64 _dataGen = 0;
    // Texts of the pane that run with the clock: rewritten every tick, not rebuilt.
    std::vector<std::function<void()>> _live;
    QScrollArea* _pane = nullptr;
    QWidget* _paneBody = nullptr;
    floor::FloorPaneHandle* _handle = nullptr;
    floor::FloorViewport* _viewport = nullptr;
    QPointer<QWidget> _emergency;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets
