/*
 * Plain state with starting values and no methods: nothing here ties one field to another, so the
 * code that changes them must keep related ones in step.
 */
#pragma once

#include "models/board/button_arrangement.h"
#include "models/board/layout_preset.h"
#include "models/core/timestamp.h"
#include "models/layout/layout.h"
#include "screens/main/shell/main_timer.h"

#include <QString>

#include <chrono>
#include <optional>

namespace corvane::screens {

// The board's layout, its loads and caches, and the page being composed.
struct MainBoardFields {
    std::optional<models::Layout> _layout;
    int _layoutLoadGen = 0;
    std::optional<QString> _requestedSendChannelId;
    bool _layoutMissing = false;
    std::optional<QString> _layoutSendChannelId;
    bool _layoutStale = false;
    std::optional<models::Timestamp> _layoutConfirmedAt;
    // This and the next two fields match the types of the layout, its send channel and its
    // confirmed time above, and are stored apart, so assigning one set leaves the other unchanged.
    std::optional<models::Layout> _lastGoodLayout;
    std::optional<QString> _lastGoodSendChannelId;
    std::optional<models::Timestamp> _lastGoodConfirmedAt;
    MainTimer _layoutRetryTimer;
    // Starts at 20 seconds.
    std::chrono::milliseconds _layoutRetryDelay{20000};
    models::LayoutPreset _preset = models::LayoutPreset::classic;
    std::optional<models::ButtonArrangement> _arrangement;
    std::optional<QString> _roomColumnTitle;
    bool _emergencyPrefetched = false;
    bool _firstRunOffered = false;
    int _dynamicStep = 0;
    bool _sending = false;
};

}  // namespace corvane::screens
