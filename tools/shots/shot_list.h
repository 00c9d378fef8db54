#pragma once

#include "shot_stage.h"

#include <functional>
#include <vector>

namespace corvane::shots {

// One named state: what the stage shows. Adding a state is one line in a list.
struct ShotState {
    const char* name;
    std::function<void(ShotStage&)> build;
};

// The shared controls.
const std::vector<ShotState>& controlShots();
// The screens.
const std::vector<ShotState>& screenShots();
// The board grid in each preset.
const std::vector<ShotState>& boardShots();
// The main screen's board pane: stale line, cards, failure bar.
const std::vector<ShotState>& boardPaneShots();
// The room state cards on a band.
const std::vector<ShotState>& roomCardShots();
// The main screen's frame, header and dialogs.
const std::vector<ShotState>& mainShots();
// The staff day chips and the small dialogs of the working screens.
const std::vector<ShotState>& staffShots();
// The incoming banners, the emergency takeover and the quick-reply grid.
const std::vector<ShotState>& alertShots();
// The main screen's views, the history pane, the compact panel and the recent strip.
const std::vector<ShotState>& mainViewShots();
// The floor plan view.
const std::vector<ShotState>& floorPlanShots();
// The room list view.
const std::vector<ShotState>& roomListShots();
// The setup screen, its dialogs and its list kit.
const std::vector<ShotState>& setupShots();
// The setup screen's Buttons tab: badges, bars, pickers and sections.
const std::vector<ShotState>& setupButtonsShots();
// The administration and diagnostics screens.
const std::vector<ShotState>& adminShots();
// The emergency screen and the history board.
const std::vector<ShotState>& workingShots();

}  // namespace corvane::shots
