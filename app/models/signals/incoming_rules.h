#pragma once

// Rules the main screen applies to an incoming page and to the answers to it:
// which pages are emergencies or themselves quick replies, who acknowledged,
// how long a typed answer may still answer a page, and what a quick reply's
// outcome tells the user.

#include "models/board/quick_reply_set.h"
#include "models/layout/packs.h"
#include "models/signals/signal_notification.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

// On the session's emergency channel (when one is set), or on any channel this
// device has known as an emergency channel.
bool isEmergencySignal(const NotifySignalBroadcasted& page, const QString& emergencyChannelId,
                       const QSet<QString>& knownEmergencyIds);

// The page is itself somebody's quick reply: no composed items, and its message
// is one of the labels.
bool isReplyPage(const NotifySignalBroadcasted& page, const QStringList& replyLabels);

// The labels the grid shows: the account's when any are loaded, else the theme
// pack's defaults.
QStringList quickReplyLabelsOr(const QStringList& loaded, ThemePack pack);
// The account offers quick replies: the setting is on and the set is not
// switched off.
bool accountRepliesOffered(bool offerReplies, const QuickReplySet& set);

// How an ordinary incoming page is answered on this screen.
enum class IncomingAnswer {
    none,          // no ordinary page is incoming (an emergency has its own button)
    acknowledge,   // an Acknowledge control
    quickReplies,  // the quick-reply grid in the board's place
};
// Quick replies when they are offered here (device option and account) and the
// page is not itself a quick reply; else an Acknowledge control.
IncomingAnswer incomingAnswer(const std::optional<NotifySignalBroadcasted>& incoming, bool emergency,
                              bool repliesShownHere, bool accountOffered, const QStringList& replyLabels);

// The incoming page's composed values that are known staff names, and the first
// that is a known room name.
QSet<QString> incomingStaffNames(const std::optional<NotifySignalBroadcasted>& incoming, const QStringList& staffNames);
std::optional<QString> incomingRoomName(const std::optional<NotifySignalBroadcasted>& incoming,
                                        const QStringList& roomNames);

// Who acknowledged: the device name the acknowledgement carries, else the user
// id of its last entry, else that entry's device id, else "a device". Made safe
// and short: it comes from another device.
QString acknowledgerName(const NotifySignalAcknowledged& ack);
// "✓ Acknowledged by <who>".
QString acknowledgedByText(const NotifySignalAcknowledged& ack);

// A typed answer answers the page for 120 s after it arrived, 120 s included.
inline constexpr qint64 kTypedAnswerWindowMs = 120'000;
bool typedAnswerOpen(qint64 arrivedAtMs, qint64 nowMs);

// What a sent quick reply shows: nothing, a short confirmation, or a persistent
// failure bar with RETRY.
struct QuickReplyNotice {
    QString text;
    bool failure = false;
    friend bool operator==(const QuickReplyNotice&, const QuickReplyNotice&) = default;
};
std::optional<QuickReplyNotice> quickReplyNotice(const QString& reply, bool sent, bool acknowledged, bool compactPanel,
                                                 bool undoBarLive);

// What RETRY of a quick reply repeats: only the half that failed.
struct QuickReplyRetry {
    bool send = false;
    bool acknowledge = false;
    friend bool operator==(const QuickReplyRetry&, const QuickReplyRetry&) = default;
};
QuickReplyRetry quickReplyRetry(bool sent, bool acknowledged);

}  // namespace corvane::models
