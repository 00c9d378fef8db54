#include "widgets/floor/room_list_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane::widgets {

RoomListView::RoomListView(FloorViewInputs inputs, QWidget* parent) : QWidget(parent), _inputs(std::move(inputs)) {
    setObjectName(QStringLiteral("roomListView"));
    // Until the view is built, its page says what it will show rather than stay blank.
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Room list"), this);
    title->setObjectName(QStringLiteral("roomListView-title"));
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPixelSize(22);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
}

void RoomListView::setInputs(FloorViewInputs inputs) {
    _inputs = std::move(inputs);
    update();
}

}  // namespace corvane::widgets
