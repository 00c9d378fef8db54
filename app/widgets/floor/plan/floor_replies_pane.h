#pragma once

// The quick replies on top of the floor plan's side pane: one wide button per
// reply, sent to the host as it is tapped.

#include <QWidget>

namespace corvane::widgets {
struct FloorViewInputs;
}

namespace corvane::widgets::floor {

struct PaneKit;

class FloorRepliesPane final : public QWidget {
    Q_OBJECT

public:
    FloorRepliesPane(const FloorViewInputs& data, const PaneKit& kit);
};

}  // namespace corvane::widgets::floor
