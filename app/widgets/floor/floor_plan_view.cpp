#include "widgets/floor/floor_plan_view.h"

namespace corvane::widgets {

FloorPlanView::FloorPlanView(FloorViewInputs inputs, QWidget* parent) : QWidget(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("floorPlanView"));
}

void FloorPlanView::setInputs(FloorViewInputs inputs) {
    _inputs = std::move(inputs);
    update();
}

}  // namespace corvane::widgets
