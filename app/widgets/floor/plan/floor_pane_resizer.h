#pragma once

// What the side pane's handle changes: the pane's width while it is dragged,
// and the end of the drag, when the width is kept.

namespace corvane::widgets::floor {

class FloorPaneResizer {
public:
    virtual double paneWidth() const = 0;
    virtual void resizePane(double width) = 0;
    virtual void paneResizeEnded() = 0;

protected:
    ~FloorPaneResizer() = default;
};

}  // namespace corvane::widgets::floor
