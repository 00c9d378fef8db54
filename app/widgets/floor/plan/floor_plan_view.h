#pragma once

// The office drawn to scale: rooms, hallways and doors of the host's plan, the
// room states, and the patients and staff in each room. A pure view: every
// change the user makes goes to the host through a callback of its data, and
// the view draws whatever data the host hands it next (`setData`). It works in
// design mode (the plan is unlocked and the host lets this user design) or use
// mode. The only thing it keeps on the device is its side pane's width.
//
// The view is the root of its parts: it owns the camera and the selection and
// hands each part the narrow roles it needs. FloorPlanInput takes the viewport's input and
// runs it through FloorPointerMachine, which owns the gesture; FloorPlanScene says
// what is drawn where; FloorViewport paints and takes the raw events;
// FloorPaneWidth keeps the side pane's width; FloorPlanBar is the toolbar;
// FloorSidePane shows the pane for the selection and owns its typed drafts.
// FloorPlanTickers runs the glow and the timers.

#include "models/core/timestamp.h"
#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "widgets/floor/floor_view_inputs.h"
#include "widgets/floor/plan/floor_camera_commands.h"
#include "widgets/floor/plan/floor_door_swings.h"
#include "widgets/floor/plan/floor_element_painter.h"
#include "widgets/floor/plan/floor_locating.h"
#include "widgets/floor/plan/floor_pane_look.h"
#include "widgets/floor/plan/floor_pane_roles.h"
#include "widgets/floor/plan/floor_pane_width.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_input.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_plan_tickers.h"
#include "widgets/floor/plan/floor_selection_commands.h"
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
    // The plan read from a photo (with the Where buttons it names, written with it by the
    // host); none when the user stops or it fails. Unset: no "From a photo".
    std::function<QCoro::Task<std::optional<FloorPhotoPlan>>(QWidget* context, models::FloorPlan plan,
                                                             FloorPhotoRoomsAndPlan roomsAndPlan, QStringList rooms)>
        fromPhoto;
};

// The view fills the parts' narrow roles (read-only state, the pane's look, the
// selection, locating, plan edits and camera moves) and keeps them private: a part
// gets only the roles it needs, and the view stays the one writer of the camera
// and the selection.
class FloorPlanView final : public QWidget,
                            private floor::FloorPlanState,
                            private floor::FloorPaneLook,
                            private floor::FloorSelectionCommands,
                            private floor::FloorLocating,
                            private floor::FloorPlanEdits,
                            private floor::FloorCameraCommands {
    Q_OBJECT

public:
    explicit FloorPlanView(FloorViewInputs data, FloorPlanViewEnv env = {}, QWidget* parent = nullptr);
    ~FloorPlanView() override;

    // The host's whole inputs; the parts read only the data (`FloorPlanState`) and
    // get the actions they run, one group each.
    const FloorViewInputs& data() const override { return _data; }
    // The host's next data: selections the data no longer hold are dropped, the
    // plan is refitted by the fit rules, the clock and the glow follow.
    void setData(FloorViewInputs data);

    // Whether the surrounding screen lets the view animate; a hidden view never does.
    void setMayAnimate(bool may) { _tickers.setMayAnimate(may); }

    // The view's state, each part read-only here and changed by its owner.
    const floor::FloorCamera& camera() const override { return _camera; }
    const floor::FloorSelection& selection() const override { return _selection; }
    const floor::FloorGesture& gesture() const override { return _input.gesture(); }
    const std::optional<floor::FloorKeyStop>& keyStop() const override { return _input.keyStop(); }
    double paneWidth() const override { return _paneWidth.paneWidth(); }
    // The room that just refused a drop, while it flashes.
    const std::optional<QString>& refusedName() const override { return _tickers.refusedName(); }
    const floor::FloorPlanScene& scene() const override { return *_scene; }

    bool design() const override;
    bool paneShown() const;
    bool clockRunning() const { return _tickers.clockRunning(); }
    bool glowRunning() const override { return _tickers.glowRunning(); }
    double glowValue() const override { return _tickers.glowValue(); }
    // How the named element is drawn now (its live form while dragged); none when not on the plan.
    std::optional<floor::FloorElementLook> lookOf(const QString& name) const;
    // Where lit things are drawn now, in viewport pixels: all the pulse repaints.
    QRegion litRegion() const;
    // The door openness of a room now (1 free, 0 in use).
    double doorOpenness(const QString& name) const override;

    // The toolbar row and the side pane's column, which the view fills as its mode and
    // selection change.
    QWidget* toolbarSlot() const;
    QWidget* paneBody() const;
    floor::FloorViewport* viewport() const { return _viewport; }

    // What the toolbar, the keys and the panes run, as their controls run them.
    void fit() override;
    void zoomCenter(double factor) override;
    void deselect() override;
    QPointF toWorld(QPointF view) const;
    // Selects the person as a tap on the token does.
    void selectPerson(const QString& key) override;
    void toggleLocating() override;
    void locate(const QString& key) override;
    QCoro::Task<void> confirmNewDay() override;
    // The design panes' whole-plan actions.
    floor::FloorPlanDesigner& designer() { return *_designer; }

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
    // The parts' roles the public part does not show.
    std::optional<models::Presence> draggedPerson() const override { return _input.draggedPerson(); }
    models::Timestamp now() const override;
    QList<models::Presence> locatablePeople() const override;
    floor::PaneKit paneKit() const override;
    QString noun() const override;
    QString nounPlural() const override;
    void setSelectedName(std::optional<QString> name) override;
    void selectElement(const QString& name) override;
    void selectOnly(const QString& name) override;
    void keepSelected(const QString& name) override;
    void tapDoor(const std::optional<QString>& room, int door) override;
    void disarmDoor() override;
    void setComposeWho(const QString& who) override;
    void setComposeWhat(const QString& what) override;
    void refresh() override;
    void clearLocated() override;
    void closeLocating() override;
    void savePlan(const models::FloorPlan& plan) override;
    void replacePlan(const models::FloorPlan& plan, bool fromOrigin, bool save) override;
    void toggleLock() override;
    void moveCamera(const floor::FloorTransform& to) override;
    void scrollBy(QPointF delta) override;

    // Life cycle.
    floor::FloorTickerHooks _tickerHooks();
    floor::FloorPaneRoles _paneRoles();
    bool _somethingLit() const;
    void _build();
    // The viewport rings the stop and names it to a screen reader.
    void _keyStopMoved(const std::optional<floor::FloorKeyStop>& stop);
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
