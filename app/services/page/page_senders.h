#pragma once

// The senders of pages and acknowledgements. Each builds its command once, hands
// the local twin to the coordinator's peer hook, then posts the command: pages
// with retries, acknowledgements once. None throws; every outcome is a flag.

#include "models/people/presence.h"
#include "models/signals/signal_notification.h"
#include "services/page/page_link.h"
#include "services/page/page_twins.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::services {

// One page to send.
struct PageRequest {
    QStringList values;
    QString message;
    // Taken only when selected and visible here; else the send channel.
    std::optional<QString> channelIdOverride;
    QStringList composedSounds;
    QStringList composedTags;
    // Empty for a new page. The id of an earlier page whose post failed sends that
    // same page again, so peers and the backend keep one page, never two.
    QString resendSignalId;
    // Sent for an action its caller counts and names (a room's state): a part of it.
    bool partOfAction = false;
};

// What became of a page: its id and channel once built (empty when skipped).
struct PageSendResult {
    bool posted = false;
    QString signalId;
    QString channelId;
};

class PageSenders {
public:
    explicit PageSenders(PageLink link) : _link(std::move(link)) {}

    // The core of `broadcast`, answering the page's id for a later resend.
    QCoro::Task<PageSendResult> sendPage(PageRequest request);
    QCoro::Task<bool> broadcast(QStringList values, QString message, std::optional<QString> channelIdOverride = {},
                                QStringList composedSounds = {}, QStringList composedTags = {});
    QCoro::Task<PageSendResult> sendEmergency(QString text, QString resendSignalId = {});
    QCoro::Task<bool> broadcastEmergency(QString text);
    QCoro::Task<bool> broadcastPresence(std::optional<QString> roomStateChannelId, models::Presence presence);
    QCoro::Task<bool> broadcastRoomState(std::optional<QString> roomStateChannelId, QString room, QString stateId,
                                         QString label, bool alerts = false);
    QCoro::Task<bool> acknowledge(QString channelId, QString signalId, qint64 expectedVersion);

    // The channel an acknowledgement of the signal goes to; possibly "".
    QString ackChannelFor(const models::NotifySignalBroadcasted& signal) const;

private:
    struct BuiltPage {
        models::Json command;
        PageTwinInput twin;
    };
    BuiltPage _buildPage(const QString& signalId, const QString& message, const QStringList& values,
                         const QStringList& sounds, const QStringList& tags, const QString& channelId) const;
    // Twin to peers, then up to three posts with the token read once.
    QCoro::Task<bool> _deliverPage(BuiltPage page, QString token, bool partOfAction = false);

    PageLink _link;
};

}  // namespace corvane::services
