#pragma once

#include "widgets/floor/floor_view_inputs.h"

#include <QWidget>

namespace corvane::widgets {

// Stands for the list of rooms and the people in them until the view is built: it keeps what it is handed.
class RoomListView final : public QWidget {
    Q_OBJECT

public:
    explicit RoomListView(FloorViewInputs inputs, QWidget* parent = nullptr);

    const FloorViewInputs& inputs() const { return _inputs; }
    void setInputs(FloorViewInputs inputs);

private:
    FloorViewInputs _inputs;
};

}  // namespace corvane::widgets
