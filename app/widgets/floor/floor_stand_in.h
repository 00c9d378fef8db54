#pragma once

// The text the stand-in plan and list show.

#include "widgets/floor/floor_view_inputs.h"

#include <QString>

namespace corvane::widgets {

QString floorStandInText(const QString& title, const FloorViewInputs& inputs);

}  // namespace corvane::widgets
