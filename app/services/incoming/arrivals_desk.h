#pragma once

// The session's arrivals desk: it hears the coordinator's pages and acknowledgements and decides
// what each does. The session makes it beside its page service and store and keeps it as long as
// its roads hear, past the screen that showed it. The page becomes the incoming page, its alerts
// start, and a countdown takes an ordinary page down by itself; an emergency stays until
// acknowledged. The concerns live in their own parts (alerts, acknowledgements, quick replies, the
// read pass), which ask the desk about the page through `IncomingPageSource`. The main screen and
// the compact panel only show what it decides: the desk emits its decisions (the incoming page, the
// hold over the screen, the takeover's reveal, the notes, the compact panel left and returned to)
// and is told what the screen knows (on the navigator's stack or gone, the panel showing).
//
// Only an acknowledgement (here or from another computer) or a newer emergency ends an emergency
// (newer in the order the backend received them, else the order they arrived here, never by a
// sender's clock: one the backend received before the emergency on screen that comes late takes
// nothing over, and the same page takes over once): an ordinary page that arrives meanwhile is kept
// (history, toast) but waits, silent, behind the takeover, and becomes the incoming page when the
// emergency ends, if it has not expired or been acknowledged by then. While the takeover shows, the
// screen holds its window: nothing opens over it; once it ends, the page that waited lingers, so a
// route change that waited for the answer lets it be seen.
//
// A page whose acknowledgement is already held (it came first, by the other road) takes nothing
// over and sounds nothing. The moment the screen leaves the navigator's stack it takes no page any
// more: an emergency its session still hears goes to the run's carry, and the next session of the
// account raises it once it can tell that it is still unanswered.

#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/notify/toast_ops.h"
#include "platform/timers/timer_source.h"
#include "services/assistant/reply_read_pass.h"
#include "services/incoming/heard_pages_in_turn.h"
#include "services/incoming/incoming_page_source.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class AlertPlayer;
class PreferenceStore;
}  // namespace corvane::platform
namespace corvane::services {

class ArrivalNotes;
class AudioPrimer;
class DismissCountdown;
class EmergencyCarry;
class SignalRPageService;
class SignalStore;
class WindowService;
class IncomingAcks;
class IncomingAlerts;
class IncomingQuickReplies;
class IncomingReadPass;

struct ArrivalsDeskDeps {
    SignalRPageService* pageService = nullptr;
    SignalStore* signalStore = nullptr;
    platform::PreferenceStore* prefs = nullptr;
    platform::AlertPlayer* player = nullptr;
    // Told whether alerts play; may be null. Both may instead be lent later (`lendSpeaker`).
    AudioPrimer* primer = nullptr;
    // The notification facility; null in the touch look or without one.
    std::unique_ptr<platform::ToastOps> toastOps;
    // May be null (no raise, no window questions).
    WindowService* window = nullptr;
    std::shared_ptr<platform::TimerSource> timers;
    // Local wall clock, epoch milliseconds; the system clock when empty.
    std::function<qint64()> nowMs;
    bool touchLook = false;
    // The reply classifier of the read pass; no pass runs without one.
    ReplyReadPass::Factory replyIntents;
    // Whole seconds 0 to 60 added to the read pass's 30 s; random when empty.
    std::function<int()> readPassJitter;
    // What an unanswered emergency leaves for the next session; null: nothing carried.
    // Guarded: the application's root keeps it, and may go before a screen it made.
    QPointer<EmergencyCarry> carry;
};

class ArrivalsDesk final : public QObject, public IncomingPageSource {
    Q_OBJECT

public:
    explicit ArrivalsDesk(ArrivalsDeskDeps deps, QObject* parent = nullptr);
    ~ArrivalsDesk() override;

    // Subscribes to the coordinator, starts the toasts, reads the known
    // emergency channels, this device's id and sounds and the quick replies,
    // and schedules the read pass. Whether the account offers replies is
    // told by the owner (`replies().setOfferReplies`), which reads it checked;
    // the channel and layout changes the screen forwards when it is shown.
    QCoro::Task<void> start();
    // The screen is going: timers and the work under way stop, toasts are cleared, nothing
    // acts any more (the session may keep the desk a while longer).
    void dispose();
    // Taking pages: not disposed, and its screen has not left the navigator's stack.
    bool mounted() const override { return _mounted && !_left; }

    // What the screen tells: whether it is on the navigator's stack (a page heard before
    // it was comes up once it is), that it left the stack (what its session still hears
    // of an emergency goes to the carry), and the desktop window's state (until told,
    // pages act as in the full window).
    void setOnStack(bool onStack);
    void leftStack();
    void setDesktopView(bool showsPanel, bool fullDesktop);
    // The screen that shows the desk lends the player and primer its alerts sound through;
    // the desk lets go of them when it is disposed, before that screen goes.
    void lendSpeaker(platform::AlertPlayer* player, AudioPrimer* primer);
    // Whether the signed-in role may edit quick replies (the read pass needs it).
    void setMayEditQuickReplies(bool may) { _mayEditQuickReplies = may; }
    bool mayEditQuickReplies() const { return _mayEditQuickReplies; }
    // What the desk asks the screen to say; shared with the posts under way.
    ArrivalNotes& notes() const { return *_notes; }

    IncomingAlerts& alerts() const { return *_alerts; }
    IncomingAcks& acks() const { return *_acks; }
    IncomingQuickReplies& replies() const { return *_replies; }
    IncomingReadPass& readPass() const { return *_readPass; }

    void setMyDeviceId(const QString& id) { _myDeviceId = id; }

    // The incoming page.
    const std::optional<models::NotifySignalBroadcasted>& incoming() const override { return _incoming; }
    void onIncomingPage(const models::NotifySignalBroadcasted& page);
    QCoro::Task<void> onIncomingAck(models::NotifySignalAcknowledged ack);
    void dismissIncoming();
    void takeDown(const models::NotifySignalBroadcasted& page) override;
    double dismissProgress() const;
    std::chrono::milliseconds dismissAfter() const;
    bool ordinarySignalShowing() const;
    // What the incoming page names, for the floor plan and the room list: its
    // composed values that are known staff names, and the first known room name.
    QSet<QString> incomingStaffNames(const QStringList& staffNames) const;
    std::optional<QString> incomingRoomName(const QStringList& roomNames) const;

    // Emergencies.
    bool isEmergency(const models::NotifySignalBroadcasted& page) const override;
    QCoro::Task<void> loadKnownEmergencyIds();
    const QSet<QString>& knownEmergencyIds() const { return _knownEmergencyIds; }
    bool takeoverShowing() const;
    // The ordinary page that arrived during the emergency and waits behind it.
    std::optional<models::NotifySignalBroadcasted> waitingPage() const;

    // What the banner, the takeover and the grid offer for the incoming page.
    bool acking() const;
    QCoro::Task<void> acknowledge();
    // A typed answer to the page went out: the page leaves the screen, is followed and is
    // acknowledged once. Whether it counts as acknowledged.
    QCoro::Task<bool> typedAnswerSent(models::NotifySignalBroadcasted page, QString message);
    bool acknowledgeInsteadOfReplies() const;
    bool quickReplyMode() const;
    bool showsPanel() const override { return _showsPanel; }

signals:
    // The incoming page was set, replaced or cleared.
    void incomingChanged();
    // The countdown moved; only the banner's bar repaints.
    void dismissProgressChanged(double progress);
    // An acknowledgement attempt started, changed or ended.
    void ackStateChanged(const QString& signalId);
    // The quick-reply labels or the rules of when they are offered changed.
    void quickRepliesChanged();
    // The known emergency channels changed.
    void emergencyIdsChanged();
    // Nothing may leave or open over the screen while the takeover shows (`hold`); the
    // page that came up when an emergency ended lingers while it shows.
    void holdChanged(bool hold);
    void lingerChanged(bool linger);
    // The takeover came up: whatever is open above the screen closes.
    void revealWanted();
    // An emergency took over: the compact panel makes way; it ended, and no other
    // emergency took its place: the panel may come back.
    void emergencyTookOver(const corvane::models::NotifySignalBroadcasted& page);
    void emergencyEnded(const corvane::models::NotifySignalBroadcasted& page);

private:
    void _setIncoming(std::optional<models::NotifySignalBroadcasted> page);
    // The page's sound, then its toast and raise, each by its own rules.
    void _alertFor(const models::NotifySignalBroadcasted& page);
    void _startDismissCountdown(const models::NotifySignalBroadcasted& page,
                                std::optional<qint64> startedAtMs = std::nullopt);
    std::chrono::milliseconds _dismissLength(const models::NotifySignalBroadcasted& page) const;
    // The waiting page, when it is still current; it stops waiting either way.
    std::optional<models::NotifySignalBroadcasted> _takeWaiting();
    void _onDismissFinished();
    void _revealTakeover();
    void _updateBackBlock();
    qint64 _nowMs() const;
    // The screen left the navigator's stack: it stops, and what its session still hears
    // of an unanswered emergency goes to the carry.
    void _onLeftStack();
    void _carryWhatStillArrives();
    // An unanswered emergency this session heard before the screen listened (and the page
    // behind it), raised once like a live arrival once the screen is on the stack. What a
    // departing session carried reaches this session's coordinator the same way.
    void _raiseHeardBeforeStart();
    // Not ended by the emergency on screen, and not raised here before (noted if not).
    bool _mayTakeOver(const models::NotifySignalBroadcasted& page);
    bool _endedByTakeover(const models::NotifySignalBroadcasted& page) const;
    bool _raisedBefore(const models::NotifySignalBroadcasted& page) const;
    void _noteTakeover(const models::NotifySignalBroadcasted& page);
    QString _accountId() const;

    ArrivalsDeskDeps _d;
    std::shared_ptr<ArrivalNotes> _notes;
    bool _mounted = true;
    bool _left = false;
    bool _onStack = true;
    bool _showsPanel = false;
    bool _fullDesktop = true;
    bool _mayEditQuickReplies = false;
    QList<QMetaObject::Connection> _subscriptions;

    std::optional<models::NotifySignalBroadcasted> _incoming;
    std::unique_ptr<DismissCountdown> _countdown;
    std::unique_ptr<IncomingAlerts> _alerts;
    std::unique_ptr<IncomingAcks> _acks;
    std::unique_ptr<IncomingQuickReplies> _replies;
    std::unique_ptr<IncomingReadPass> _readPass;
    QString _myDeviceId;
    QSet<QString> _knownEmergencyIds;
    bool _backBlocked = false;
    // The page that came up when the emergency before it ended; it lingers while it shows.
    QString _cameUpAfterEmergency;
    bool _lingering = false;
    struct Waiting {
        models::NotifySignalBroadcasted page;
        qint64 arrivedAtMs = 0;
    };
    std::optional<Waiting> _waiting;
    // With no emergency among them, the ordinary pages heard before the screen listened, in turn.
    void _raiseOrdinaryHeard(const QList<Waiting>& heard);
    bool _raiseHeardPage(const HeardPagesInTurn::Page& heard);
    std::unique_ptr<HeardPagesInTurn> _inTurn;
    bool _raisingInTurn = false;
    // What the session heard before `start`, with its arrival on this screen's clock;
    // raised once the emergency channels are read.
    std::optional<QList<Waiting>> _heardBeforeStart;
    // The emergencies that took over this screen, newest last.
    static constexpr int kTookOverMemory = 30;
    QStringList _tookOver;
    bool _heardReadable = false;
    platform::LifeToken _life;
};

}  // namespace corvane::services
