#pragma once

// The rooms' doors swinging open (free) or shut (in use) as their states
// change: each swing eases over kDoorSwingMs, with frames at the screen's rate
// while one runs. A hidden view's doors jump to where they go.

#include "models/floor/floor_plan.h"
#include "models/rooms/room_state.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QTimer>

#include <functional>

namespace corvane::widgets::floor {

// Doors swing open or shut in this time.
inline constexpr int kDoorSwingMs = 550;

class FloorDoorSwings {
public:
    // `nowMs` is the view's clock; `onFrame` redraws while a door swings.
    FloorDoorSwings(std::function<qint64()> nowMs, std::function<void()> onFrame);

    // The rooms and their states now; `first`: no swing from before; `animate`: frames may run.
    void sync(const models::FloorPlan& plan, const QMap<QString, models::RoomStateEntry>& states, bool first,
              bool animate);
    // How open the room's door is now (1 free, 0 in use).
    double openness(const QString& name) const;

private:
    struct Swing {
        double from = 1;
        double to = 1;
        qint64 startMs = 0;
    };
    void _frame();

    std::function<qint64()> _nowMs;
    std::function<void()> _onFrame;
    QHash<QString, Swing> _swings;
    bool _animate = false;
    QTimer _frames;
};

}  // namespace corvane::widgets::floor
