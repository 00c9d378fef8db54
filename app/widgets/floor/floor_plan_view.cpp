#include "widgets/floor/floor_plan_view.h"

#include "widgets/floor/floor_stand_in.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets {

FloorPlanView::FloorPlanView(FloorViewInputs inputs, QWidget* parent) : QWidget(parent), _inputs(std::move(inputs)) {
    auto* column = new QVBoxLayout(this);
    _summary = new QLabel(this);
    _summary->setAlignment(Qt::AlignCenter);
    column->addWidget(_summary);
    refresh();
}

void FloorPlanView::setInputs(FloorViewInputs inputs) {
    _inputs = std::move(inputs);
    refresh();
}

void FloorPlanView::refresh() { _summary->setText(floorStandInText(QStringLiteral("Floor plan"), _inputs)); }

}  // namespace corvane::widgets
