/*
 * Sorts the recent pages and the acknowledgement attempts into the panel's three lists, using the
 * callbacks and values in CompactRowInputs and keeping no state between calls. compactRows runs
 * first, because compactAttemptRows takes its result to leave out pages already listed. Own pages
 * go to compactSentRows instead, and emergencies can appear only as attempts. The input order is
 * kept in each list.
 */
#include "screens/main/desktop/compact_rows.h"

#include "models/rooms/room_signals.h"
#include "models/signals/reply_intents.h"
#include "models/signals/signal_rules.h"
#include "ui/theme/app_theme.h"

namespace corvane::screens {

using models::NotifySignalBroadcasted;
using services::PageConnectionState;
using widgets::CompactSentRow;
using widgets::CompactSignalRow;
using widgets::CompactStatus;

namespace {

// A room-state page is not a page to answer, unless it alerts.
bool passesStatusRule(const NotifySignalBroadcasted& page) {
    // Both flags are gathered over all items before deciding: a status change alone fails, a
    // status change with an alerting item passes, and a page without a status change passes.
    bool statusChange = false;
    bool alerting = false;
    for (const auto& item : page.composedMessage()) {
        statusChange = statusChange || models::isStatusChangeItem(item);
        alerting = alerting || models::isAlertingStatusItem(item);
    }
    return !statusChange || alerting;
}

// Without the callback no page counts as acknowledged.
bool acked(const CompactRowInputs& in, const QString& id) { return in.isAcked && in.isAcked(id); }

bool emergency(const CompactRowInputs& in, const NotifySignalBroadcasted& page) {
    return in.isEmergency && in.isEmergency(page);
}

std::optional<models::CompactAckDelivery> attemptOf(const CompactRowInputs& in, const QString& id) {
    // The first attempt with this id wins; no match leaves the row without a delivery state.
    for (const CompactAttempt& a : in.attempts)
        if (a.page.signalId() == id) return a.delivery;
    return std::nullopt;
}

QString ageOf(const CompactRowInputs& in, const NotifySignalBroadcasted& page) {
    return models::notifications::relativeAge(page.created(), in.now);
}

std::function<void()> acknowledgeOf(const CompactRowInputs& in, const NotifySignalBroadcasted& page) {
    auto acknowledge = in.acknowledge;
    // The callback and the page are captured by value, so the action still works after the inputs
    // it was built from are gone.
    return [acknowledge, page] {
        if (acknowledge) acknowledge(page);
    };
}

}  // namespace

QString compactText(const NotifySignalBroadcasted& page) {
    // Trimming serves the test alone: a message of three spaces falls through to the composed
    // values, while " Room 2" is returned with its leading space.
    if (!page.message().trimmed().isEmpty()) return page.message();
    return models::joinSegments(page.composedMessage());
}

CompactStatus compactStatus(PageConnectionState state, int level, bool longOutage, const ui::AppStatus& c) {
    switch (state) {
        case PageConnectionState::idle: return {false, c.idle, QStringLiteral("Idle")};
        case PageConnectionState::connecting: return {false, c.warn, QStringLiteral("Connecting")};
        case PageConnectionState::connected:
            // While connected, levels 0 and 1 read as connected, 2 and 3 as unstable in the
            // warning colour, and 4 upwards as unstable in the bad colour.
            if (level < 2) return {false, c.ok, QStringLiteral("Connected")};
            return {true, level >= 4 ? c.bad : c.warn, QStringLiteral("Unstable")};
        case PageConnectionState::reconnecting:
            if (longOutage) return {true, c.bad, QStringLiteral("Disconnected")};
            return {true, c.warn, QStringLiteral("Reconnecting")};
        case PageConnectionState::disconnected:
        case PageConnectionState::failed: return {true, c.bad, QStringLiteral("Disconnected")};
    }
    // Reached only if the state holds a value outside the cases above.
    return {false, c.idle, QStringLiteral("Idle")};
}

QList<CompactSignalRow> compactRows(const CompactRowInputs& in) {
    QList<CompactSignalRow> rows;
    for (const NotifySignalBroadcasted& page : in.recent) {
        if (acked(in, page.signalId()) || emergency(in, page)) continue;
        if (models::isOwnSignal(page, in.myDeviceId) || !passesStatusRule(page)) continue;
        // One channel that is both selected and visible is enough. Two channels that each meet one
        // condition do not add up, and without isChannelVisible no page is listed at all.
        bool listened = false;
        for (const QString& channel : page.channels())
            if (in.selectedChannels.contains(channel) && in.isChannelVisible && in.isChannelVisible(channel)) {
                listened = true;
                break;
            }
        if (!listened) continue;
        rows << CompactSignalRow{page.signalId(),
                                 in.senderLabel ? in.senderLabel(page) : QString(),
                                 compactText(page),
                                 ageOf(in, page),
                                 attemptOf(in, page.signalId()),
                                 acknowledgeOf(in, page)};
    }
    return rows;
}

QList<CompactSignalRow> compactAttemptRows(const CompactRowInputs& in, const QList<CompactSignalRow>& waiting) {
    // The ids of the waiting rows: those rows already carry their attempt's delivery state.
    QSet<QString> shown;
    for (const CompactSignalRow& row : waiting) shown.insert(row.id);
    QList<CompactSignalRow> rows;
    for (const CompactAttempt& a : in.attempts) {
        const QString id = a.page.signalId();
        if (shown.contains(id) || acked(in, id)) continue;
        // compactRows leaves emergencies out, so their pending acknowledgement shows up here under
        // its own label.
        const QString label =
            emergency(in, a.page) ? QStringLiteral("Emergency acknowledgement") : QStringLiteral("Acknowledgement");
        rows << CompactSignalRow{
            id, label, compactText(a.page), ageOf(in, a.page), a.delivery, acknowledgeOf(in, a.page)};
    }
    return rows;
}

QList<CompactSentRow> compactSentRows(const CompactRowInputs& in) {
    QList<CompactSentRow> rows;
    for (const NotifySignalBroadcasted& page : in.recent) {
        // An own page stays listed until it counts as acknowledged.
        if (!models::isOwnSignal(page, in.myDeviceId) || acked(in, page.signalId()) || emergency(in, page)) continue;
        // The text is compared with the quick reply labels only when the page has no composed
        // items; a composed page with the same text is still listed.
        const bool quickReply =
            page.composedMessage().isEmpty() && models::isQuickReplyMessage(page.message(), in.quickReplyLabels);
        if (quickReply || !passesStatusRule(page)) continue;
        rows << CompactSentRow{page.signalId(), compactText(page), ageOf(in, page)};
    }
    return rows;
}

}  // namespace corvane::screens
