#pragma once

// The one coloured sentence that tells whether this computer can receive pages.

#include "services/page/page_connection_state.h"
#include "ui/theme/app_theme.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::screens {

// The status role a verdict is drawn in; the theme gives the colour.
enum class VerdictTone { good, caution, alert, idle };

QColor verdictColour(VerdictTone tone, const ui::AppTheme& theme);

struct NetworkVerdict {
    VerdictTone tone = VerdictTone::idle;
    QString headline;
    QString detail;
};

struct NetworkVerdictInputs {
    int drops = 0;
    int level = 0;
    bool longOutage = false;
    // Since the last reconnect episode began; absent without one.
    std::optional<std::chrono::milliseconds> offlineFor;
    // A trusted peer is connected and peers have reached this computer.
    bool lanAlive = false;
    services::PageConnectionState state = services::PageConnectionState::idle;
    // Since the last successful connect; absent without one.
    std::optional<std::chrono::milliseconds> uptime;
};

NetworkVerdict networkVerdict(const NetworkVerdictInputs& inputs);

// "59 seconds", "1 minute", "23 hours", "2 days": the largest whole unit, truncated.
QString humanDuration(std::chrono::milliseconds duration);

// The name of a link state as the screen and the report show it ("connected").
QString connectionStateName(services::PageConnectionState state);

}  // namespace corvane::screens
