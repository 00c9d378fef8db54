/*
 * Keeps the side pane's width between the stored value and the drag. The loaded width goes through
 * resizePane, so it is clamped and announced just as a dragged one is; only the end of a drag
 * saves.
 */
#include "widgets/floor/plan/floor_pane_width.h"

#include "platform/unawaited_task.h"

#include <algorithm>
#include <cmath>

namespace corvane::widgets::floor {

FloorPaneWidth::FloorPaneWidth(std::function<void(double width)> save, std::function<void()> changed,
                               std::function<void()> ended)
    : _save(std::move(save)), _changed(std::move(changed)), _ended(std::move(ended)) {}

void FloorPaneWidth::load(std::function<QCoro::Task<double>()> read) {
    if (!read) return;
    // No captures: a coroutine lambda's captures die at its first suspension.
    platform::startUnawaited(
        [](std::function<QCoro::Task<double>()> read, platform::LifeWatch life,
           FloorPaneWidth* self) -> QCoro::Task<void> {
            double width = kPaneWidth;
            try {
                QCoro::Task<double> reading = read();
                width = co_await std::move(reading);
            } catch (...) {
                // An unreadable width opens the pane at its default.
            }
            // The pane may have been destroyed while the read was suspended, so self is not
            // touched before this check.
            if (!life.alive()) co_return;
            // A NaN compares false with both limits and would slip through the clamp, so it
            // becomes the default here.
            self->resizePane(std::isfinite(width) ? width : kPaneWidth);
        }(std::move(read), _life.watch(), this),
        QStringLiteral("floor pane width: read width"));
}

void FloorPaneWidth::resizePane(double width) {
    _width = std::clamp(width, kPaneMinWidth, kPaneMaxWidth);
    _changed();
}

void FloorPaneWidth::paneResizeEnded() {
    if (_save) _save(_width);
    _ended();
}

}  // namespace corvane::widgets::floor
