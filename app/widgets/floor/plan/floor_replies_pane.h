#pragma once

// The quick replies on top of the floor plan's side pane: one wide button per
// reply, sent to the host as it is tapped.

#include <QWidget>

namespace corvane::widgets {
struct FloorViewData;
struct FloorPageActions;
}  // namespace corvane::widgets

namespace corvane::widgets::floor {

struct PaneKit;

class FloorRepliesPane final : public QWidget {
    Q_OBJECT

public:
    FloorRepliesPane(const FloorViewData& data, const FloorPageActions& pages, const PaneKit& kit);
};

}  // namespace corvane::widgets::floor
