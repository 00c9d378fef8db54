#pragma once

// How an incoming page makes itself noticed: its alert sound (once, repeated, or
// looped for an emergency), a desktop toast when the window is not in view, and a
// raise without focus.

#include "models/layout/packs.h"
#include "models/signals/signal_notification.h"
#include "platform/life_token.h"
#include "platform/notify/toast_ops.h"
#include "platform/timers/timer_source.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace corvane::platform {
class AlertPlayer;
class PreferenceStore;
}  // namespace corvane::platform
namespace corvane::services {
class AlertRepeat;
class AudioPrimer;
class DesktopToastService;
class SignalRPageService;
class WindowService;
}  // namespace corvane::services

namespace corvane::services {

class IncomingPageSource;

struct IncomingAlertDeps {
    SignalRPageService* pageService = nullptr;
    platform::PreferenceStore* prefs = nullptr;
    platform::AlertPlayer* player = nullptr;
    AudioPrimer* primer = nullptr;
    std::unique_ptr<platform::ToastOps> toastOps;
    WindowService* window = nullptr;
    std::shared_ptr<platform::TimerSource> timers;
    bool touchLook = false;
};

class IncomingAlerts final : public QObject {
    Q_OBJECT

public:
    static inline const QString kEmergencySound = QStringLiteral("sounds/emergencysounds1.mp3");

    IncomingAlerts(const IncomingPageSource& pages, IncomingAlertDeps deps, QObject* parent = nullptr);
    ~IncomingAlerts() override;

    void setSoundPack(models::SoundPack pack) { _soundPack = pack; }
    // The player and primer the alerts sound through, lent by the screen that shows them.
    void setSpeaker(platform::AlertPlayer* player, AudioPrimer* primer);

    // Starts the toasts (clearing any this computer left) once.
    void startToasts();
    // Stops the sound and repeats and lets go of the speaker; the toasts are cleared after
    // this object is gone.
    void dispose();

    QCoro::Task<void> playAlert(models::NotifySignalBroadcasted page, bool isRepeat = false);
    void cancelAlertRepeat();
    void stopAlert();
    QCoro::Task<bool> silencedHere(models::NotifySignalBroadcasted page, bool emergency);
    int alertRepeatsLeft() const;

    QCoro::Task<void> maybeShowToast(models::NotifySignalBroadcasted page);
    QCoro::Task<void> maybeBringToFront(models::NotifySignalBroadcasted page, bool suppress);
    QCoro::Task<void> restoreWindowFromToast();
    DesktopToastService* toasts() const { return _toasts.get(); }

private:
    // A sound file that is missing or does not decode: an emergency plays the program's own
    // alarm tone, any other page its family's default sound. True when that plays.
    QCoro::Task<bool> _playFallback(models::NotifySignalBroadcasted page, bool emergency, QString failedAsset);
    QString _alertAssetFor(const models::NotifySignalBroadcasted& page, bool buttonSoundsOnly) const;

    const IncomingPageSource& _pages;
    IncomingAlertDeps _d;
    std::unique_ptr<AlertRepeat> _repeat;
    std::unique_ptr<DesktopToastService> _toasts;
    models::SoundPack _soundPack = models::SoundPack::classic;
    platform::LifeToken _life;
};

}  // namespace corvane::services
