#pragma once

// The decisions of the board's layout loading, apart from their waits: which
// layout a finished load shows, how long the next retry waits, and the line
// shown above a kept copy.

#include "models/core/timestamp.h"
#include "models/layout/layout.h"

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::screens {

// A layout on the board with its send channel and confirmation time.
struct ShownLayout {
    std::optional<models::Layout> layout;
    std::optional<QString> sendChannelId;
    std::optional<models::Timestamp> confirmedAt;
    bool stale = false;
};

// What a load shows: the loaded layout (fresh, confirmed now); else the shown
// copy of the same channel kept stale; else the last good layout of that
// channel (of any channel when none was asked for), stale; else nothing.
ShownLayout decideShownLayout(const std::optional<models::Layout>& loaded, models::Timestamp now,
                              const std::optional<QString>& requestedChannel, const ShownLayout& shown,
                              const ShownLayout& lastGood);

// The first one-shot retry of a screen started without the cloud, and the cap.
inline constexpr std::chrono::seconds kLayoutRetryDelay{20};
inline constexpr std::chrono::seconds kLayoutRetryDelayCap{300};
// Doubles, never above the cap.
std::chrono::seconds nextLayoutRetryDelay(std::chrono::seconds delay);

// What the board area shows instead of (or above) the buttons.
enum class BoardAreaKind { loading, failed, fresh, stale };
BoardAreaKind boardAreaKind(bool hasLayout, bool layoutMissing, bool stale);

// "Showing the last confirmed buttons" (the refused form while the login is
// refused), then " · HH:MM" of the confirmation in local time when known.
QString staleLineText(bool refused, const std::optional<models::Timestamp>& confirmedAt);

// Empty ids count as none.
std::optional<QString> channelOrNone(const std::optional<QString>& id);

}  // namespace corvane::screens
