#pragma once

#include "widgets/floor/floor_view_inputs.h"

#include <QWidget>

namespace corvane::widgets {

// Stands for the drawn plan of the office until the view is built: it keeps what it is handed.
class FloorPlanView final : public QWidget {
    Q_OBJECT

public:
    explicit FloorPlanView(FloorViewInputs inputs, QWidget* parent = nullptr);

    const FloorViewInputs& inputs() const { return _inputs; }
    void setInputs(FloorViewInputs inputs);

private:
    FloorViewInputs _inputs;
};

}  // namespace corvane::widgets
