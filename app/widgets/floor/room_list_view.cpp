#include "widgets/floor/room_list_view.h"

namespace corvane::widgets {

RoomListView::RoomListView(FloorViewInputs inputs, QWidget* parent) : QWidget(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("roomListView"));
}

void RoomListView::setInputs(FloorViewInputs inputs) {
    _inputs = std::move(inputs);
    update();
}

}  // namespace corvane::widgets
