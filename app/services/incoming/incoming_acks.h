#pragma once

// Acknowledging pages from this screen: one attempt per page at a time, the
// "Acknowledged" note, and a failure bar whose RETRY posts the same command.

#include "models/signals/ack_attempts.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>

#include <memory>
#include <optional>

namespace corvane::services {
class AckPoster;
class ArrivalNotes;
class SignalRPageService;
class SignalStore;
}  // namespace corvane::services

namespace corvane::services {

class IncomingPageSource;

class IncomingAcks final : public QObject {
    Q_OBJECT

public:
    // Why a failed acknowledgement offers no retry once its session has ended.
    static inline const QString kSessionEndedText = QStringLiteral("Acknowledge not recorded: the session ended");
    static constexpr std::chrono::seconds kSessionEndedNote{6};

    IncomingAcks(IncomingPageSource& pages, SignalRPageService* pageService, SignalStore* signalStore,
                 std::shared_ptr<ArrivalNotes> notes, QObject* parent = nullptr);
    ~IncomingAcks() override;

    bool ackBlocked(const models::NotifySignalBroadcasted& signal) const;
    bool isBlocked(const QString& signalId) const;
    std::optional<models::CompactAckDelivery> stateOf(const QString& signalId) const;

    // Acknowledges with the note or the failure bar.
    QCoro::Task<void> acknowledgeSignal(models::NotifySignalBroadcasted signal);
    // Posts the acknowledgement only; with `takeDown` the page leaves the screen at once.
    QCoro::Task<bool> ackPost(models::NotifySignalBroadcasted signal, bool takeDown = true);
    // An acknowledgement came back from the backend.
    void echoArrived(const QString& signalId);

signals:
    void ackStateChanged(const QString& signalId);

private:
    IncomingPageSource& _pages;
    SignalRPageService* _pageService;
    SignalStore* _signalStore;
    std::shared_ptr<ArrivalNotes> _notes;
    std::unique_ptr<AckPoster> _poster;
    // The session expired: a failed post cannot be retried in it. Shared with the posts
    // under way, whose answer may come after this screen went.
    std::shared_ptr<bool> _sessionEnded = std::make_shared<bool>(false);
    platform::LifeToken _life;
};

}  // namespace corvane::services
