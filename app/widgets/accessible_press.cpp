#include "widgets/accessible_press.h"

#include "widgets/press_accessible.h"

namespace corvane::widgets {

AccessiblePress::AccessiblePress() { installPressAccessibility(); }

}  // namespace corvane::widgets
