#pragma once

// The list of rooms and people. Until the list lands this shows the rooms as
// text; the inputs and callbacks are those the list takes (no plan editing).

#include "widgets/floor/floor_view_inputs.h"

#include <QWidget>

class QLabel;

namespace corvane::widgets {

class RoomListView final : public QWidget {
    Q_OBJECT

public:
    explicit RoomListView(FloorViewInputs inputs, QWidget* parent = nullptr);
    void setInputs(FloorViewInputs inputs);
    const FloorViewInputs& inputs() const { return _inputs; }

private:
    void refresh();

    FloorViewInputs _inputs;
    QLabel* _summary;
};

}  // namespace corvane::widgets
