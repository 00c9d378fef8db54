/*
 * Builds whole floor plans from the view's present state and hands them on as new values instead
 * of changing the shown plan. A single room or hallway is selected first and then saved with
 * savePlan, while a fresh layout goes through replacePlan. The coroutines wait for the host, a
 * dialog or the photo reader. Each takes a LifeWatch before its wait and touches members
 * afterwards only if that watch still reports this object alive.
 */
#include "widgets/floor/plan/floor_plan_designer.h"

#include "models/floor/floor_auto_layout.h"
#include "models/floor/floor_geometry.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/floor/plan/floor_design_parts.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_pane_look.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_edits.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_plan_state.h"
#include "widgets/floor/plan/floor_selection_commands.h"

namespace corvane::widgets::floor {

FloorPlanDesigner::FloorPlanDesigner(QWidget& context, const FloorPlanState& state, const FloorDesignActions& design,
                                     const FloorPaneLook& look, FloorSelectionCommands& select, FloorPlanEdits& edits,
                                     FloorPhotoReader fromPhoto)
    : _context(context),
      _state(state),
      _design(design),
      _look(look),
      _select(select),
      _edits(edits),
      _fromPhoto(std::move(fromPhoto)) {}

// World size is view size divided by zoom: an 800 by 600 view at zoom 2 with no strip covers 400
// by 300. A zoom of 0 or less divides by 1 instead, and a view shorter than the strip gives height
// 0, not a negative one.
QRectF FloorPlanDesigner::_viewInWorld() const {
    const FloorCamera& camera = _state.camera();
    const QPointF topLeft = toWorld({camera.zoom, camera.pan}, QPointF(0, 0));
    const double zoom = camera.zoom > 0 ? camera.zoom : 1.0;
    const double height = camera.viewSize.height() - (_state.scene().stripVisible() ? kStripHeight : 0);
    return QRectF(topLeft, QSizeF(camera.viewSize.width() / zoom, std::max(0.0, height) / zoom));
}

// The size searched for and the size given to the element must stay equal, or the spot found may
// not hold the room.
models::FloorElement FloorPlanDesigner::roomSpot(const QString& name) const {
    const models::FloorPlan& plan = _state.data().plan;
    const QRectF area = _viewInWorld();
    const models::FloorPoint spot =
        models::freeFloorSpot(plan.elements(), area.left(), area.top(), area.width(), area.height(), 288, 192);
    return models::FloorElement(name, models::FloorElementKind::room, spot.x, spot.y, 288, 192);
}

// The staff entry and the element go into one plan and one save, so the host is not handed one
// without the other.
void FloorPlanDesigner::placeRoom(const QString& name) {
    const models::FloorElement placed = roomSpot(name);
    _select.selectElement(name);
    _edits.savePlan(_state.data().plan.withStaff(name).withElement(placed));
}

void FloorPlanDesigner::addHall() {
    const FloorViewData& data = _state.data();
    const QRectF area = _viewInWorld();
    const models::FloorPoint spot =
        models::freeFloorSpot(data.plan.elements(), area.left(), area.top(), area.width(), area.height(), 480, 72);
    // Elements are found and selected by name, so the hallway's name must differ from those on the
    // plan and also from rooms not placed yet.
    QStringList taken;
    for (const models::FloorElement& e : data.plan.elements()) taken << e.name();
    taken << data.roomNames;
    const QString name = models::uniqueFloorName(taken);
    _select.selectElement(name);
    // selectElement calls out to the view, so the plan is fetched again afterwards.
    const models::FloorPlan& plan = _state.data().plan;
    _edits.savePlan(
        plan.withElement(models::FloorElement(name, models::FloorElementKind::hall, spot.x, spot.y, 480, 72)));
}

// Carries the staff choices and both colors over into the new layout; confirmReset passes the room
// names alone and so drops them.
void FloorPlanDesigner::autoLayout() {
    const FloorViewData& data = _state.data();
    _edits.replacePlan(
        models::autoFloorLayout(data.roomNames, data.plan.staff(), data.plan.patientColor(), data.plan.staffColor()),
        false, true);
}

// The parameters are taken by value because the coroutine needs them after its wait. With no host
// callback, or a blank or taken name, it ends early and `created` does not run.
QCoro::Task<void> FloorPlanDesigner::createRoom(QString typed, std::function<void()> created) {
    const platform::LifeWatch life = _life.watch();
    const QString name = typed.trimmed();
    const FloorViewData& data = _state.data();
    if (!_design.onCreateRoom || name.isEmpty() || floorNameTaken(data, _state.scene().staff(), name)) co_return;
    // A copy in the coroutine's frame keeps the callable and its captures alive until the wait
    // ends, even if this object goes first.
    auto create = _design.onCreateRoom;
    // Placed by the host as a part of the room's making: it lands whatever this view does meanwhile.
    const models::FloorElement placed = roomSpot(name);
    QCoro::Task<bool> making = create(name, placed);
    const bool made = co_await std::move(making);
    if (!made || !life.alive()) co_return;
    if (created) created();
    _select.selectElement(name);
}

QCoro::Task<void> FloorPlanDesigner::confirmReset() {
    const platform::LifeWatch life = _life.watch();
    ConfirmText text;
    text.title = QStringLiteral("Reset the floor design?");
    text.text = QStringLiteral(
        "This destroys the design: every room, hallway and door on the plan, the staff choices and the icon colors, "
        "for every device on this account. It cannot be undone. The rooms themselves and their states are kept, "
        "and come back laid out automatically around a hallway, ready to drag into shape.");
    text.cancel = QStringLiteral("Keep design");
    text.confirm = QStringLiteral("Reset design");
    text.confirmColor = _look.paneKit().colors.warning;
    text.key = QStringLiteral("floor-reset-dialog");
    const bool yes = co_await askConfirm(&_context, text);
    if (!yes || !life.alive()) co_return;
    // Laid out from the rooms known once the user has agreed, which may differ from those when the
    // dialog opened.
    _edits.replacePlan(models::autoFloorLayout(_state.data().roomNames), true, true);
}

QCoro::Task<void> FloorPlanDesigner::fromPhoto() {
    if (!_fromPhoto) co_return;
    const platform::LifeWatch life = _life.watch();
    // Copied for the same reason as in createRoom: the reader may still be running when this
    // object is gone.
    auto flow = _fromPhoto;
    const FloorViewData& data = _state.data();
    auto roomsAndPlan = _design.onPlanFromPhoto;
    QCoro::Task<std::optional<FloorPhotoPlan>> reading = flow(&_context, data.plan, roomsAndPlan, data.roomNames);
    const std::optional<FloorPhotoPlan> read = co_await std::move(reading);
    if (!read || !life.alive()) co_return;
    // Saved by the host with the Where buttons it names: only shown here.
    _edits.replacePlan(read->plan, false, !read->saved);
}

}  // namespace corvane::widgets::floor
