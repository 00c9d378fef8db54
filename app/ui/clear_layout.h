#pragma once

class QLayout;

namespace corvane::ui {

// Empties a layout for a redraw: each widget is hidden at once and deleted by the
// event loop (it may be mid-click or under the pointer), each inner layout is
// emptied the same way, and every item is deleted.
void clearLayout(QLayout* layout);

}  // namespace corvane::ui
