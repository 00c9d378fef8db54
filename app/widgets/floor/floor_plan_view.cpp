#include "widgets/floor/floor_plan_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets {

FloorPlanView::FloorPlanView(FloorViewInputs inputs, QWidget* parent) : QWidget(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("floorPlanView"));
    // Until the view is built, its page says what it will show rather than stay blank.
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Floor plan"), this);
    title->setObjectName(QStringLiteral("floorPlanView-title"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
}

void FloorPlanView::setInputs(FloorViewInputs inputs) {
    _inputs = std::move(inputs);
    update();
}

}  // namespace corvane::widgets
