#pragma once

// The rows of the compact panel, recomputed from the signal store and the
// acknowledgement attempts at every refresh: pages waiting for this device,
// acknowledgements not yet confirmed, and pages sent here nobody answered.

#include "models/core/timestamp.h"
#include "models/signals/ack_attempts.h"
#include "models/signals/signal_notification.h"
#include "services/page/page_connection_state.h"
#include "widgets/compact_panel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace corvane::ui {
struct AppStatus;
}

namespace corvane::screens {

struct CompactAttempt {
    models::NotifySignalBroadcasted page;
    models::CompactAckDelivery delivery;
};

struct CompactRowInputs {
    // The store's recent pages of every channel, newest first.
    QList<models::NotifySignalBroadcasted> recent;
    std::function<bool(const QString& signalId)> isAcked;
    std::function<bool(const models::NotifySignalBroadcasted&)> isEmergency;
    QString myDeviceId;
    QSet<QString> selectedChannels;
    std::function<bool(const QString& channelId)> isChannelVisible;
    std::function<QString(const models::NotifySignalBroadcasted&)> senderLabel;
    QStringList quickReplyLabels;
    // This device's attempts, in the attempt map's order.
    QList<CompactAttempt> attempts;
    std::function<void(const models::NotifySignalBroadcasted&)> acknowledge;
    std::optional<models::Timestamp> now;  // none: the clock
};

// The message when it is not blank (untrimmed), else the composed values joined.
QString compactText(const models::NotifySignalBroadcasted& page);

widgets::CompactStatus compactStatus(services::PageConnectionState state, int reconnectLevel, bool longOutage,
                                     const ui::AppStatus& colours);

QList<widgets::CompactSignalRow> compactRows(const CompactRowInputs& in);
QList<widgets::CompactSignalRow> compactAttemptRows(const CompactRowInputs& in,
                                                    const QList<widgets::CompactSignalRow>& waiting);
QList<widgets::CompactSentRow> compactSentRows(const CompactRowInputs& in);

}  // namespace corvane::screens
