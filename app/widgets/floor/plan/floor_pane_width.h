#pragma once

// The side pane's width: read from the device once, changed by dragging the pane's
// handle (kept within kPaneMinWidth..kPaneMaxWidth) and written back when the drag ends.

#include "platform/life_token.h"
#include "widgets/floor/plan/floor_pane_resizer.h"
#include "widgets/floor/plan/floor_view_state.h"

#include <QCoroTask>

#include <functional>

namespace corvane::widgets::floor {

class FloorPaneWidth final : public FloorPaneResizer {
public:
    // `changed` follows every new width; `ended` follows the end of a drag, after the write.
    FloorPaneWidth(std::function<void(double width)> save, std::function<void()> changed, std::function<void()> ended);

    // Reads the stored width (kPaneWidth when unreadable); not waited for.
    void load(std::function<QCoro::Task<double>()> read);

    double paneWidth() const override { return _width; }
    void resizePane(double width) override;
    void paneResizeEnded() override;

private:
    std::function<void(double width)> _save;
    std::function<void()> _changed;
    std::function<void()> _ended;
    double _width = kPaneWidth;
    platform::LifeToken _life;
};

}  // namespace corvane::widgets::floor
