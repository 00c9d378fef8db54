/*
 * Decides how a page that comes in is classed, answered and described, from nothing but the
 * arguments passed in. incomingAnswer picks the control for the page and leans on isReplyPage.
 * Once a quick reply has gone out, quickReplyNotice and quickReplyRetry read the same two
 * outcomes, sent and acknowledged, so the failure bar and what RETRY repeats agree. Text that
 * another device supplied passes through safeDisplayText with a length limit before it is shown.
 */
#include "models/signals/incoming_rules.h"

#include "models/board/quick_reply_layout.h"
#include "models/signals/reply_intents.h"
#include "models/signals/signal_display_text.h"
#include "models/signals/signal_rules.h"

namespace corvane::models {
namespace {

constexpr qsizetype kMaxNameChars = 80;
constexpr qsizetype kMaxReplyChars = 200;

QString quoted(const QString& reply) {
    return QLatin1Char('"') + safeDisplayText(reply, kMaxReplyChars) + QLatin1Char('"');
}

}  // namespace

bool isEmergencySignal(const NotifySignalBroadcasted& page, const QString& emergencyChannelId,
                       const QSet<QString>& knownEmergencyIds) {
    // An unset session channel must not take part, or a page listing an empty channel id would
    // count as an emergency.
    if (!emergencyChannelId.isEmpty() && page.channels().contains(emergencyChannelId)) return true;
    for (const QString& channel : page.channels())
        if (knownEmergencyIds.contains(channel)) return true;
    return false;
}

bool isReplyPage(const NotifySignalBroadcasted& page, const QStringList& replyLabels) {
    return page.composedMessage().isEmpty() && isQuickReplyMessage(page.message(), replyLabels);
}

QStringList quickReplyLabelsOr(const QStringList& loaded, ThemePack pack) {
    return loaded.isEmpty() ? defaultQuickRepliesFor(pack) : loaded;
}

bool accountRepliesOffered(bool offerReplies, const QuickReplySet& set) { return offerReplies && !set.offersNone(); }

IncomingAnswer incomingAnswer(const std::optional<NotifySignalBroadcasted>& incoming, bool emergency,
                              bool repliesShownHere, bool accountOffered, const QStringList& replyLabels) {
    if (!incoming || emergency) return IncomingAnswer::none;
    // Without the isReplyPage test, a quick reply coming in would itself open the grid and invite
    // a reply to a reply.
    if (repliesShownHere && accountOffered && !isReplyPage(*incoming, replyLabels)) return IncomingAnswer::quickReplies;
    return IncomingAnswer::acknowledge;
}

QSet<QString> incomingStaffNames(const std::optional<NotifySignalBroadcasted>& incoming,
                                 const QStringList& staffNames) {
    QSet<QString> found;
    if (!incoming) return found;
    // Only composed values are compared, by exact text and case; a typed message is not searched
    // here.
    for (const QString& value : segmentValues(incoming->composedMessage()))
        if (staffNames.contains(value)) found.insert(value);
    return found;
}

std::optional<QString> incomingRoomName(const std::optional<NotifySignalBroadcasted>& incoming,
                                        const QStringList& roomNames) {
    if (!incoming) return std::nullopt;
    for (const QString& value : segmentValues(incoming->composedMessage()))
        if (roomNames.contains(value)) return value;
    return std::nullopt;
}

QString acknowledgerName(const NotifySignalAcknowledged& ack) {
    // Each candidate is cleaned before it is tested for emptiness, so a name that cleans to
    // nothing also falls through to the next one.
    QString name = safeDisplayText(ack.acknowledgedFromDeviceName(), kMaxNameChars);
    if (name.isEmpty() && !ack.acknowledgments().isEmpty()) {
        const Acknowledgement& last = ack.acknowledgments().last();
        name = safeDisplayText(last.userId(), kMaxNameChars);
        if (name.isEmpty()) name = safeDisplayText(last.deviceId(), kMaxNameChars);
    }
    return name.isEmpty() ? QStringLiteral("a device") : name;
}

QString acknowledgedByText(const NotifySignalAcknowledged& ack) {
    return QStringLiteral("\u2713 Acknowledged by ") + acknowledgerName(ack);
}

bool typedAnswerOpen(qint64 arrivedAtMs, qint64 nowMs) {
    // A negative span, as when the clock was set back, closes the window. Arrival at 1,000 is
    // still open at 121,000 and closed at 121,001.
    const qint64 elapsed = nowMs - arrivedAtMs;
    return elapsed >= 0 && elapsed <= kTypedAnswerWindowMs;
}

std::optional<QuickReplyNotice> quickReplyNotice(const QString& reply, bool sent, bool acknowledged, bool compactPanel,
                                                 bool undoBarLive) {
    if (sent && acknowledged) {
        // Full success stays silent where the undo bar already shows or the panel is compact; a
        // failure below is reported in either case.
        if (undoBarLive || compactPanel) return std::nullopt;
        return QuickReplyNotice{QStringLiteral("Sent: ") + quoted(reply), false};
    }
    // The compact text leaves out the reply itself. When both halves failed it says "Not sent";
    // "Not recorded" means only the acknowledgement failed.
    if (compactPanel) return QuickReplyNotice{sent ? QStringLiteral("Not recorded") : QStringLiteral("Not sent"), true};
    QString lead;
    if (sent)
        lead = QStringLiteral("Sent, but not acknowledged: ");
    else if (acknowledged)
        lead = QStringLiteral("Not sent: ");
    else
        lead = QStringLiteral("Not sent, and not acknowledged: ");
    return QuickReplyNotice{lead + quoted(reply), true};
}

// For sent = true and acknowledged = false this gives {false, true}: RETRY acknowledges and does
// not send the reply twice.
QuickReplyRetry quickReplyRetry(bool sent, bool acknowledged) { return QuickReplyRetry{!sent, !acknowledged}; }

}  // namespace corvane::models
