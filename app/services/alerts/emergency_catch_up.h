#pragma once

// What one session owes itself of the emergency channel. When its hub starts hearing
// (a connect, a reconnect), it asks for the emergencies the backend received while no
// session of this run heard the hub: since the run or the sign-in began, or since the last
// hub stopped hearing. The window is a span counted back from the backend's now, and the
// backend weighs it against when it received each page, so no sender's clock decides. It
// is the hand-over's own question, not a history seed: what it finds goes through the
// session's coordinator as if it had just arrived, so it stays out of the history and takes
// over like a live emergency. Only the newest unanswered emergency of the window (in the
// order the backend received them), or the one a departing session carried, is raised; one
// the backend lists as answered, or one already heard as answered here, is not, and an
// answer it learns for an emergency this run holds reaches the screen as a live one. A
// question that fails is asked again, with a bounded back-off, until it is answered; a
// failure is never read as an empty answer. A session that cannot ask (no hub) takes what
// was carried once its local network starts, within the carry's reach; what is carried
// after that is handed over at once.

#include "models/core/timestamp.h"
#include "models/signals/seeded_signal.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/timers/timer_source.h"
#include "services/alerts/emergency_carry.h"
#include "services/page/page_connection_state.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

namespace corvane::services {

class SignalRPageService;
class SignalStore;

class EmergencyCatchUp final : public QObject {
    Q_OBJECT

public:
    // Pages asked for: the most the backend lists, so every unanswered emergency of a window
    // is reached however many answered ones surround it.
    static constexpr int kAskCount = 500;
    // Asked for beyond the window: a page the backend received a moment before the road
    // went, still on its way here, and the backend's whole seconds.
    static constexpr int kSlackSeconds = 2;
    // Waits before asking again after a failed question: doubling from the first, never
    // longer than the last.
    static constexpr std::chrono::milliseconds kFirstRetry{1000};
    static constexpr std::chrono::milliseconds kLongestRetry{30000};
    static std::chrono::milliseconds retryWait(int failures);

    // A child of the page service, which it follows; `store` tells what this session
    // already knows answered; `timers` time the retries (null: Qt timers).
    EmergencyCatchUp(SignalRPageService& service, SignalStore* store, EmergencyCarry* carry,
                     std::shared_ptr<platform::TimerSource> timers = {});
    ~EmergencyCatchUp() override;

    // The session's transport started, or could not: a session that does not hear the hub
    // takes what was carried now.
    void localNetworkStarted();
    // Nothing owed is left to ask for, and what was carried was looked at.
    bool settled() const { return _carryLooked && !_asking && !_owedSinceMs; }
    // Questions that failed since the last answer.
    int failures() const { return _failures; }

signals:
    void settledChanged();

private:
    void _onConnectionState(PageConnectionState state);
    void _onPage(const models::NotifySignalBroadcasted& page);
    void _askIfOwed();
    // The ordinary pages carried without an emergency, each in the order heard.
    void _deliverPages(const EmergencyCarry::Carried& carried);
    void _takeCarriedPages();
    QCoro::Task<void> _ask();
    // How far back the question reaches: the window, and the emergencies this run took over
    // and still holds unanswered, whose answer it may learn.
    qint64 _reachMs(qint64 windowMs, bool carrying) const;
    // The question failed: the window stays owed and is asked again after a wait.
    void _askedInVain();
    // The newest unanswered emergency among the window's and the carried one goes through
    // the coordinator; `windowMs`: how far back the window reaches (0: none asked).
    void _handOver(const models::SignalListAnswer& answer, qint64 windowMs);
    // Whether the backend received the page within the window, on its clock; on the
    // senders' stamps only when the backend does not say.
    bool _inWindow(const models::NotifySignalBroadcasted& page, const models::SignalListAnswer& answer,
                   qint64 windowMs) const;
    // An answer the question learned: what it answers is never raised, and one this run
    // holds comes down as a live acknowledgement takes it down.
    void _learnAnswer(const models::SeededSignal& item);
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
    // A page was offered to this session: carried ordinary pages go straight through.
    bool _pagesFlow = false;
    bool _asking = false;
    bool _carryLooked = false;
    // Since when (on the carry's clock) this session owes itself the window; kept until a
    // question about it is answered.
    std::optional<qint64> _owedSinceMs;
    // A gap that opened while a question was out: owed once that question is answered.
    std::optional<qint64> _owedNextMs;
    int _failures = 0;
    std::shared_ptr<platform::TimerSource> _timers;
    platform::TimerSource::Cancel _retry;
    // The newest emergency this session heard or raised (in the backend's order of
    // receipt, else the order heard): one the backend received earlier never follows it.
    std::optional<models::NotifySignalBroadcasted> _newestEmergency;
    platform::LifeToken _life;
};

}  // namespace corvane::services
