#pragma once

// What one session owes itself of the emergency channel. When its hub starts hearing
// (a connect, a reconnect), it asks once for the emergencies sent while no session of
// this run heard the hub: since the run or the sign-in began, or since the last hub
// stopped hearing. That window is the hand-over's own question, not a history seed: what
// it finds goes through the session's coordinator as if it had just arrived, so it stays
// out of the history and takes over like a live emergency. Only the newest unanswered
// emergency of the window, or the one a departing session carried if it is newer, is
// raised; one the backend lists as answered, or one already heard as answered here, is
// not. A session that cannot ask (no hub) takes what was carried once its local network
// starts, within the carry's reach; what is carried after that is handed over at once.

#include "models/core/timestamp.h"
#include "models/signals/seeded_signal.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "services/page/page_connection_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>

namespace corvane::services {

class EmergencyCarry;
class SignalRPageService;
class SignalStore;

class EmergencyCatchUp final : public QObject {
    Q_OBJECT

public:
    // Pages asked for: far more emergencies than a window ever holds.
    static constexpr int kAskCount = 20;
    // Asked for beyond the window: a stamp a moment older than the moment the road went,
    // and the backend's whole seconds.
    static constexpr int kSlackSeconds = 2;

    // A child of the page service, which it follows; `store` tells what this session
    // already knows answered.
    EmergencyCatchUp(SignalRPageService& service, SignalStore* store, EmergencyCarry* carry);
    ~EmergencyCatchUp() override;

    // The session's transport started, or could not: a session that does not hear the hub
    // takes what was carried now.
    void localNetworkStarted();
    // Nothing owed is left to ask for, and what was carried was looked at.
    bool settled() const { return _carryLooked && !_asking && !_owedSinceMs; }

signals:
    void settledChanged();

private:
    void _onConnectionState(PageConnectionState state);
    void _onPage(const models::NotifySignalBroadcasted& page);
    void _askIfOwed();
    QCoro::Task<void> _ask();
    // The newest unanswered emergency among the window's and the carried one goes through
    // the coordinator; `windowMs`: how far back the window reaches.
    void _handOver(const QList<models::SeededSignal>& answer, qint64 windowMs);
    void _onCarried();
    bool _answered(const QString& signalId) const;
    bool _isEmergency(const models::NotifySignalBroadcasted& page) const;
    QString _accountId() const;
    void _deliver(const models::NotifySignalBroadcasted& page, const QString& why);

    SignalRPageService& _service;
    QPointer<SignalStore> _store;
    QPointer<EmergencyCarry> _carry;
    bool _hearing = false;
    // The session's screen left the navigator's stack: nothing more is owed to it.
    bool _left = false;
    bool _asking = false;
    bool _carryLooked = false;
    // Since when (on the carry's clock) this session owes itself the window.
    std::optional<qint64> _owedSinceMs;
    // The newest emergency this session heard or raised: an older one never follows it.
    std::optional<models::Timestamp> _newestEmergency;
    platform::LifeToken _life;
};

}  // namespace corvane::services
