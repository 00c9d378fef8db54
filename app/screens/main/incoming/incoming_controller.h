#pragma once

// What the main screen does when a page or an acknowledgement reaches it: the
// page becomes the incoming page, the alert sounds (once, repeated, or looped
// for an emergency), a toast and a raise without focus follow, and a countdown
// takes the page down by itself. Acknowledging and answering with a quick reply
// live here too, so the banner, the takeover and the grid only draw what this
// controller says.

#include "models/board/quick_reply_set.h"
#include "models/layout/packs.h"
#include "models/signals/signal_notification.h"
#include "platform/notify/toast_ops.h"
#include "platform/timers/timer_source.h"
#include "services/assistant/reply_read_pass.h"

#include <QColor>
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
class AckPoster;
class AlertRepeat;
class AudioPrimer;
class DesktopToastService;
class DismissCountdown;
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

// What the rest of the main screen tells the controller; every member may be left empty.
struct IncomingHooks {
    // The compact panel is showing.
    std::function<bool()> showsPanel;
    // The desktop intent is the full desktop window.
    std::function<bool()> fullDesktop;
    // Leaves the compact panel for an emergency, and returns to it once acknowledged.
    std::function<void(const models::NotifySignalBroadcasted&)> suspendMiniForEmergency;
    std::function<void()> resumeMiniAfterEmergency;
    // The patient undo bar is live (then a sent quick reply shows nothing).
    std::function<bool()> undoBarLive;
    // The page names one staff member and one room.
    std::function<bool(const models::NotifySignalBroadcasted&)> hasPagedTarget;
    // Carries out a going answer on the floor: picks up, moves the paged staff
    // member to the paged room and marks them in.
    std::function<QCoro::Task<void>(models::NotifySignalBroadcasted)> followTarget;
    // The signed-in role may edit quick replies.
    std::function<bool()> mayEditQuickReplies;
};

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
};

class IncomingController final : public QObject {
    Q_OBJECT

public:
    static inline const QString kEmergencySound = QStringLiteral("sounds/emergencysounds1.mp3");
    static constexpr std::chrono::seconds kReadPassDelay{30};

    IncomingController(IncomingDeps deps, IncomingHooks hooks = {}, QObject* parent = nullptr);
    ~IncomingController() override;

    // Subscribes to the coordinator, starts the toasts, reads the known
    // emergency channels, this device's id and sounds and the quick replies,
    // and schedules the read pass.
    QCoro::Task<void> start();
    // The screen is going: timers stop, toasts are cleared, nothing acts any more.
    void dispose();
    bool mounted() const { return _mounted; }

    // Settings the main screen loads.
    void setSoundPack(models::SoundPack pack) { _soundPack = pack; }
    void setThemePack(models::ThemePack pack);
    void setMyDeviceId(const QString& id) { _myDeviceId = id; }
    void setQuickRepliesShown(bool shown);
    void setOfferReplies(bool offer);

    // The incoming page.
    const std::optional<models::NotifySignalBroadcasted>& incoming() const { return _incoming; }
    void onIncomingPage(const models::NotifySignalBroadcasted& page);
    QCoro::Task<void> onIncomingAck(models::NotifySignalAcknowledged ack);
    void dismissIncoming();
    double dismissProgress() const;
    std::chrono::milliseconds dismissAfter() const;
    bool ordinarySignalShowing() const;
    // What the incoming page names, for the floor plan and the room list: its
    // composed values that are known staff names, and the first known room name.
    QSet<QString> incomingStaffNames(const QStringList& staffNames) const;
    std::optional<QString> incomingRoomName(const QStringList& roomNames) const;

    // Alerts.
    QCoro::Task<void> playAlert(models::NotifySignalBroadcasted page, bool isRepeat = false);
    void startAlertRepeat(const models::NotifySignalBroadcasted& page);
    void cancelAlertRepeat();
    QCoro::Task<void> stopAlert();
    QCoro::Task<bool> silencedHere(models::NotifySignalBroadcasted page, bool emergency);
    int alertRepeatsLeft() const;
    QCoro::Task<void> maybeShowToast(models::NotifySignalBroadcasted page);
    QCoro::Task<void> maybeBringToFront(models::NotifySignalBroadcasted page, bool suppress);
    QCoro::Task<void> restoreWindowFromToast();
    services::DesktopToastService* toasts() const { return _toasts.get(); }

    // Emergencies.
    bool isEmergency(const models::NotifySignalBroadcasted& page) const;
    QCoro::Task<void> loadKnownEmergencyIds();
    const QSet<QString>& knownEmergencyIds() const { return _knownEmergencyIds; }
    void revealTakeover();
    bool takeoverShowing() const;

    // Acknowledgements.
    bool ackBlocked(const models::NotifySignalBroadcasted& signal) const;
    bool acking() const;
    QCoro::Task<void> acknowledge();
    QCoro::Task<void> acknowledgeSignal(models::NotifySignalBroadcasted signal);
    QCoro::Task<bool> ackPost(models::NotifySignalBroadcasted signal, bool takeDown = true);
    services::AckPoster& acks() const { return *_acks; }

    // Quick replies.
    QCoro::Task<void> loadQuickReplies();
    const models::QuickReplySet& quickReplies() const { return _quickReplies; }
    QStringList quickReplyLabels() const;
    bool accountRepliesOffered() const;
    bool repliesOffered() const;
    QStringList sheetReplyLabels() const;
    bool acknowledgeInsteadOfReplies() const;
    bool quickReplyMode() const;
    bool isReplyPage(const models::NotifySignalBroadcasted& page) const;
    QCoro::Task<void> sendQuickReply(QString reply, std::optional<models::NotifySignalBroadcasted> ackFor = {},
                                     bool retry = false, bool send = true);
    QCoro::Task<void> followPage(models::NotifySignalBroadcasted page, QString reply);
    std::optional<models::NotifySignalBroadcasted> typedAnswerTarget() const;
    void clearTypedAnswerPage() { _typedAnswerPage.reset(); }

    // The reply read pass.
    void scheduleReplyReadPass();
    QCoro::Task<void> runReplyReadPass();
    bool readPassScheduled() const { return static_cast<bool>(_readPassStop); }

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
    void setIncoming(std::optional<models::NotifySignalBroadcasted> page);
    void startDismissCountdown(const models::NotifySignalBroadcasted& page);
    void cancelDismissCountdown();
    void onDismissFinished();
    void initToasts();
    void updateBackBlock();
    bool showsPanel() const { return _hooks.showsPanel && _hooks.showsPanel(); }
    qint64 nowMs() const;
    QString alertAssetFor(const models::NotifySignalBroadcasted& page, bool buttonSoundsOnly) const;
    void showFailureBar(const QString& text, std::function<void()> retry, bool small = false);
    void showBar(const QString& text, std::chrono::milliseconds duration, std::optional<QColor> background = {});
    void hideBar();
    QCoro::Task<void> runAndLog(QCoro::Task<void> task);

    IncomingDeps _d;
    IncomingHooks _hooks;
    bool _mounted = true;
    QList<QMetaObject::Connection> _subscriptions;

    std::optional<models::NotifySignalBroadcasted> _incoming;
    std::optional<models::NotifySignalBroadcasted> _typedAnswerPage;
    std::optional<qint64> _typedAnswerPageAt;
    std::unique_ptr<services::AlertRepeat> _repeat;
    std::unique_ptr<services::DismissCountdown> _countdown;
    std::unique_ptr<services::DesktopToastService> _toasts;
    std::unique_ptr<services::AckPoster> _acks;
    models::SoundPack _soundPack = models::SoundPack::classic;
    models::ThemePack _themePack = models::ThemePack::classicDim;
    QString _myDeviceId;
    QSet<QString> _knownEmergencyIds;
    bool _backBlocked = false;

    models::QuickReplySet _quickReplies;
    QStringList _loadedReplyLabels;
    int _quickRepliesGen = 0;
    bool _quickRepliesShown = true;
    bool _offerReplies = true;
    platform::TimerSource::Cancel _readPassStop;
    bool _readPassRan = false;
};

}  // namespace corvane::screens
