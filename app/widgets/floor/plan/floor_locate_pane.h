#pragma once

// The LOCATE pane: everyone who can be found now, staff and patients apart;
// tapping one lights them on the plan and names where they are in the toolbar.

#include "models/people/presence.h"
#include "widgets/floor/plan/floor_pane_context.h"

#include <QWidget>

namespace corvane::widgets::floor {

class FloorLocatePane final : public QWidget {
    Q_OBJECT

public:
    explicit FloorLocatePane(const FloorPaneContext& context);

private:
    QWidget* _chips(const QList<models::Presence>& people);

    FloorPaneContext _c;
};

}  // namespace corvane::widgets::floor
