#include "widgets/floor/plan/floor_plan_designer.h"

#include "models/floor/floor_auto_layout.h"
#include "models/floor/floor_geometry.h"
#include "widgets/admin/confirm_dialog.h"
#include "widgets/floor/plan/floor_design_parts.h"
#include "widgets/floor/plan/floor_fit.h"
#include "widgets/floor/plan/floor_pane_parts.h"
#include "widgets/floor/plan/floor_plan_scene.h"
#include "widgets/floor/plan/floor_plan_view.h"

#include <QPointer>

namespace corvane::widgets::floor {

FloorPlanDesigner::FloorPlanDesigner(FloorPlanView& view, FloorPhotoReader fromPhoto)
    : _view(view), _fromPhoto(std::move(fromPhoto)) {}

QRectF FloorPlanDesigner::_viewInWorld() const {
    const FloorCamera& camera = _view.camera();
    const QPointF topLeft = _view.toWorld(QPointF(0, 0));
    const double zoom = camera.zoom > 0 ? camera.zoom : 1.0;
    const double height = camera.viewSize.height() - (_view.scene().stripVisible() ? kStripHeight : 0);
    return QRectF(topLeft, QSizeF(camera.viewSize.width() / zoom, std::max(0.0, height) / zoom));
}

void FloorPlanDesigner::placeRoom(const QString& name) {
    const models::FloorPlan& plan = _view.data().plan;
    const QRectF area = _viewInWorld();
    const models::FloorPoint spot =
        models::freeFloorSpot(plan.elements(), area.left(), area.top(), area.width(), area.height(), 288, 192);
    _view.selectElement(name);
    const models::FloorPlan next = _view.data().plan.withStaff(name).withElement(
        models::FloorElement(name, models::FloorElementKind::room, spot.x, spot.y, 288, 192));
    _view.savePlan(next);
}

void FloorPlanDesigner::addHall() {
    const FloorViewInputs& data = _view.data();
    const QRectF area = _viewInWorld();
    const models::FloorPoint spot =
        models::freeFloorSpot(data.plan.elements(), area.left(), area.top(), area.width(), area.height(), 480, 72);
    QStringList taken;
    for (const models::FloorElement& e : data.plan.elements()) taken << e.name();
    taken << data.roomNames;
    const QString name = models::uniqueFloorName(taken);
    _view.selectElement(name);
    const models::FloorPlan& plan = _view.data().plan;
    _view.savePlan(
        plan.withElement(models::FloorElement(name, models::FloorElementKind::hall, spot.x, spot.y, 480, 72)));
}

void FloorPlanDesigner::autoLayout() {
    const FloorViewInputs& data = _view.data();
    _view.replacePlan(
        models::autoFloorLayout(data.roomNames, data.plan.staff(), data.plan.patientColor(), data.plan.staffColor()),
        false);
}

QCoro::Task<void> FloorPlanDesigner::createRoom(QString typed, std::function<void()> created) {
    const platform::LifeWatch life = _life.watch();
    const QString name = typed.trimmed();
    const FloorViewInputs& data = _view.data();
    if (!data.onCreateRoom || name.isEmpty() || floorNameTaken(data, _view.scene().staff(), name)) co_return;
    auto create = data.onCreateRoom;
    // Named local: GCC 12 leaks a co_await temporary when the statement throws.
    QCoro::Task<bool> making = create(name);
    const bool made = co_await std::move(making);
    if (!made || !life.alive()) co_return;
    if (created) created();
    placeRoom(name);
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
    text.confirmColor = _view.paneKit().colors.warning;
    text.key = QStringLiteral("floor-reset-dialog");
    const bool yes = co_await askConfirm(&_view, text);
    if (!yes || !life.alive()) co_return;
    _view.replacePlan(models::autoFloorLayout(_view.data().roomNames), true);
}

QCoro::Task<void> FloorPlanDesigner::fromPhoto() {
    if (!_fromPhoto) co_return;
    const platform::LifeWatch life = _life.watch();
    auto flow = _fromPhoto;
    const FloorViewInputs& data = _view.data();
    auto setter = data.setRoomButtons;
    QPointer<FloorPlanView> self(&_view);
    // Named local: GCC 12 leaks a co_await temporary when the statement throws.
    QCoro::Task<std::optional<models::FloorPlan>> reading = flow(&_view, data.plan, setter, data.roomNames);
    const std::optional<models::FloorPlan> plan = co_await std::move(reading);
    if (!plan || !life.alive() || !self) co_return;
    _view.replacePlan(*plan, false);
}

}  // namespace corvane::widgets::floor
