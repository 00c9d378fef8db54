#pragma once

// The strip between the side pane and the viewport: dragging it sideways
// widens or narrows the pane (220..560); the width is stored once, on release.

#include "widgets/floor/plan/floor_pane_resizer.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorPaneHandle final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 12;

    FloorPaneHandle(FloorPaneResizer& resizer, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    FloorPaneResizer& _resizer;
    bool _dragging = false;
    double _startX = 0;
    double _startWidth = 0;
};

}  // namespace corvane::widgets::floor
