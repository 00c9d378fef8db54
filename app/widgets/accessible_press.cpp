#include "widgets/accessible_press.h"

#include "widgets/press_accessible.h"

#include <QKeyEvent>

namespace corvane::widgets {

AccessiblePress::AccessiblePress() { installPressAccessibility(); }

bool AccessiblePress::_pressedByKey(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    event->accept();
    if (!event->isAutoRepeat()) accessiblePress();
    return true;
}

}  // namespace corvane::widgets
