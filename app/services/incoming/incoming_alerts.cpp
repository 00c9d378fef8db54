/*
 * Makes an arriving page noticed in three ways that share one page source: a sound with optional
 * repeats, a desktop toast and a raise of the window. The work runs in coroutines that take a life
 * watch and test it after their awaits, because dispose can end this object while a preference
 * read or a sound is still under way. The sound also checks again that its page is still the
 * incoming one. The sound and the raise both ask silencedHere whether the page is muted on this
 * computer. Stored preferences are read afresh for each page, so a changed setting applies from
 * the next one.
 */
#include "services/incoming/incoming_alerts.h"

#include "models/core/sound_ids.h"
#include "models/signals/channel_item.h"
#include "models/signals/incoming_rules.h"
#include "models/signals/signal_rules.h"
#include "platform/audio/alert_player.h"
#include "platform/preferences/preference_store.h"
#include "platform/unawaited_task.h"
#include "platform/window_ops.h"
#include "services/alerts/alert_repeat.h"
#include "services/alerts/audio_primer.h"
#include "services/alerts/desktop_toast_service.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/incoming/incoming_log.h"
#include "services/incoming/incoming_page_source.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "services/window/window_service.h"

#include <QPointer>

namespace corvane::services {

using models::NotifySignalBroadcasted;

IncomingAlerts::IncomingAlerts(const IncomingPageSource& pages, IncomingAlertDeps deps, QObject* parent)
    : QObject(parent), _pages(pages), _d(std::move(deps)) {
    // Must come before the repeat object below, which is handed this same timer source.
    _d.timers = platform::timerSourceOr(_d.timers);
    // The alarm starts from memory whenever an emergency comes; a file that fails is known now
    // and then gives the built-in tone at once.
    if (_d.player) _d.player->keepReady(kEmergencySound);
    // The test given to the repeats is true only while the page with that id is still shown on a
    // mounted screen and is not an emergency, whose sound loops instead.
    _repeat = std::make_unique<AlertRepeat>(
        [this](const QString& signalId) {
            const auto& incoming = _pages.incoming();
            return _pages.mounted() && incoming && incoming->signalId() == signalId && !_pages.isEmergency(*incoming);
        },
        _d.timers);
    // Plays with isRepeat set, so that playAlert neither cancels the run it belongs to nor starts
    // another.
    connect(_repeat.get(), &AlertRepeat::repeatDue, this, [this](const QString&) {
        if (!_pages.incoming()) return;
        platform::startUnawaited(playAlert(*_pages.incoming(), true), logIncomingStepFailure);
    });
}

// dispose may already have run by now; a second run finds no speaker and no toasts left to let go
// of.
IncomingAlerts::~IncomingAlerts() { dispose(); }

// The pointers are borrowed. A new player has not loaded the emergency sound yet, so it is asked
// to keep it ready just as the constructor asked the first one.
void IncomingAlerts::setSpeaker(platform::AlertPlayer* player, AudioPrimer* primer) {
    _d.player = player;
    _d.primer = primer;
    if (_d.player) _d.player->keepReady(kEmergencySound);
}

void IncomingAlerts::dispose() {
    // Sounds still starting end here: the screen's player and primer go after this, and a
    // player closing answers its waiting callers at once.
    _life.end();
    _repeat->cancel();
    // The speaker's owner may go before this object: nothing sounds through it any more.
    _d.player = nullptr;
    _d.primer = nullptr;
    // Only a service that finished its init is handed over for clearing. The move leaves _toasts
    // null, so the reset further down matters just for a service that was not ready.
    if (_toasts && _toasts->ready()) {
        // The clear outlives this object: the service is handed to it.
        // No captures: a coroutine lambda's captures die at its first suspension.
        auto clearing = [](std::unique_ptr<DesktopToastService> toasts) -> QCoro::Task<void> {
            co_await toasts->clearAll();
        };
        platform::startUnawaited(clearing(std::move(_toasts)), QStringLiteral("incoming alerts: clearing"));
    }
    _toasts.reset();
}

// ---- Sound -----------------------------------------------------------------

QString IncomingAlerts::_alertAssetFor(const NotifySignalBroadcasted& page, bool buttonSoundsOnly) const {
    // The choice runs from specific to general: the first extended sound among the page's items
    // wins. If there is none (0), the channels decide the tone, unless only button sounds are
    // wanted or there is no page service; then id 1 is used. For example, a page without item
    // sounds and with buttonSoundsOnly on gets the pack's asset for id 1.
    QList<QPair<QString, QString>> soundsAndTags;
    for (const auto& item : page.composedMessage()) soundsAndTags.append({item.sound(), item.tag()});
    int soundId = models::firstExtendedSoundId(soundsAndTags);
    if (soundId == 0) {
        if (buttonSoundsOnly || !_d.pageService) {
            soundId = 1;
        } else {
            const Session& session = _d.pageService->session();
            soundId = models::toneForSignal(_d.pageService->channels().channelSounds(), session.emergencyChannelId,
                                            session.selectionSet(), page.channels());
        }
    }
    return models::alertAssetFor(_soundPack, soundId);
}

// The page is taken by value because the incoming page it is often copied from can be replaced
// during any of the awaits below.
QCoro::Task<void> IncomingAlerts::playAlert(NotifySignalBroadcasted page, bool isRepeat) {
    // A first play ends the repeats of the page before it. A repeat must not do this, or the run
    // would stop after one sound.
    if (!isRepeat) cancelAlertRepeat();
    const platform::LifeWatch life = _life.watch();
    const bool emergency = _pages.isEmergency(page);
    const bool silenced = co_await silencedHere(page, emergency);
    if (!life.alive() || !_pages.mounted()) co_return;
    // A page answered or replaced meanwhile sounds no more.
    if (!_pages.incoming() || _pages.incoming()->signalId() != page.signalId()) co_return;
    if (silenced) {
        // Muting between two repeats ends the whole run, not just this sound.
        if (isRepeat) cancelAlertRepeat();
        co_return;
    }
    // The error is kept and dealt with after the try block, since C++ allows no co_await inside a
    // catch handler and the fallback has to be awaited.
    std::exception_ptr failure;
    bool fileFailed = false;
    // An emergency keeps this asset and full volume: it skips the stored preferences below, so
    // neither the volume setting nor the sound choice affects it.
    QString asset = kEmergencySound;
    try {
        double volume = 1.0;
        if (!emergency) {
            AlertStore alerts(*_d.prefs);
            const bool buttonOnly = co_await alerts.buttonSoundsOnly();
            if (!life.alive()) co_return;
            asset = _alertAssetFor(page, buttonOnly);
            if (!isRepeat) {
                const bool repeat = co_await alerts.alertRepeat();
                if (!life.alive()) co_return;
                // Started before the sound plays, so a file that then fails does not cost the page
                // its later repeats.
                if (repeat) _repeat->start(page.signalId());
            }
            volume = co_await alerts.alertVolume();
            if (!life.alive()) co_return;
        }
        // Read only now, after the preference reads, because setSpeaker may have changed the
        // player during them.
        platform::AlertPlayer* player = _d.player;
        if (!player) co_return;
        // The page may have been answered while the preferences were read; without this second
        // check its sound would start after it was taken down.
        if (!_pages.incoming() || _pages.incoming()->signalId() != page.signalId()) co_return;
        player->stop();
        player->setLooping(emergency);
        player->setVolume(volume);
        co_await player->play(asset);
        if (!life.alive()) co_return;
        if (!_d.touchLook && _d.primer) _d.primer->noteAlertSucceeded();
    } catch (const platform::AudioError& e) {
        failure = std::current_exception();
        // Only a bad file leads to the fallback. Other audio errors would not be helped by another
        // file and go straight to the primer as a failure.
        fileFailed = e.cause() == platform::AudioError::Cause::file;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !life.alive()) co_return;
    logIncomingFailure("alert sound", failure);
    if (fileFailed) {
        const bool fellBack = co_await _playFallback(page, emergency, asset);
        if (!life.alive()) co_return;
        // A fallback that sounds counts as a success for the primer, because what it is told is
        // whether an alert could play, not which one.
        if (fellBack) {
            if (!_d.touchLook && _d.primer) _d.primer->noteAlertSucceeded();
            co_return;
        }
    }
    if (!_d.touchLook && _d.primer) _d.primer->noteAlertFailed();
}

// Returns false without playing when the speaker is gone or the page is no longer the incoming
// one; playAlert then reports a failed alert.
QCoro::Task<bool> IncomingAlerts::_playFallback(NotifySignalBroadcasted page, bool emergency, QString failedAsset) {
    platform::AlertPlayer* player = _d.player;
    if (!player || !_pages.mounted() || !_pages.incoming() || _pages.incoming()->signalId() != page.signalId())
        co_return false;
    const QString fallback = emergency ? QString() : models::alertAssetFor(_soundPack, 1);
    // When the failed file is itself the default, playing it again would fail the same way. For
    // example, a page that resolved to id 1 gets the same asset here and stops.
    if (!emergency && fallback == failedAsset) co_return false;
    qCWarning(lcIncoming).noquote() << QStringLiteral("Corvane: %1 failed to play; %2 plays instead")
                                           .arg(failedAsset,
                                                emergency ? QStringLiteral("the built-in alarm tone") : fallback);
    const platform::LifeWatch life = _life.watch();
    std::exception_ptr failure;
    try {
        if (emergency)
            co_await player->playAlarmTone();
        else
            co_await player->play(fallback);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && life.alive()) logIncomingFailure("alert sound fallback", failure);
    co_return !failure;
}

void IncomingAlerts::cancelAlertRepeat() { _repeat->cancel(); }

int IncomingAlerts::alertRepeatsLeft() const { return _repeat->repeatsLeft(); }

// Ends the sound now playing but leaves the repeats scheduled; cancelAlertRepeat stops those. A
// player error is logged and not passed on to the caller.
void IncomingAlerts::stopAlert() {
    try {
        if (_d.player) _d.player->stop();
    } catch (...) {
        logIncomingFailure("alert stop", std::current_exception());
    }
}

// Emergencies are never silenced, and without a preference store nothing is.
QCoro::Task<bool> IncomingAlerts::silencedHere(NotifySignalBroadcasted page, bool emergency) {
    if (emergency || !_d.prefs) co_return false;
    // Guarded: a quit may take the run's preferences during the first read.
    const QPointer<platform::PreferenceStore> prefs(_d.prefs);
    const bool muted = co_await AlertStore(*prefs).alertSoundMuted();
    QSet<QString> mutedChannels;
    // The muted channels are read only when they can still change the answer, and only if the
    // store survived the first read. A failed read leaves the set empty, so no channel counts as
    // muted.
    if (!muted && !page.channels().isEmpty() && prefs) {
        const auto read = co_await ChannelChoiceStore(*prefs).mutedChannels();
        if (read.ok()) mutedChannels = read.value();
    }
    co_return models::signalSilencedHere(page.channels(), muted, mutedChannels);
}

// ---- Toast and raise -------------------------------------------------------

void IncomingAlerts::startToasts() {
    // The toast ops are moved out just below, so later calls do nothing, even after dispose has
    // reset _toasts.
    if (_d.touchLook || !_d.toastOps || _toasts) return;
    _toasts = std::make_unique<DesktopToastService>(std::move(_d.toastOps));
    const platform::LifeWatch life = _life.watch();
    // dispose can hand the service to a task that outlives this object, so a tap may still arrive
    // then; the watch is tested before this is used.
    _toasts->onTap = [life, this] {
        if (life.alive()) platform::startUnawaited(restoreWindowFromToast(), logIncomingStepFailure);
    };
    // No captures: a coroutine lambda's captures die at its first suspension.
    auto starting = [](platform::LifeWatch life, IncomingAlerts* alerts,
                       DesktopToastService* toasts) -> QCoro::Task<void> {
        const bool ready = co_await toasts->init();
        // The life test must come before alerts is touched, as the object may have gone during
        // init.
        if (ready && life.alive() && alerts->_toasts.get() == toasts) co_await toasts->clearAll();
    };
    platform::startUnawaited(starting(life, this, _toasts.get()), logIncomingStepFailure);
}

QCoro::Task<void> IncomingAlerts::restoreWindowFromToast() {
    if (!_d.window) co_return;
    std::exception_ptr failure;
    try {
        co_await _d.window->ops().showAndFocus();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) logIncomingFailure("toast restore", failure);
}

QCoro::Task<void> IncomingAlerts::maybeShowToast(NotifySignalBroadcasted page) {
    if (!_toasts || !_toasts->ready()) co_return;
    const platform::LifeWatch life = _life.watch();
    std::exception_ptr failure;
    try {
        bool minimised = false;
        bool focused = false;
        bool panel = false;
        if (_d.window) {
            minimised = co_await _d.window->ops().isMinimized();
            if (!life.alive()) co_return;
            panel = _pages.showsPanel();
            focused = co_await _d.window->ops().isFocused();
            if (!life.alive()) co_return;
        }
        // A minimised window always gets a toast. Otherwise focus or the compact panel is enough
        // to hold it back: not minimised, unfocused and without the panel still shows one. With no
        // window service all three flags stay false, so the toast shows.
        if (!minimised && (focused || panel)) co_return;
        DeviceStore device(*_d.prefs);
        const auto names = co_await device.channelNames();
        if (!life.alive()) co_return;
        const bool withMessage = co_await device.notificationShowMessage();
        // _toasts is tested again because dispose can move it away during the reads. Failed
        // channel names only leave the map empty; the toast still appears.
        if (!life.alive() || !_pages.mounted() || !_toasts) co_return;
        const QMap<QString, QString> channelNames = names.ok() ? names.value() : QMap<QString, QString>();
        const bool emergency = _pages.isEmergency(page);
        co_await _toasts->showSignal(page, channelNames, emergency, withMessage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && life.alive()) logIncomingFailure("toast decision", failure);
}

// The cheaper reasons to stay put are settled first: the preference, a page sent from this device,
// the caller's suppress, then muting. The window is touched only after all of them.
QCoro::Task<void> IncomingAlerts::maybeBringToFront(NotifySignalBroadcasted page, bool suppress) {
    if (_d.touchLook || !_d.window || !_d.prefs) co_return;
    const platform::LifeWatch life = _life.watch();
    std::exception_ptr failure;
    try {
        DeviceStore device(*_d.prefs);
        const bool bring = co_await device.bringToFrontOnSignal();
        if (!life.alive() || !bring) co_return;
        const auto id = co_await device.deviceId();
        if (!life.alive()) co_return;
        if (models::isOwnSignal(page, id.ok() ? id.value() : QString())) co_return;
        if (suppress) co_return;
        const bool silenced = co_await silencedHere(page, _pages.isEmergency(page));
        if (!life.alive() || silenced || !_pages.mounted()) co_return;
        // Read before the raise, since afterwards nothing tells whether the window had been
        // minimised. The toasts are cleared only if it was minimised and no longer is; a window
        // that was merely behind others keeps them.
        const bool wasMinimised = co_await _d.window->ops().isMinimized();
        if (!life.alive()) co_return;
        co_await _d.window->bringToFrontWithoutFocus();
        if (!life.alive() || !_pages.mounted() || !wasMinimised) co_return;
        const bool stillMinimised = co_await _d.window->ops().isMinimized();
        if (life.alive() && _pages.mounted() && !stillMinimised && _toasts) co_await _toasts->clearAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && life.alive()) logIncomingFailure("bring to front", failure, false);
}

}  // namespace corvane::services
