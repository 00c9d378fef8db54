#pragma once

// The clock texts of the floor plan and the room list: how long someone has been
// where they are, a time of day, how old a state is and a short span. Whole
// units, truncated.

#include "models/core/timestamp.h"

#include <QString>

#include <chrono>

namespace corvane::widgets {

// Hours (at least two digits), minutes and seconds since `at`: "00:07:42",
// "100:00:00"; a time in the future gives "00:00:00".
QString elapsedClock(models::Timestamp at, models::Timestamp now);
QString elapsedClock(models::Timestamp at);
// The local time of day: "9:05", "14:30", "0:07".
QString clockTime(models::Timestamp at);
// "just now" under a minute (also for the future), "45m", "2h 5m", from a day on "3d".
QString relativeAge(models::Timestamp at, models::Timestamp now);
QString relativeAge(models::Timestamp at);
// "<1m", "45m", "1h 5m", "26h 0m": no day unit.
QString shortSpan(std::chrono::microseconds span);

}  // namespace corvane::widgets
