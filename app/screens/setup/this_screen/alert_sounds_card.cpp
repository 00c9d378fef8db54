/*
 * Builds the alert sounds card and keeps it in step with the device's options. build() creates the
 * widgets with neutral values, and sync() fills in the real ones, so build() has to run first.
 * Changes by the user go straight to DeviceSettings. The volume slider also plays a sample: on
 * release after a drag, or shortly after the last step made by key or track click. Previews share
 * one player, which is created at the first one that needs it.
 */
#include "screens/setup/this_screen/alert_sounds_card.h"

#include "models/core/sound_ids.h"
#include "platform/audio/qt_alert_player.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/this_screen/device_sections.h"
#include "screens/setup/this_screen/device_settings.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane::screens::setup {

namespace {

// Key presses and track clicks come in runs: one preview for the run, soon after its last step.
constexpr std::chrono::milliseconds kPreviewSettle{350};

}  // namespace

// The slider counts whole steps of 0.05 above a floor of 0.25, so the lowest position is still
// audible in principle: step 0 gives 0.25 and step 5 gives 0.50, as far as kVolumeSteps allows.
// Steps out of range are pulled to the nearest end.
double volumeAtStep(int step) { return 0.25 + 0.05 * std::clamp(step, 0, kVolumeSteps); }

// The reverse of volumeAtStep(), to the nearest step: 0.52 gives 5.4 and so step 5, and 0.10 gives
// -3 and so step 0. Rounding matters because a fraction such as 0.05 is not exact in binary, and
// plain truncation could land one step too low.
int stepOfVolume(double volume) { return std::clamp(int(std::lround((volume - 0.25) / 0.05)), 0, kVolumeSteps); }

AlertSoundsCard::AlertSoundsCard(DeviceSettings& settings,
                                 std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer, QWidget& host)
    : QObject(&host), _settings(settings), _makeAudioPlayer(std::move(makeAudioPlayer)), _host(host) {}

QWidget* AlertSoundsCard::build() {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addDeviceSectionTitle(*column, DeviceGlyph::musicNote, QStringLiteral("Alert sounds"), inner);
    column->addWidget(widgets::themedLabel(QStringLiteral("This device only. Each device can use its own sounds."),
                                           ui::TextStyle::small, widgets::TextRole::ink, inner));
    column->addSpacing(4);
    column->addWidget(
        widgets::themedLabel(QStringLiteral("Which channel plays which tone is set for the whole account; a pack "
                                            "only changes what those five tones sound like. The emergency alarm "
                                            "never changes."),
                             ui::TextStyle::small, widgets::TextRole::faint, inner));
    column->addSpacing(12);
    // The check rows start unchecked whatever the options say; sync() sets the stored values.
    _alertSoundMuted = new widgets::SetupCheckRow(
        [this](bool on) { _settings.setFlag(&models::DeviceOptions::alertSoundMuted, on, "Alert muted"); },
        QStringLiteral("Signals still arrive and still appear on this screen, they just come in without a chime. The "
                       "emergency alarm is not affected; no setting on any device can silence that."),
        QStringLiteral("Turn off the alert sound on this device"), false, QStringLiteral("alert-muted-check"));
    column->addWidget(_alertSoundMuted);
    column->addSpacing(12);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(8);
    volumeRow->addWidget(new DeviceGlyphView(DeviceGlyph::speaker, 20, inner));
    volumeRow->addWidget(widgets::themedLabel(QStringLiteral("Alert volume"), ui::TextStyle::body,
                                              widgets::TextRole::ink, inner, QFont::DemiBold),
                         1);
    _volumeValue = widgets::themedLabel(QString(), ui::TextStyle::meta, widgets::TextRole::ink, inner);
    _volumeValue->setObjectName(QStringLiteral("alert-volume-value"));
    _volumeValue->setWordWrap(false);
    volumeRow->addWidget(_volumeValue);
    column->addLayout(volumeRow);
    _volume = new QSlider(Qt::Horizontal, inner);
    _volume->setObjectName(QStringLiteral("alert-volume"));
    _volume->setAccessibleName(QStringLiteral("Alert volume"));
    _volume->setRange(0, kVolumeSteps);
    _volume->setSingleStep(1);
    // A page step of 1 makes a click on the track move as little as an arrow key.
    _volume->setPageStep(1);
    _volume->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }")
                               .arg(ui::AppThemeLookup::of(&_host).status().accent.name()));
    _previewSettle = new QTimer(this);
    _previewSettle->setSingleShot(true);
    // Each start() while the timer runs begins the 350 ms again, so five quick key presses lead to
    // one sample, after the fifth.
    _previewSettle->setInterval(kPreviewSettle);
    connect(_previewSettle, &QTimer::timeout, this,
            [this] { startSetupTask(previewAlertVolume(), QStringLiteral("Volume preview")); });
    connect(_volume, &QSlider::valueChanged, this, [this](int step) {
        // The volume is handed on at every step, also in the middle of a drag; only the sample
        // waits.
        _settings.setAlertVolume(volumeAtStep(step));
        // A drag previews when let go; any other change once the changes stop.
        if (!_volume->isSliderDown()) _previewSettle->start();
    });
    connect(_volume, &QSlider::sliderReleased, this, [this] {
        // A key press or track click just before the drag may have left the timer running, which
        // would play a second sample after this one.
        _previewSettle->stop();
        startSetupTask(previewAlertVolume(), QStringLiteral("Volume preview"));
    });
    column->addWidget(_volume);
    column->addWidget(widgets::themedLabel(
        QStringLiteral("Raise this if signals are hard to hear over noise in the office. Letting go of the slider "
                       "plays a sample, so you can judge it from where the tablet actually sits. The emergency alarm "
                       "always plays at full volume and this does not change it."),
        ui::TextStyle::small, widgets::TextRole::muted, inner));
    column->addSpacing(4);
    _alertRepeat = new widgets::SetupCheckRow(
        [this](bool on) { _settings.setFlag(&models::DeviceOptions::alertRepeat, on, "Alert repeat"); },
        QStringLiteral("The tone sounds again every few seconds until someone acknowledges or dismisses the signal, up "
                       "to four times. The emergency alarm already repeats on its own and is not affected."),
        QStringLiteral("Repeat the alert until it is answered"), false, QStringLiteral("alert-repeat-check"));
    column->addWidget(_alertRepeat);
    _buttonSoundsOnly = new widgets::SetupCheckRow(
        [this](bool on) { _settings.setFlag(&models::DeviceOptions::buttonSoundsOnly, on, "Button sounds only"); },
        QStringLiteral("Ignore the tone set for each channel and play the tone assigned to the Who button instead, so "
                       "you can tell who is calling without looking. Signals with no tone assigned still ring, on the "
                       "standard tone. The emergency alarm is not affected."),
        QStringLiteral("Use the Who button sounds only"), false, QStringLiteral("button-sounds-only-check"));
    column->addWidget(_buttonSoundsOnly);
    column->addSpacing(4);
    for (const models::SoundPack pack : {models::SoundPack::classic, models::SoundPack::spa}) {
        // The gap goes between rows only: the list is still empty at the first pack.
        if (!_packRows.isEmpty()) column->addSpacing(8);
        auto* row = new SoundPackRow(pack, inner);
        connect(row, &QAbstractButton::clicked, this,
                [this, pack] { startSetupTask(_settings.pickSoundPack(pack), QStringLiteral("Sound pack")); });
        _packRows << row;
        column->addWidget(row);
    }
    auto* card = new widgets::StatusCard(inner, &_host);
    card->setObjectName(QStringLiteral("device-section-Alert sounds"));
    return card;
}

// Copies the options into the widgets, and is the only place that marks a pack row as chosen; the
// click handler leaves that to the next sync.
void AlertSoundsCard::sync() {
    const models::DeviceOptions& o = _settings.options();
    _alertSoundMuted->setValue(o.alertSoundMuted);
    _alertRepeat->setValue(o.alertRepeat);
    _buttonSoundsOnly->setValue(o.buttonSoundsOnly);
    for (SoundPackRow* row : std::as_const(_packRows)) row->setChosen(row->pack() == o.soundPack);
    // A slider being held is left alone, or an update arriving during the drag would pull the
    // handle away from the user.
    if (!_volume->isSliderDown()) {
        // Without the blocker, setValue() would run the valueChanged handler, which writes the
        // volume back and starts a preview. A stored 0.52 would then turn into 0.50 just by being
        // shown.
        const QSignalBlocker quiet(_volume);
        _volume->setValue(stepOfVolume(o.alertVolume));
    }
    // Uses the stored volume, not the slider's step, so 0.52 reads 52% even though the handle
    // stands at the step for 50%.
    const QString percent = QString::number(std::lround(o.alertVolume * 100)) + QLatin1Char('%');
    _volumeValue->setText(percent);
    // The drag label: the same percentage while the slider is held.
    _volume->setToolTip(percent);
}

// Plays one sample with the pack and volume in force at that moment. It does nothing while the
// alert sound is turned off, and no failure to create the player or to play gets out to the
// caller.
QCoro::Task<void> AlertSoundsCard::previewAlertVolume() {
    if (_settings.options().alertSoundMuted) co_return;
    if (!_previewPlayer) {
        try {
            // The factory given to the constructor is used when there is one, otherwise the Qt
            // player with the program's own folder.
            _previewPlayer = _makeAudioPlayer
                                 ? std::shared_ptr<platform::AlertPlayer>(_makeAudioPlayer())
                                 : std::make_shared<platform::QtAlertPlayer>(QCoreApplication::applicationDirPath());
        } catch (...) {
            // The member is still null here, so the next preview tries to create the player again.
            co_return;
        }
        if (!_previewPlayer) co_return;
    }
    // Held for the play: the tab may close while it starts.
    const std::shared_ptr<platform::AlertPlayer> player = _previewPlayer;
    // Asset and volume are read before the wait, and nothing of the card is used after it.
    const QString asset = models::alertAssetFor(_settings.options().soundPack, 1);
    const double volume = _settings.options().alertVolume;
    try {
        // Previews share this player, so a sample still sounding is stopped first and the new
        // volume is set before the new one starts.
        player->stop();
        player->setVolume(volume);
        co_await player->play(asset);
    } catch (...) {
        // A preview that cannot play is skipped.
    }
}

}  // namespace corvane::screens::setup
