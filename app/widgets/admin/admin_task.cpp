/*
 * Tells whether a screen is on view; one its navigator does not hold counts as shown.
 */
#include "widgets/admin/admin_task.h"

#include "ui/navigator.h"

namespace corvane::widgets {

bool isRouteShown(const QWidget* screen) {
    if (!screen) return false;
    const ui::Navigator* navigator = ui::Navigator::of(screen);
    return !navigator || !navigator->contains(screen) || navigator->isCurrent(screen);
}

}  // namespace corvane::widgets
