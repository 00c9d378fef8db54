/*
 * Plain state with starting values and no methods; the code holding it drives the timers and
 * counters.
 */
#pragma once

#include "models/board/quick_reply_set.h"
#include "models/signals/signal_notification.h"
#include "screens/main/shell/main_timer.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::screens {

// The incoming page, its countdown and alerts, quick replies and the emergency ids.
struct MainIncomingFields {
    std::optional<models::NotifySignalBroadcasted> _incoming;
    MainTimer _dismissTimer;
    // A duration rather than a calendar time, so it means something only against readings of the
    // same clock.
    std::optional<std::chrono::milliseconds> _dismissStartedAt;
    // One minute unless changed.
    std::chrono::milliseconds _dismissAfter{60000};
    MainTimer _alertRepeatTimer;
    int _alertRepeatsLeft = 0;
    std::optional<QString> _alertRepeatSignalId;
    models::QuickReplySet _quickReplies;
    QStringList _loadedReplyLabels;
    int _quickRepliesGen = 0;
    MainTimer _readPassTimer;
    // Stored apart from _incoming, so replacing or clearing that one leaves this page in place.
    std::optional<models::NotifySignalBroadcasted> _typedAnswerPage;
    std::optional<std::chrono::milliseconds> _typedAnswerPageAt;
    QSet<QString> _knownEmergencyIds;
    int _desktopGen = 0;
    std::optional<QString> _panelNote;
    bool _panelWasShowing = false;
};

}  // namespace corvane::screens
