#pragma once

// What the main screen does when a page or an acknowledgement reaches it: the
// page becomes the incoming page, its alerts start, and a countdown takes an
// ordinary page down by itself; an emergency stays until acknowledged. The
// concerns live in their own parts (alerts, acknowledgements, quick replies,
// the read pass), which ask this controller about the page through
// `IncomingPageSource`; the banner, the takeover and the grid only draw what it says.
//
// Only an acknowledgement (here or from another computer) or a newer emergency ends
// an emergency (newer in the order the backend received them, else the order they arrived
// here, never by a sender's clock: one the backend received before the emergency on screen
// that comes late takes nothing over, and the same page takes over once): an ordinary page that arrives meanwhile is
// kept (history, toast) but waits, silent, behind the takeover, and becomes the incoming page when the emergency ends,
// if it has not expired or been acknowledged by then. While the takeover shows, the screen holds its window: nothing
// opens over it; once it ends, the page that waited lingers, so a route change that waited for the answer lets it be
// seen.
//
// A page whose acknowledgement is already held (it came first, by the other road)
// takes nothing over and sounds nothing. The moment the screen leaves the navigator's
// stack it takes no page any more: an emergency its session still hears goes to the
// run's carry, and the next session of the account raises it once it can tell that it
// is still unanswered.

#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/notify/toast_ops.h"
#include "platform/timers/timer_source.h"
#include "screens/main/incoming/heard_pages_in_turn.h"
#include "screens/main/incoming/incoming_hooks.h"
#include "screens/main/incoming/incoming_page_source.h"
#include "services/assistant/reply_read_pass.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace corvane::platform {
class AlertPlayer;
class PreferenceStore;
}  // namespace corvane::platform
namespace corvane::services {
class AudioPrimer;
class DismissCountdown;
class EmergencyCarry;
class SignalRPageService;
class SignalStore;
class WindowService;
}  // namespace corvane::services
namespace corvane::ui {
class BottomBars;
class Navigator;
class SnackBarMessenger;
}  // namespace corvane::ui

namespace corvane::screens {

class IncomingAcks;
class IncomingAlerts;
class IncomingQuickReplies;
class IncomingReadPass;

struct IncomingDeps {
    services::SignalRPageService* pageService = nullptr;
    services::SignalStore* signalStore = nullptr;
    platform::PreferenceStore* prefs = nullptr;
    platform::AlertPlayer* player = nullptr;
    // Told whether alerts play; may be null.
    services::AudioPrimer* primer = nullptr;
    // The notification facility; null in the touch look or without one.
    std::unique_ptr<platform::ToastOps> toastOps;
    // May be null (no raise, no window questions).
    services::WindowService* window = nullptr;
    // The navigator and the screen it shows, for the takeover; may be null.
    ui::Navigator* navigator = nullptr;
    QPointer<QWidget> screen;
    ui::SnackBarMessenger* messenger = nullptr;
    // The screen's bar queue: failure bars go there so undo bars wait behind them; may be null.
    ui::BottomBars* bars = nullptr;
    std::shared_ptr<platform::TimerSource> timers;
    // Local wall clock, epoch milliseconds; the system clock when empty.
    std::function<qint64()> nowMs;
    bool touchLook = false;
    // Listens to the coordinator and the page service itself; off when the
    // screen forwards its own streams to the controller.
    bool subscribe = true;
    // The reply classifier of the read pass; no pass runs without one.
    services::ReplyReadPass::Factory replyIntents;
    // Whole seconds 0 to 60 added to the read pass's 30 s; random when empty.
    std::function<int()> readPassJitter;
    // What an unanswered emergency leaves for the next session; null: nothing carried.
    // Guarded: the application's root keeps it, and may go before a screen it made.
    QPointer<services::EmergencyCarry> carry;
};

class IncomingController final : public QObject, public IncomingPageSource {
    Q_OBJECT

public:
    IncomingController(IncomingDeps deps, IncomingHooks hooks = {}, QObject* parent = nullptr);
    ~IncomingController() override;

    // Subscribes to the coordinator, starts the toasts, reads the known
    // emergency channels, this device's id and sounds and the quick replies,
    // and schedules the read pass. Whether the account offers replies is
    // told by the owner (`replies().setOfferReplies`), which reads it checked.
    QCoro::Task<void> start();
    // The screen is going: timers stop, toasts are cleared, nothing acts any more.
    void dispose();
    // Taking pages: not disposed, and its screen has not left the navigator's stack.
    bool mounted() const override { return _mounted && !_left; }

    // The desktop window's and the floor's parts, made after this one, hand in
    // what they do for incoming pages; until then pages act as in the full window.
    void attachViews(IncomingDesktopHooks desktop, IncomingFloorHooks floor);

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
    bool acknowledgeInsteadOfReplies() const;
    bool quickReplyMode() const;
    bool showsPanel() const override { return _hooks.desktop.showsPanel && _hooks.desktop.showsPanel(); }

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

    IncomingDeps _d;
    IncomingHooks _hooks;
    bool _mounted = true;
    bool _left = false;
    QList<QMetaObject::Connection> _subscriptions;

    std::optional<models::NotifySignalBroadcasted> _incoming;
    std::unique_ptr<services::DismissCountdown> _countdown;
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

}  // namespace corvane::screens
