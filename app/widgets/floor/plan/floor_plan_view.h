#pragma once

// The office drawn to scale: rooms, hallways and doors of the host's plan, the
// room states, and the patients and staff in each room. A pure view: every
// change the user makes goes to the host through a callback of its data, and
// the view draws whatever data the host hands it next (`setData`). It works in
// design mode (the plan is unlocked and the host lets this user design) or use
// mode. The only thing it keeps on the device is its side pane's width.
//
// The view is the root of its parts: it owns the camera and the selection and
// hands the parts what they need. FloorPlanInput takes the viewport's input and
// runs it through FloorPointerMachine, which owns the gesture; FloorPlanScene says
// what is drawn where; FloorViewport paints and takes the raw events;
// FloorPaneWidth keeps the side pane's width; FloorPlanBar is the toolbar;
// FloorSidePane shows the pane for the selection and owns its typed drafts.
// FloorPlanTickers runs the glow and the timers.

#include "models/core/timestamp.h"
#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_door_swings.h"
#include "widgets/floor/plan/floor_element_painter.h"
#include "widgets/floor/plan/floor_pane_width.h"
#include "widgets/floor/plan/floor_plan_input.h"
#include "widgets/floor/plan/floor_plan_tickers.h"
#include "widgets/floor/plan/floor_token_painter.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QCoroTask>
#include <QHash>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <memory>

namespace corvane::widgets {

namespace floor {
class FloorViewport;
class FloorPaneHandle;
class FloorPlanBar;
class FloorPlanDesigner;
class FloorPlanScene;
class FloorSidePane;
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
    void setMayAnimate(bool may) { _tickers.setMayAnimate(may); }

    // The view's state, each part read-only here and changed by its owner.
    const floor::FloorCamera& camera() const { return _camera; }
    const floor::FloorSelection& selection() const { return _selection; }
    const floor::FloorGesture& gesture() const { return _input.gesture(); }
    const floor::FloorDrafts& drafts() const;
    double paneWidth() const { return _paneWidth.paneWidth(); }
    // The room that just refused a drop, while it flashes.
    const std::optional<QString>& refusedName() const { return _tickers.refusedName(); }
    const floor::FloorPlanScene& scene() const { return *_scene; }
    // The person lifted and carried now, if any.
    std::optional<models::Presence> draggedPerson() const { return _input.draggedPerson(); }
    models::Timestamp now() const;

    bool design() const;
    bool paneShown() const;
    bool somethingLit() const;
    bool clockRunning() const { return _tickers.clockRunning(); }
    bool glowRunning() const { return _tickers.glowRunning(); }
    double glowValue() const { return _tickers.glowValue(); }
    // How the named element is drawn now (its live form while dragged); none when not on the plan.
    std::optional<floor::FloorElementLook> lookOf(const QString& name) const;
    // Where lit things are drawn now, in viewport pixels: all the pulse repaints.
    QRegion litRegion() const;
    // The door openness of a room now (1 free, 0 in use).
    double doorOpenness(const QString& name) const;

    // The toolbar row and the side pane's column, which the view fills as its mode and
    // selection change.
    QWidget* toolbarSlot() const;
    QWidget* paneBody() const;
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
    void closeLocating();
    void toggleLock();
    QCoro::Task<void> confirmNewDay();
    // Each of these changes the selection, then rebuilds and tells as `refresh` does.
    void setSelectedName(std::optional<QString> name);
    void setComposeWho(const QString& who);
    void setComposeWhat(const QString& what);
    void disarmDoor();
    // Selects the element alone, as a tap on it does.
    void selectElement(const QString& name);
    // The design panes' whole-plan actions.
    floor::FloorPlanDesigner& designer() { return *_designer; }
    // Hands the host a new plan; not waited for.
    void savePlan(const models::FloorPlan& plan);
    // Hands the host a plan that replaces the whole design: nothing stays selected and the
    // plan is fitted anew (`fromOrigin`: from zoom 1 at the origin).
    void replacePlan(const models::FloorPlan& plan, bool fromOrigin);
    // The people who can be found now, in order.
    QList<models::Presence> locatablePeople() const;

    // What the panes are drawn with, and the person noun of the theme's pack.
    floor::PaneKit paneKit() const;
    QString noun() const;
    QString nounPlural() const;
    // Rebuilds the toolbar and the pane, redraws, and emits stateChanged.
    void refresh();

    // Sets the glow's value by hand (benchmarks and shots: a frame mid-pulse).
    void setGlowValueForFrame(double value) { _tickers.setGlowValueForFrame(value); }

signals:
    // The view's state changed (selection, zoom, drag): tests and panes follow it.
    void stateChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Life cycle.
    floor::FloorTickerHooks _tickerHooks();
    void _build();
    void _syncDoors(bool first);
    // Fits the plan to a new viewport size when the fit rules ask for it.
    void _layoutViewport(QSizeF size);

    FloorViewInputs _data;
    FloorPlanViewEnv _env;
    floor::FloorCamera _camera;
    floor::FloorSelection _selection;
    std::unique_ptr<floor::FloorPlanScene> _scene;
    std::unique_ptr<floor::FloorPlanDesigner> _designer;
    floor::FloorPaneWidth _paneWidth;
    bool _paneWasShown = false;
    floor::FloorPlanTickers _tickers;
    floor::FloorPlanInput _input;
    floor::FloorDoorSwings _doors;

    floor::FloorPlanBar* _bar = nullptr;
    floor::FloorSidePane* _pane = nullptr;
    floor::FloorPaneHandle* _handle = nullptr;
    floor::FloorViewport* _viewport = nullptr;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets
