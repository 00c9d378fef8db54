#pragma once

// Where the Send, Clear and emergency buttons go: a horizontal bar under the
// board or a vertical column beside it. Pure arithmetic; sizes in, rectangles out.

#include <QRectF>

#include <optional>

namespace corvane::widgets {

struct ActionsGeometry {
    std::optional<QRectF> send;  // none when not shown
    QRectF clear;
    std::optional<QRectF> emergency;  // none when hidden
    // The part that scrolls (in the same coordinates) and the height of what
    // scrolls inside it; none when nothing scrolls.
    std::optional<QRectF> scrollViewport;
    double scrollContentHeight = 0;
};

// The bar of width W (and height H): Send and Clear share the width, the
// emergency button at most a third of it and never more than 88.
ActionsGeometry actionsBarLayout(double width, double height, bool showSend, bool emergencyShown);

// The column of width W and height H (not finite: unbounded).
ActionsGeometry actionsColumnLayout(double width, double height, bool showSend, bool emergencyShown);

// Where the actions go in the main screen's frame.
enum class ActionsPlacement { none, bar, column };
ActionsPlacement actionsPlacement(bool planOwnsActions, bool portrait, bool narrow, bool touchLook);
// The column's width: 92 in a narrow window, else 110.
double actionsColumnWidth(bool narrow);

}  // namespace corvane::widgets
