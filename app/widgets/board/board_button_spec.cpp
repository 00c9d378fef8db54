#include "widgets/board/board_button_spec.h"

#include "widgets/board/set_column_geometry.h"

namespace corvane::widgets {

WindowClass windowClassOf(QSizeF window) {
    WindowClass out;
    // Sizes that are not numbers count as large: nothing to shrink for.
    out.shortWindow = window.height() < 500;
    out.narrow = window.width() < 600;
    out.compact = out.shortWindow || out.narrow;
    return out;
}

int _labelWeight(bool compact) { return compact ? 400 : 600; }

BoardButtonSpec boardButtonSpec(const WindowClass& window) {
    BoardButtonSpec spec;
    spec.fontWeight = _labelWeight(window.compact);
    spec.minHeight = static_cast<int>(_oneLineHeight(window.compact));
    spec.wrapWords = !window.narrow;
    return spec;
}

}  // namespace corvane::widgets
