#include "widgets/accessible_press.h"

#include "widgets/press_accessible.h"

#include <QKeyEvent>

namespace corvane::widgets {

AccessiblePress::AccessiblePress() { installPressAccessibility(); }

bool AccessiblePress::_pressedByKey(QKeyEvent* event) {
    const int key = event->key();
    // Enter comes as Space: the window's key rules (ui::KeyRules) turn one into the other.
    if (key != Qt::Key_Space) return false;
    event->accept();
    if (!event->isAutoRepeat()) accessiblePress();
    return true;
}

}  // namespace corvane::widgets
