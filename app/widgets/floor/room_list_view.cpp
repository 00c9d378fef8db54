#include "widgets/floor/room_list_view.h"

#include "widgets/floor/floor_stand_in.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets {

RoomListView::RoomListView(FloorViewInputs inputs, QWidget* parent) : QWidget(parent), _inputs(std::move(inputs)) {
    auto* column = new QVBoxLayout(this);
    _summary = new QLabel(this);
    _summary->setAlignment(Qt::AlignCenter);
    column->addWidget(_summary);
    refresh();
}

void RoomListView::setInputs(FloorViewInputs inputs) {
    _inputs = std::move(inputs);
    refresh();
}

void RoomListView::refresh() { _summary->setText(floorStandInText(QStringLiteral("Rooms"), _inputs)); }

}  // namespace corvane::widgets
