/*
 * Takes each arriving page from the delivery coordinator, makes it the incoming page and starts
 * its sound, toast, window raise and, for an ordinary page, the countdown that dismisses it. An
 * acknowledgement or a dismissal clears the page again, and setIncoming() is the one place where
 * the page changes. Most steps are coroutines that run side by side, so after a wait they check
 * that the controller still exists and often that it is still mounted. start() connects and loads
 * the device's settings; dispose() ends the work and runs at the latest in the destructor.
 */
#include "screens/main/incoming/incoming_controller.h"

#include "models/core/sound_ids.h"
#include "models/signals/ack_attempts.h"
#include "models/signals/channel_item.h"
#include "models/signals/incoming_rules.h"
#include "models/signals/signal_rules.h"
#include "platform/audio/alert_player.h"
#include "platform/notify/toast_ops.h"
#include "platform/window_ops.h"
#include "services/alerts/ack_poster.h"
#include "services/alerts/alert_errors.h"
#include "services/alerts/alert_repeat.h"
#include "services/alerts/audio_primer.h"
#include "services/alerts/desktop_toast_service.h"
#include "services/alerts/dismiss_countdown.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "services/window/window_service.h"
#include "ui/navigator.h"
#include "ui/theme/app_theme.h"

#include <QDateTime>
#include <QLoggingCategory>

namespace corvane::screens {

namespace {

Q_LOGGING_CATEGORY(lcIncoming, "corvane.incoming")

using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;

// The rule functions take the selected channels and a page's channels as sets or lists.
QSet<QString> selectionOf(const services::SignalRPageService& service) { return service.session().selectionSet(); }

// With withText false only the error's type is logged and its message is left out.
void logFailure(const char* what, std::exception_ptr error, bool withText = true) {
    const services::AlertErrorText text = services::describeAlertError(std::move(error));
    if (withText)
        qCWarning(lcIncoming).noquote()
            << QStringLiteral("Corvane: %1 failed (%2): %3").arg(QLatin1String(what), text.type, text.message);
    else
        qCWarning(lcIncoming).noquote()
            << QStringLiteral("Corvane: %1 failed (%2)").arg(QLatin1String(what), text.type);
}

}  // namespace

IncomingController::IncomingController(IncomingDeps deps, IncomingHooks hooks, QObject* parent)
    : QObject(parent), _d(std::move(deps)), _hooks(std::move(hooks)) {
    // Must come first: the repeat and the countdown below are both built on this timer source.
    _d.timers = platform::timerSourceOr(_d.timers);
    _repeat = std::make_unique<services::AlertRepeat>(
        [this](const QString& signalId) {
            // A repeat is due only for the page still showing. Emergencies are left out because
            // playAlert() loops their sound already.
            return _mounted && _incoming && _incoming->signalId() == signalId && !isEmergency(*_incoming);
        },
        _d.timers);
    connect(_repeat.get(), &services::AlertRepeat::repeatDue, this, [this](const QString&) {
        if (!_incoming) return;
        QCoro::Task<void> play = playAlert(*_incoming, true);
        runAndLog(std::move(play));
    });
    _countdown = std::make_unique<services::DismissCountdown>(_d.timers, [this] { return nowMs(); });
    connect(_countdown.get(), &services::DismissCountdown::progressChanged, this,
            &IncomingController::dismissProgressChanged);
    connect(_countdown.get(), &services::DismissCountdown::finished, this, &IncomingController::onDismissFinished);

    services::SignalRPageService* service = _d.pageService;
    services::SignalStore* store = _d.signalStore;
    // The callbacks hold the service and the store, not this controller. Without a service the
    // attempt counts as failed, and without a store no page counts as acknowledged.
    _acks = std::make_unique<services::AckPoster>(
        [service](models::AckCommand command) -> QCoro::Task<bool> {
            if (!service) co_return false;
            const bool ok = co_await service->acknowledge(command.channelId, command.signalId, command.expectedVersion);
            co_return ok;
        },
        [store](const QString& signalId) { return store && store->isAcked(signalId); });
    connect(_acks.get(), &services::AckPoster::attemptChanged, this, &IncomingController::ackStateChanged);
}

// dispose() does nothing the second time, so an owner may have called it earlier.
IncomingController::~IncomingController() { dispose(); }

QCoro::Task<void> IncomingController::start() {
    // The controller can be destroyed during any of the waits below, so each is followed by a
    // check of this pointer before a member is touched.
    const QPointer<IncomingController> self(this);
    if (_d.pageService && _d.subscribe) {
        // Connected before the first wait, so pages that arrive while the settings load are not
        // missed. The connections are kept for dispose() to cut.
        services::DeliveryCoordinator& coordinator = _d.pageService->coordinator();
        _subscriptions << connect(&coordinator, &services::DeliveryCoordinator::pages, this,
                                  &IncomingController::onIncomingPage);
        _subscriptions << connect(&coordinator, &services::DeliveryCoordinator::acks, this,
                                  [this](const NotifySignalAcknowledged& ack) { runAndLog(onIncomingAck(ack)); });
        _subscriptions << connect(&_d.pageService->events(), &corvane::services::PageEvents::channelUpdates, this,
                                  [this] { runAndLog(loadKnownEmergencyIds()); });
        _subscriptions << connect(&_d.pageService->events(), &corvane::services::PageEvents::layoutUpdates, this,
                                  [this](const QString&) { runAndLog(loadQuickReplies()); });
    }
    initToasts();
    co_await loadKnownEmergencyIds();
    if (!self || !_d.prefs) co_return;
    services::DeviceStore device(*_d.prefs);
    const platform::PrefResult<QString> id = co_await device.deviceId();
    if (!self) co_return;
    // A failed read leaves the id as it was, and loading goes on.
    if (id.ok()) _myDeviceId = id.value();
    const models::SoundPack pack = co_await services::SoundStore(*_d.prefs).pack();
    if (!self) co_return;
    _soundPack = pack;
    const models::ThemePack theme = co_await services::ThemeStore(*_d.prefs).pack();
    if (!self) co_return;
    _themePack = theme;
    const bool shown = co_await device.quickRepliesShown();
    if (!self) co_return;
    _quickRepliesShown = shown;
    if (_d.pageService) {
        const models::AccountSettings settings = co_await _d.pageService->accountSettings();
        if (!self) co_return;
        // Replies are offered unless the account's settings say otherwise; a missing value counts
        // as yes.
        _offerReplies = settings.offerReplies().value_or(true);
    }
    co_await loadQuickReplies();
    if (!self) co_return;
    // Comes last, when the device id and the quick replies have been loaded.
    scheduleReplyReadPass();
}

void IncomingController::dispose() {
    if (!_mounted) return;
    // Cleared before anything else, so that coroutines resuming later find the controller
    // unmounted and stop.
    _mounted = false;
    for (const auto& c : _subscriptions) disconnect(c);
    _subscriptions.clear();
    if (_readPassStop) _readPassStop();
    _readPassStop = {};
    _countdown->cancel();
    _repeat->cancel();
    if (_toasts && _toasts->ready()) {
        // The clear outlives this controller: the service is handed to it.
        auto clearing = [](std::unique_ptr<services::DesktopToastService> toasts) -> QCoro::Task<void> {
            // The service lives in the coroutine's own parameter, and the lambda captures nothing,
            // so neither depends on this object.
            co_await toasts->clearAll();
        };
        clearing(std::move(_toasts));
    }
    // Gives the screen its back navigation again if an emergency was still holding it.
    if (_backBlocked && _d.navigator && _d.screen) _d.navigator->setCanPop(_d.screen, true);
    _backBlocked = false;
}

void IncomingController::setThemePack(models::ThemePack pack) {
    _themePack = pack;
    emit quickRepliesChanged();
}

void IncomingController::setQuickRepliesShown(bool shown) {
    _quickRepliesShown = shown;
    emit quickRepliesChanged();
}

void IncomingController::setOfferReplies(bool offer) {
    _offerReplies = offer;
    emit quickRepliesChanged();
}

qint64 IncomingController::nowMs() const { return _d.nowMs ? _d.nowMs() : QDateTime::currentMSecsSinceEpoch(); }

// Callers drop the returned task, which does not stop the coroutine, so an exception would
// otherwise go unseen. It ends here as a log line.
QCoro::Task<void> IncomingController::runAndLog(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        qCWarning(lcIncoming).noquote() << QStringLiteral("Corvane: incoming step failed: ") +
                                               services::describeAlertError(std::current_exception()).message;
    }
}

// ---- Arrival ---------------------------------------------------------------

void IncomingController::setIncoming(std::optional<NotifySignalBroadcasted> page) {
    // The back block is settled before the signal, so listeners already find the navigator in step
    // with the new page.
    _incoming = std::move(page);
    updateBackBlock();
    emit incomingChanged();
}

// Replaces whatever page was incoming, then starts the sound separately from the toast and raise,
// so a slow sound does not hold up the others.
void IncomingController::onIncomingPage(const NotifySignalBroadcasted& page) {
    if (!_mounted) return;
    setIncoming(page);
    const bool emergency = isEmergency(page);
    // Remembers the latest ordinary page from another device that is not a reply page, with its
    // arrival time. Emergencies, reply pages and this device's own pages leave the earlier one in
    // place.
    if (!emergency && !isReplyPage(page) && !models::isOwnSignal(page, _myDeviceId)) {
        _typedAnswerPage = page;
        _typedAnswerPageAt = nowMs();
    }
    runAndLog(playAlert(page));
    // Without the hook the window counts as the full desktop.
    const bool fullDesktop = !_hooks.fullDesktop || _hooks.fullDesktop();
    // Holds back the raise for an emergency when the window is not the full desktop or a panel
    // shows. For example, fullDesktop true with no panel gives false and the window may come up;
    // fullDesktop false gives true. Ordinary pages are not held back by this.
    const bool suppress = emergency && !_d.touchLook && (!fullDesktop || showsPanel());
    const QPointer<IncomingController> self(this);
    auto toastThenRaise = [](QPointer<IncomingController> self, NotifySignalBroadcasted page,
                             bool suppress) -> QCoro::Task<void> {
        // The toast is decided first because it asks whether the window is minimised or focused,
        // and the raise would change the answer.
        co_await self->maybeShowToast(page);
        if (!self) co_return;
        co_await self->maybeBringToFront(page, suppress);
    };
    runAndLog(toastThenRaise(self, page, suppress));
    if (emergency) {
        revealTakeover();
        // A countdown left from an earlier ordinary page must not run on under the emergency.
        cancelDismissCountdown();
        if (_hooks.suspendMiniForEmergency) _hooks.suspendMiniForEmergency(page);
    } else {
        startDismissCountdown(page);
    }
}

bool IncomingController::ordinarySignalShowing() const { return _incoming && !isEmergency(*_incoming); }

QSet<QString> IncomingController::incomingStaffNames(const QStringList& staffNames) const {
    return models::incomingStaffNames(_incoming, staffNames);
}

std::optional<QString> IncomingController::incomingRoomName(const QStringList& roomNames) const {
    return models::incomingRoomName(_incoming, roomNames);
}

// ---- Sound -----------------------------------------------------------------

QString IncomingController::alertAssetFor(const NotifySignalBroadcasted& page, bool buttonSoundsOnly) const {
    // The order of the message's items matters, since the first one that yields a sound decides.
    QList<QPair<QString, QString>> soundsAndTags;
    for (const auto& item : page.composedMessage()) soundsAndTags.append({item.sound(), item.tag()});
    int soundId = models::firstExtendedSoundId(soundsAndTags);
    // Zero means that no item brought a sound. With buttonSoundsOnly the choice then falls to
    // sound 1; otherwise the page's channels decide, or sound 1 again when there is no page
    // service.
    if (soundId == 0) {
        if (buttonSoundsOnly) {
            soundId = 1;
        } else if (_d.pageService) {
            const services::Session& session = _d.pageService->session();
            soundId = models::toneForSignal(_d.pageService->channelSounds(), session.emergencyChannelId,
                                            selectionOf(*_d.pageService), page.channels());
        } else {
            soundId = 1;
        }
    }
    return models::alertAssetFor(_soundPack, soundId);
}

// The page is taken by value because the coroutine can outlast the caller's copy. The order is
// fixed: mute check, choice of sound, start of the repeats, then playback.
QCoro::Task<void> IncomingController::playAlert(NotifySignalBroadcasted page, bool isRepeat) {
    // A new page ends the repeats of the one before; a repeat must not cancel the series it
    // belongs to.
    if (!isRepeat) cancelAlertRepeat();
    const QPointer<IncomingController> self(this);
    const bool emergency = isEmergency(page);
    const bool silenced = co_await silencedHere(page, emergency);
    if (!self || !_mounted) co_return;
    if (silenced) {
        // Muting since the last repeat ends the whole series, not just this one sound.
        if (isRepeat) cancelAlertRepeat();
        co_return;
    }
    std::exception_ptr failure;
    try {
        // These values stand for an emergency, which plays at full volume without reading the
        // sound preferences.
        QString asset = kEmergencySound;
        double volume = 1.0;
        if (!emergency) {
            services::AlertStore alerts(*_d.prefs);
            const bool buttonOnly = co_await alerts.buttonSoundsOnly();
            if (!self) co_return;
            asset = alertAssetFor(page, buttonOnly);
            // Only the first playing starts the series; if repeats did so too, each would begin it
            // anew.
            if (!isRepeat) {
                const bool repeat = co_await alerts.alertRepeat();
                if (!self) co_return;
                if (repeat) startAlertRepeat(page);
            }
            volume = co_await alerts.alertVolume();
            if (!self) co_return;
        }
        platform::AlertPlayer* player = _d.player;
        if (!player) co_return;
        // Stops the previous sound before the looping mode and volume change, so they apply to the
        // new one.
        player->stop();
        player->setLooping(emergency);
        player->setVolume(volume);
        co_await player->play(asset);
        if (!self) co_return;
        // The primer follows whether alerts play, but only outside the touch look; the catch path
        // below tells it of failures under the same condition.
        if (!_d.touchLook && _d.primer) _d.primer->noteAlertSucceeded();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        logFailure("alert sound", failure);
        if (!_d.touchLook && _d.primer) _d.primer->noteAlertFailed();
    }
}

void IncomingController::startAlertRepeat(const NotifySignalBroadcasted& page) { _repeat->start(page.signalId()); }

void IncomingController::cancelAlertRepeat() { _repeat->cancel(); }

int IncomingController::alertRepeatsLeft() const { return _repeat->repeatsLeft(); }

// Errors from the player are swallowed, so that a failing stop cannot keep onIncomingAck() from
// clearing the page.
QCoro::Task<void> IncomingController::stopAlert() {
    try {
        if (_d.player) _d.player->stop();
    } catch (...) {
    }
    co_return;
}

// Emergencies sound regardless of any mute, and so does every page when there are no preferences
// to ask.
QCoro::Task<bool> IncomingController::silencedHere(NotifySignalBroadcasted page, bool emergency) {
    if (emergency || !_d.prefs) co_return false;
    platform::PreferenceStore* prefs = _d.prefs;
    const bool muted = co_await services::AlertStore(*prefs).alertSoundMuted();
    QSet<QString> mutedChannels;
    // The muted channels are read only if they can matter: not when all sound is muted, nor for a
    // page without channels.
    if (!muted && !page.channels().isEmpty()) {
        const auto read = co_await services::ChannelChoiceStore(*prefs).mutedChannels();
        // A failed read leaves the set empty, so the page sounds rather than staying silent by
        // mistake.
        if (read.ok()) mutedChannels = read.value();
    }
    co_return models::signalSilencedHere(page.channels(), muted, mutedChannels);
}

// ---- Toast and raise -------------------------------------------------------

void IncomingController::initToasts() {
    // Runs once: the facility is moved into the service, and a second call finds _toasts set.
    if (_d.touchLook || !_d.toastOps || _toasts) return;
    _toasts = std::make_unique<services::DesktopToastService>(std::move(_d.toastOps));
    const QPointer<IncomingController> self(this);
    // A tap may come when the controller is gone, hence the guarded pointer instead of this.
    _toasts->onTap = [self] {
        if (self) self->runAndLog(self->restoreWindowFromToast());
    };
    auto starting = [](QPointer<IncomingController> self, services::DesktopToastService* toasts) -> QCoro::Task<void> {
        const bool ready = co_await toasts->init();
        // Clears toasts already present, provided the controller still holds this same service;
        // dispose() may have moved it away during the wait.
        if (ready && self && self->_toasts.get() == toasts) co_await toasts->clearAll();
    };
    runAndLog(starting(self, _toasts.get()));
}

// Touches no member after its wait, so it needs no guarded pointer.
QCoro::Task<void> IncomingController::restoreWindowFromToast() {
    if (!_d.window) co_return;
    std::exception_ptr failure;
    try {
        co_await _d.window->ops().showAndFocus();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logFailure("toast restore", failure);
}

QCoro::Task<void> IncomingController::maybeShowToast(NotifySignalBroadcasted page) {
    // A service that is absent or still starting means no toast for this page; it is not shown
    // later.
    if (!_toasts || !_toasts->ready()) co_return;
    const QPointer<IncomingController> self(this);
    std::exception_ptr failure;
    try {
        bool minimised = false;
        bool focused = false;
        bool panel = false;
        // With no window to ask, all three flags stay false and the toast is shown.
        if (_d.window) {
            minimised = co_await _d.window->ops().isMinimized();
            if (!self) co_return;
            panel = showsPanel();
            focused = co_await _d.window->ops().isFocused();
            if (!self) co_return;
        }
        // No toast when the user can already see the page. Not minimised and focused gives none,
        // and neither does a visible panel; a minimised window gets one whatever the other flags
        // say.
        if (!minimised && (focused || panel)) co_return;
        services::DeviceStore device(*_d.prefs);
        const auto names = co_await device.channelNames();
        if (!self) co_return;
        const bool withMessage = co_await device.notificationShowMessage();
        // _toasts is tested again because dispose() can take it away during the waits above.
        if (!self || !_mounted || !_toasts) co_return;
        // Unreadable channel names only make the map empty; the toast still goes out.
        const QMap<QString, QString> channelNames = names.ok() ? names.value() : QMap<QString, QString>();
        const bool emergency = isEmergency(page);
        co_await _toasts->showSignal(page, channelNames, emergency, withMessage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) logFailure("toast decision", failure);
}

// Raises the window without taking the focus, and only if the device asks for it, the page comes
// from elsewhere, suppress is off and the page is not silenced here.
QCoro::Task<void> IncomingController::maybeBringToFront(NotifySignalBroadcasted page, bool suppress) {
    if (_d.touchLook || !_d.window || !_d.prefs) co_return;
    const QPointer<IncomingController> self(this);
    std::exception_ptr failure;
    try {
        services::DeviceStore device(*_d.prefs);
        const bool bring = co_await device.bringToFrontOnSignal();
        if (!self || !bring) co_return;
        // Read from the store instead of _myDeviceId, which start() may not have filled yet.
        const auto id = co_await device.deviceId();
        if (!self) co_return;
        if (models::isOwnSignal(page, id.ok() ? id.value() : QString())) co_return;
        if (suppress) co_return;
        const bool silenced = co_await silencedHere(page, isEmergency(page));
        if (!self || silenced || !_mounted) co_return;
        // Taken before the raise, to tell afterwards whether the raise restored the window.
        const bool wasMinimised = co_await _d.window->ops().isMinimized();
        if (!self) co_return;
        co_await _d.window->bringToFrontWithoutFocus();
        if (!self || !_mounted || !wasMinimised) co_return;
        const bool stillMinimised = co_await _d.window->ops().isMinimized();
        // Toasts go only if the window was minimised before and is not now, since the page is then
        // visible in it. If it was never minimised, or stayed so, the toast remains.
        if (self && _mounted && !stillMinimised && _toasts) co_await _toasts->clearAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) logFailure("bring to front", failure, false);
}

// ---- Countdown -------------------------------------------------------------

void IncomingController::startDismissCountdown(const NotifySignalBroadcasted& page) {
    // The default serves when there is no page service; otherwise the length follows from the
    // expiry minutes of the channels and the selection.
    std::chrono::milliseconds length = services::DismissCountdown::kDefaultLength;
    if (_d.pageService)
        length = models::dismissDurationFor(_d.pageService->channelExpiryMinutes(), selectionOf(*_d.pageService),
                                            page.channels());
    _countdown->start(length);
}

void IncomingController::cancelDismissCountdown() { _countdown->cancel(); }

double IncomingController::dismissProgress() const { return _countdown->progress(); }

std::chrono::milliseconds IncomingController::dismissAfter() const { return _countdown->length(); }

void IncomingController::onDismissFinished() {
    if (!_mounted) return;
    // Asked again at the end, because newly loaded emergency channels can turn the page into an
    // emergency while its countdown runs. Such a page stays.
    if (_incoming && !isEmergency(*_incoming)) dismissIncoming();
}

// Takes the page down on this device only; nothing is acknowledged. With no incoming page the
// timers are still cancelled, but incomingChanged is not sent.
void IncomingController::dismissIncoming() {
    cancelDismissCountdown();
    cancelAlertRepeat();
    if (_incoming) setIncoming(std::nullopt);
}

// ---- Acknowledgement arrival ------------------------------------------------

QCoro::Task<void> IncomingController::onIncomingAck(NotifySignalAcknowledged ack) {
    if (!_mounted) co_return;
    const QString signalId = ack.signalId();
    // Passed on for any page, since an attempt can be open for one that no longer shows.
    _acks->echoArrived(signalId);
    const QPointer<IncomingController> self(this);
    if (_incoming && _incoming->signalId() == signalId) {
        // A copy, because the page is still needed for the emergency check after the wait, when
        // _incoming may differ.
        const NotifySignalBroadcasted page = *_incoming;
        co_await stopAlert();
        if (!self || !_mounted) co_return;
        // Clears only the page that was acknowledged; a different one must stay up.
        if (!_incoming || _incoming->signalId() != signalId) co_return;
        if (isEmergency(page) && _hooks.resumeMiniAfterEmergency) _hooks.resumeMiniAfterEmergency();
        cancelDismissCountdown();
        // With the page gone, a repeat that still falls due finds nothing incoming and plays
        // nothing.
        setIncoming(std::nullopt);
    }
    // The note appears for two seconds even if the acknowledged page was not the incoming one, but
    // not while the panel shows.
    if (!showsPanel())
        showBar(models::acknowledgedByText(ack), std::chrono::seconds(2), ui::sharedMarks().acknowledged);
}

// ---- Emergencies ------------------------------------------------------------

bool IncomingController::isEmergency(const NotifySignalBroadcasted& page) const {
    // Without a page service or a set emergency channel the id is empty, and the known ids still
    // count. The answer for the same page can therefore change when those ids are reloaded.
    const QString emergency =
        _d.pageService ? _d.pageService->session().emergencyChannelId.value_or(QString()) : QString();
    return models::isEmergencySignal(page, emergency, _knownEmergencyIds);
}

bool IncomingController::takeoverShowing() const { return _incoming && isEmergency(*_incoming); }

QCoro::Task<void> IncomingController::loadKnownEmergencyIds() {
    if (!_d.prefs) co_return;
    const QSet<QString> read = services::KnownEmergencyIdsStore(*_d.prefs).read();
    if (!_mounted) co_return;
    // An unchanged set sends no signal, so frequent channel updates cause no needless refresh.
    if (read == _knownEmergencyIds) co_return;
    _knownEmergencyIds = read;
    // The new ids can make the page already incoming an emergency, or an ordinary one again,
    // without setIncoming() being called.
    updateBackBlock();
    emit emergencyIdsChanged();
}

void IncomingController::revealTakeover() {
    // A screen that is no longer on the navigator's stack cannot be brought forward.
    if (!_d.navigator || !_d.screen || !_d.navigator->contains(_d.screen)) return;
    // Also closes the dialogs above the screen, which are no routes of the navigator.
    _d.navigator->revealScreen(_d.screen);
}

// Keeps the screen from being popped while an emergency shows. The last state is remembered, so
// the navigator is told only when it changes.
void IncomingController::updateBackBlock() {
    const bool block = _mounted && takeoverShowing();
    if (block == _backBlocked) return;
    _backBlocked = block;
    if (_d.navigator && _d.screen) _d.navigator->setCanPop(_d.screen, !block);
}

}  // namespace corvane::screens
