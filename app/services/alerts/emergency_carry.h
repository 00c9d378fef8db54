#pragma once

// An unanswered emergency outlives a change of session (a route back through the boot
// screen, a sign-in after a sign-out): what a departing session still hears of it is
// kept here and handed to the newest session, which raises it once it can tell that it
// is still unanswered. The application's root, which outlives every session, keeps one.
//
// It also keeps the run's account of its roads: since when no session has heard the
// hub (what a session that hears owes itself a question for), and the roads of a session
// routed away, which go on hearing until a newer session hears.

#include "models/signals/signal_notification.h"
#include "platform/waiting_callers.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

class EmergencyCarry final : public QObject {
    Q_OBJECT

public:
    // Acknowledgements remembered, so a page whose answer came first is not kept.
    static constexpr int kAnsweredMemory = 30;
    // How far back a new session looks: an emergency carried or sent longer ago than this
    // is not raised by a change of session (one nobody answered for so long is stale).
    static constexpr std::chrono::minutes kReach{10};
    // How long an ordinary page carried without an emergency stays worth showing.
    static constexpr std::chrono::seconds kWaitingReach{60};
    // Ordinary pages kept without an emergency, each shown in turn; the oldest go first.
    static constexpr int kPagesKept = 20;
    // Milliseconds of a clock that only moves forward.
    using MonotonicMs = std::function<qint64()>;

    struct HeardPage {
        models::NotifySignalBroadcasted page;
        // On the carry's clock.
        qint64 heardAtMs = 0;
    };

    struct Carried {
        QString accountId;
        // The newest unanswered emergency, and the ordinary page that came behind it (the
        // newest ordinary page when there is no emergency).
        std::optional<models::NotifySignalBroadcasted> emergency;
        std::optional<models::NotifySignalBroadcasted> waiting;
        // When the emergency and the ordinary page were heard, on the carry's clock.
        qint64 heardAtMs = 0;
        qint64 waitingHeardAtMs = 0;
        // Without an emergency: the ordinary pages heard before `waiting`, oldest first.
        QList<HeardPage> earlier;
    };

    // The roads of one session routed away: open until a newer session hears (or is
    // about to start its own transport), then closed by the session that held them.
    class Departure {
    public:
        QCoro::Task<void> handedOver();
        QCoro::Task<void> closed();

    private:
        friend class EmergencyCarry;
        platform::WaitingCallers _handedOver;
        platform::WaitingCallers _closed;
        int _open = 0;
    };

    explicit EmergencyCarry(QObject* parent = nullptr, MonotonicMs clock = {});
    ~EmergencyCarry() override;

    qint64 nowMs() const;

    // A departing session of the account heard an emergency nobody here answered; it
    // replaces an older one (a newer emergency ends an older one on screen too).
    void carryEmergency(const QString& accountId, const models::NotifySignalBroadcasted& page);
    // An ordinary page the departing session heard: behind a carried emergency it waits for
    // it (the newest only, as on screen); without one it is kept for a while (as long as a
    // page shows) with those heard before it, so the next session's screen shows each in
    // turn once it listens.
    void carryWaiting(const QString& accountId, const models::NotifySignalBroadcasted& page);
    // An acknowledgement a departing session heard: what it answers is not carried.
    void answered(const models::NotifySignalAcknowledged& ack);
    // The backend says the page was answered.
    void answeredId(const QString& signalId);
    bool isAnswered(const QString& signalId) const;

    // An emergency took over a screen of this run: it never takes over again (known by its
    // identity), and neither does one the backend received before it, whichever road,
    // question or carry brings either later: the newer one ended it, as it would have on
    // screen. A sender's stamp ends nothing: without the backend's receipt only identity counts.
    void tookOver(const models::NotifySignalBroadcasted& page);
    bool endedHere(const models::NotifySignalBroadcasted& page) const;
    // The page itself took over a screen of this run.
    bool tookOverHere(const QString& signalId) const;
    // When (on the carry's clock) the earliest emergency that took over and is not known
    // answered here did so: a question reaching back to it learns its answer.
    std::optional<qint64> oldestUnansweredTakeoverMs() const;

    bool holds() const { return _carried.emergency || _carried.waiting || !_carried.earlier.isEmpty(); }
    bool holdsEmergency() const { return _carried.emergency.has_value(); }
    // What is carried for the account, handed over once; nothing for another account,
    // whose session never sees it, and no emergency heard longer ago than the reach
    // (both are dropped).
    std::optional<Carried> take(const QString& accountId);

    // The newest session: what is carried goes to it. A session built later takes over;
    // one whose screen left the navigator's stack is no longer anybody's newest.
    void sessionBuilt(const QObject* session);
    void sessionDeparts(const QObject* session);
    bool isNewest(const QObject* session) const { return session && _newest == session; }

    // The hub: a session that hears is told since when none did (on the carry's clock),
    // and whether that reaches back to a moment it owes a question for.
    std::optional<qint64> cloudHears();
    void cloudStops();

    // A session routed away keeps its roads hearing: it holds its departure until it closes them.
    std::shared_ptr<Departure> departs();
    void departed(const std::shared_ptr<Departure>& departure);
    // The newest session hears: departing roads close.
    void handOver();
    // The newest session is about to start its own transport (the local network's port
    // is one): departing roads close, and this waits until they did. The caller bounds it.
    QCoro::Task<void> departingClosed();
    bool departing() const { return static_cast<bool>(_departure); }

signals:
    // Something was carried: the newest session takes it once it can tell.
    void carried();
    // A departing session heard an acknowledgement: a page handed over may be answered.
    void acknowledged(const models::NotifySignalAcknowledged& ack);
    // The session's screen left: it no longer counts as hearing for this computer.
    void sessionLeft(const QObject* session);

private:
    void _rememberAnswered(const QString& signalId);

    MonotonicMs _clock;
    Carried _carried;
    QStringList _answered;        // oldest first
    QStringList _tookOver;        // oldest first, as many as _answered
    QList<qint64> _tookOverAtMs;  // when each took over
    // The backend's receipt of the newest emergency that took over.
    std::optional<models::Timestamp> _newestTookOverReceived;
    QPointer<const QObject> _newest;
    int _hearing = 0;
    // Since when no session has heard the hub; none while one does.
    std::optional<qint64> _cloudSilentSince;
    std::shared_ptr<Departure> _departure;
};

}  // namespace corvane::services
