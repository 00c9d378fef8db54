#pragma once

class QLayout;

namespace corvane::ui {

enum class ClearedWidgets {
    keepParent,  // found by findChild until the event loop deletes them
    detach,      // out of the widget tree at once
};

// Empties a layout for a redraw: each widget is hidden at once and deleted by the
// event loop (it may be mid-click or under the pointer), each inner layout is
// emptied the same way, and every item is deleted.
void clearLayout(QLayout* layout, ClearedWidgets widgets = ClearedWidgets::keepParent);

}  // namespace corvane::ui
