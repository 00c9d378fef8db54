#pragma once

// Small rules on pages: their composed text, whether this device sent them, and
// their short age text.

#include "models/board/composed_item.h"
#include "models/core/timestamp.h"
#include "models/signals/signal_notification.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

// The values of the items that are not blank, unchanged, in order.
QStringList segmentValues(const QList<notifications::LayoutItem>& items);
// segmentValues joined with single blanks.
QString joinSegments(const QList<notifications::LayoutItem>& items);

// Whether the sender (origin device, else the creating device) is this device,
// ignoring case and surrounding blanks; false when either is empty.
bool isOwnSignal(const SignalNotification& signal, const QString& deviceId);

namespace notifications {

// "now" under a minute (also for the future), else whole minutes "5m", hours
// "3h" or days "2d"; empty text without a time. `now` defaults to the current time.
QString relativeAge(const std::optional<Timestamp>& at, const std::optional<Timestamp>& now = std::nullopt);

}  // namespace notifications

}  // namespace corvane::models
