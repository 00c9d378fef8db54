#pragma once

// The drawn floor plan. Until the drawing lands this shows the plan's rooms as
// text; the inputs and callbacks are those the drawn plan takes.

#include "widgets/floor/floor_view_inputs.h"

#include <QWidget>

class QLabel;

namespace corvane::widgets {

class FloorPlanView final : public QWidget {
    Q_OBJECT

public:
    explicit FloorPlanView(FloorViewInputs inputs, QWidget* parent = nullptr);
    void setInputs(FloorViewInputs inputs);
    const FloorViewInputs& inputs() const { return _inputs; }

private:
    void refresh();

    FloorViewInputs _inputs;
    QLabel* _summary;
};

}  // namespace corvane::widgets
