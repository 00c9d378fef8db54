#pragma once

#include "shot_list.h"

namespace corvane::shots {

// The main screen's room-state band and the room picker over a sample floor.
std::vector<ShotState> roomBandShots();

}  // namespace corvane::shots
