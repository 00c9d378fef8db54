#pragma once

// The design pane of the whole floor: add a room (a new one or one of the
// board's not yet placed), a hallway, lay out, read a plan from a photo, the
// icon colours, and start over.

#include "widgets/floor/plan/floor_pane_context.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorDesignFloorPane final : public QWidget {
    Q_OBJECT

public:
    explicit FloorDesignFloorPane(const FloorPaneContext& context);

private:
    QWidget* _add(const QStringList& unplaced);
    QWidget* _swatches(const QString& label, int current, bool patients);

    FloorPaneContext _c;
};

}  // namespace corvane::widgets::floor
