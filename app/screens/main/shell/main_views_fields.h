#pragma once

#include "models/core/main_view.h"
#include "models/floor/floor_plan.h"

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::screens {

// The view shown, the open room-state picker, the office plan and the undo bar.
struct MainViewsFields {
    services::MainView _mainView = services::MainView::classic;
    bool _swipeFromToggle = false;
    std::optional<QString> _pickedRoom;
    std::optional<QString> _pickedPresenceId;
    models::FloorPlan _floorPlan;
    std::optional<std::chrono::milliseconds> _undoBarUntil;
    int _undoBarGen = 0;
    std::optional<int> _undoQueuedGen;
};

}  // namespace corvane::screens
