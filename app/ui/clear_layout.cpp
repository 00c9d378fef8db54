/*
 * Takes a layout apart item by item, including the layouts nested in it.
 */
#include "ui/clear_layout.h"

#include <QLayout>
#include <QWidget>

namespace corvane::ui {

void clearLayout(QLayout* layout, ClearedWidgets widgets) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            if (widgets == ClearedWidgets::detach) widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner, widgets);
        }
        // takeAt gave the item away. Deleting a widget's item leaves the widget itself to
        // deleteLater.
        delete item;
    }
}

}  // namespace corvane::ui
