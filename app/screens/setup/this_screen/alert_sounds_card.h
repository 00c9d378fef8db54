#pragma once

// The This device only tab's "Alert sounds" card: the mute, repeat and Who-button
// switches, the alert volume with its preview, and the sound packs. It shows
// what DeviceSettings holds and hands the changes to it.

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QSlider;
class QTimer;
class QWidget;

namespace corvane::platform {
class AlertPlayer;
}

namespace corvane::widgets {
class SetupCheckRow;
}

namespace corvane::screens::setup {

class DeviceSettings;
class SoundPackRow;

// The alert volume's slider: 0.25 to 1.0 in 15 steps of 0.05.
inline constexpr int kVolumeSteps = 15;
double volumeAtStep(int step);
int stepOfVolume(double volume);

class AlertSoundsCard final : public QObject {
    Q_OBJECT

public:
    // `makeAudioPlayer` makes the preview's player on the first preview; null: the
    // sound files beside the program. `host` is the tab.
    AlertSoundsCard(DeviceSettings& settings, std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer,
                    QWidget& host);

    // The card, for the tab to place (once).
    QWidget* build();
    // Shows the options as they are now.
    void sync();
    // Plays sound 1 of the chosen pack once at the chosen volume, unless muted.
    QCoro::Task<void> previewAlertVolume();

private:
    DeviceSettings& _settings;
    std::function<std::unique_ptr<platform::AlertPlayer>()> _makeAudioPlayer;
    QWidget& _host;
    std::shared_ptr<platform::AlertPlayer> _previewPlayer;
    widgets::SetupCheckRow* _alertSoundMuted = nullptr;
    widgets::SetupCheckRow* _alertRepeat = nullptr;
    widgets::SetupCheckRow* _buttonSoundsOnly = nullptr;
    QList<SoundPackRow*> _packRows;
    QSlider* _volume = nullptr;
    // A click on the track or a key press previews once the changes stop coming.
    QTimer* _previewSettle = nullptr;
    QLabel* _volumeValue = nullptr;
};

}  // namespace corvane::screens::setup
