// The This device only tab's handlers, and its "Alert sounds" and "Theme" cards.

#include "models/core/sound_ids.h"
#include "platform/audio/qt_alert_player.h"
#include "platform/preferences/pref_required.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/this_screen/device_sections.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/device/pack_stores.h"
#include "services/page/page_service.h"
#include "ui/flow_layout.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/setup_cards.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace corvane::screens::setup {

namespace {

// Key presses and track clicks come in runs: one preview for the run, soon after its last step.
constexpr std::chrono::milliseconds kPreviewSettle{350};

// The pointer is a by-value parameter, so the coroutine frame holds its own copy, and it turns
// null if the context is destroyed. A null context ends the task with no selection made.
QCoro::Task<void> listenToPinnedChannelsOnly(QPointer<SetupContext> context) {
    if (!context) co_return;
    // An empty choice leaves the pinned channels: Main and the emergency channel.
    co_await context->pageService().selectChannels({});
}

}  // namespace

// Shared save path of the on/off options, the strip text size and the alert volume. The caller
// passes the one store call to make; this adds the store, the result check and the task around it.
template <typename Write>
void ThisScreenTab::_write(Write write, const char* what) {
    // The lambda has to stay without captures: it is a coroutine, and captures live in the lambda
    // object, which is gone when this method returns, while parameters are copied into the
    // coroutine frame. So the write, and the value it carries, lasts until the store has answered.
    auto run = [](platform::PreferenceStore* prefs, Write w) -> QCoro::Task<void> {
        // The store is a local of the coroutine, so it stays alive across the await below. The
        // preferences come in by pointer and are not kept alive here, so they must outlive the
        // write.
        services::DeviceStore store(*prefs);
        // An exception from the write or from this check ends up in the task, and so with
        // startSetupTask, not with the toggle that was clicked.
        platform::throwIfNotStored(co_await w(store));
    };
    startSetupTask(run(&_context.prefs(), std::move(write)), QString::fromLatin1(what));
}

// The pattern of the toggles below: copy the options, change one field, hand the copy to _set,
// then start the save. The save is not awaited, so the method returns while the store may still be
// busy.
void ThisScreenTab::toggleSimpleMode(bool on) {
    DeviceOptions next = _options;
    next.simpleMode = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setSimpleMode(on); }, "Simple mode");
}

void ThisScreenTab::toggleRoomCardsOnMain(bool on) {
    DeviceOptions next = _options;
    next.roomCardsOnMain = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setRoomCardsOnMain(on); }, "Room cards on main");
}

void ThisScreenTab::toggleRoomCardLastSignal(bool on) {
    DeviceOptions next = _options;
    next.roomCardShowLastSignal = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setRoomCardShowLastSignal(on); }, "Room card last signal");
}

void ThisScreenTab::toggleQuickRepliesShown(bool on) {
    DeviceOptions next = _options;
    next.quickRepliesShown = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setQuickRepliesShown(on); }, "Quick replies shown");
}

void ThisScreenTab::toggleRoomCardTimerFill(bool fill) {
    DeviceOptions next = _options;
    next.roomCardTimerFill = fill;
    _set(next);
    // Written even when unchanged: tapping the chosen sample stores it again.
    _write([fill](services::DeviceStore& s) { return s.setRoomCardTimerFill(fill); }, "Room card timer fill");
}

void ThisScreenTab::toggleEmergencyHidden(bool hidden) {
    DeviceOptions next = _options;
    next.emergencyHidden = hidden;
    _set(next);
    _write([hidden](services::DeviceStore& s) { return s.setEmergencyButtonHidden(hidden); }, "Emergency hidden");
}

// Hiding starts two separate tasks, the saved flag and the channel selection. Neither waits for
// the other, so they may finish in either order and one can fail alone.
void ThisScreenTab::toggleChannelSwitcherHidden(bool hidden) {
    DeviceOptions next = _options;
    next.channelSwitcherHidden = hidden;
    _set(next);
    _write([hidden](services::DeviceStore& s) { return s.setChannelSwitcherHidden(hidden); }, "Channel list hidden");
    // Turning it off changes no selection: channels are chosen again on the main screen.
    if (hidden) startSetupTask(listenToPinnedChannelsOnly(&_context), QStringLiteral("Listen to Main only"));
}

void ThisScreenTab::pickStripTextSize(models::StripTextSize size) {
    // Tapping the chosen size again stops here, so it causes neither a _set nor a write.
    if (size == _options.stripTextSize) return;
    DeviceOptions next = _options;
    next.stripTextSize = size;
    _set(next);
    _write([size](services::DeviceStore& s) { return s.setRecentStripTextSize(size); }, "Strip text size");
}

void ThisScreenTab::toggleScreenAwake(bool awake) {
    DeviceOptions next = _options;
    next.screenAwake = awake;
    _set(next);
    _write([awake](services::DeviceStore& s) { return s.setScreenAwake(awake); }, "Screen awake");
}

void ThisScreenTab::toggleNotificationShowMessage(bool show) {
    DeviceOptions next = _options;
    next.notificationShowMessage = show;
    _set(next);
    _write([show](services::DeviceStore& s) { return s.setNotificationShowMessage(show); }, "Notification message");
}

void ThisScreenTab::toggleBringToFront(bool bring) {
    DeviceOptions next = _options;
    next.bringToFront = bring;
    _set(next);
    _write([bring](services::DeviceStore& s) { return s.setBringToFrontOnSignal(bring); }, "Bring to front");
}

void ThisScreenTab::toggleMiniAfterSend(bool mini) {
    DeviceOptions next = _options;
    next.miniAfterSend = mini;
    _set(next);
    _write([mini](services::DeviceStore& s) { return s.setMiniAfterSend(mini); }, "Mini after send");
}

void ThisScreenTab::toggleAlertSoundMuted(bool muted) {
    DeviceOptions next = _options;
    next.alertSoundMuted = muted;
    _set(next);
    _write([muted](services::DeviceStore& s) { return s.setAlertSoundMuted(muted); }, "Alert muted");
}

void ThisScreenTab::toggleAlertRepeat(bool repeat) {
    DeviceOptions next = _options;
    next.alertRepeat = repeat;
    _set(next);
    _write([repeat](services::DeviceStore& s) { return s.setAlertRepeat(repeat); }, "Alert repeat");
}

void ThisScreenTab::toggleButtonSoundsOnly(bool only) {
    DeviceOptions next = _options;
    next.buttonSoundsOnly = only;
    _set(next);
    _write([only](services::DeviceStore& s) { return s.setButtonSoundsOnly(only); }, "Button sounds only");
}

// Runs for each value change of the slider, so one drag can start several writes. The copy handed
// to _set carries the value as given, whatever limits the store applies.
void ThisScreenTab::setAlertVolume(double volume) {
    DeviceOptions next = _options;
    next.alertVolume = volume;
    _set(next);
    // The store keeps it within 0.25 to 1.0.
    _write([volume](services::DeviceStore& s) { return s.setAlertVolume(volume); }, "Alert volume");
}

// Plays one tone of the current sound pack at the current volume. Mute, a player that cannot be
// made and a play that fails all end it quietly, so no exception from the player reaches the task.
QCoro::Task<void> ThisScreenTab::previewAlertVolume() {
    if (_options.alertSoundMuted) co_return;
    // Made on the first preview that is not muted and kept for later ones. An injected factory
    // takes precedence; without one the Qt player gets the application's directory.
    if (!_previewPlayer) {
        try {
            _previewPlayer = _deps.makeAudioPlayer
                                 ? std::shared_ptr<platform::AlertPlayer>(_deps.makeAudioPlayer())
                                 : std::make_shared<platform::QtAlertPlayer>(QCoreApplication::applicationDirPath());
        } catch (...) {
            // _previewPlayer is still null here, so the next preview tries to make it again.
            co_return;
        }
        if (!_previewPlayer) co_return;
    }
    // Held for the play: the tab may close while it starts.
    const std::shared_ptr<platform::AlertPlayer> player = _previewPlayer;
    // Pack and volume are copied to locals before the await, and nothing after it touches a
    // member.
    const QString asset = models::alertAssetFor(_options.soundPack, 1);
    const double volume = _options.alertVolume;
    try {
        // Stops a preview that may still be sounding, since the player is shared between calls;
        // the volume is set before the new tone starts.
        player->stop();
        player->setVolume(volume);
        co_await player->play(asset);
    } catch (...) {
        // A preview that cannot play is skipped.
    }
}

// The options and the context are given the new pack before the first await, so the choice does
// not wait for the store. An error from the save goes into the task that the row's click started.
// Tapping the current pack does nothing.
QCoro::Task<void> ThisScreenTab::pickSoundPack(models::SoundPack pack) {
    if (pack == _options.soundPack) co_return;
    DeviceOptions next = _options;
    next.soundPack = pack;
    _set(next);
    _context.setSoundPack(pack);
    services::SoundStore store(_context.prefs());
    platform::throwIfNotStored(co_await store.setPack(pack));
}

void ThisScreenTab::pickThemePack(models::ThemePack pack) {
    if (ui::themeFor(pack).pack() != pack) return;  // no theme for it yet
    ui::AppThemeScope* scope = ui::AppThemeScope::maybeOf(this);
    // No scope, or a scope without a setter, means the pack cannot be changed from here, and the
    // sound pack is then not read either.
    if (!scope || !scope->setPack()) return;
    // A copy: the setter rebuilds the scope.
    const ui::PackSetter setPack = scope->setPack();
    setPack(pack);
    startSetupTask(loadSoundPack(), QStringLiteral("Sound pack"));
}

// Builds the card top to bottom and keeps the controls that show an option in members, so they can
// be reached after the build. Call it once: the pack rows are appended to _packRows, and a second
// run would add to the first run's rows.
QWidget* ThisScreenTab::_buildSoundSection() {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new DeviceGlyphView(DeviceGlyph::musicNote, 22, inner));
    head->addWidget(
        widgets::themedLabel(QStringLiteral("Alert sounds"), 20, widgets::TextRole::ink, inner, QFont::Bold), 1);
    column->addLayout(head);
    column->addSpacing(4);
    column->addWidget(widgets::themedLabel(QStringLiteral("This device only. Each device can use its own sounds."), 12,
                                           widgets::TextRole::ink, inner));
    column->addSpacing(4);
    column->addWidget(
        widgets::themedLabel(QStringLiteral("Which channel plays which tone is set for the whole account; a pack "
                                            "only changes what those five tones sound like. The emergency alarm "
                                            "never changes."),
                             12, widgets::TextRole::faint, inner));
    column->addSpacing(12);
    _alertSoundMuted = new widgets::RoomCardCheck(
        [this](bool on) { toggleAlertSoundMuted(on); },
        QStringLiteral("Signals still arrive and still appear on this screen, they just come in without a chime. The "
                       "emergency alarm is not affected; no setting on any device can silence that."),
        QStringLiteral("Turn off the alert sound on this device"), false, QStringLiteral("alert-muted-check"));
    column->addWidget(_alertSoundMuted);
    column->addSpacing(12);

    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(8);
    volumeRow->addWidget(new DeviceGlyphView(DeviceGlyph::speaker, 20, inner));
    volumeRow->addWidget(
        widgets::themedLabel(QStringLiteral("Alert volume"), 14, widgets::TextRole::ink, inner, QFont::DemiBold), 1);
    _volumeValue = widgets::themedLabel(QString(), 13, widgets::TextRole::ink, inner);
    _volumeValue->setObjectName(QStringLiteral("alert-volume-value"));
    _volumeValue->setWordWrap(false);
    volumeRow->addWidget(_volumeValue);
    column->addLayout(volumeRow);
    _volume = new QSlider(Qt::Horizontal, inner);
    _volume->setObjectName(QStringLiteral("alert-volume"));
    // The slider counts whole steps, not volume; volumeAtStep turns a step into a volume. Both
    // ends count, so there are kVolumeSteps + 1 positions.
    _volume->setRange(0, kVolumeSteps);
    _volume->setSingleStep(1);
    // A page step equal to the single step makes a Page key move the slider as far as an arrow key
    // does.
    _volume->setPageStep(1);
    _volume->setStyleSheet(QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }")
                               .arg(ui::AppThemeLookup::of(this).status().accent.name()));
    // One timer serves the changes made without dragging. Starting a running timer restarts it, so
    // changes at 0, 200 and 400 ms give one preview at 750 ms.
    _previewSettle = new QTimer(this);
    _previewSettle->setSingleShot(true);
    _previewSettle->setInterval(kPreviewSettle);
    connect(_previewSettle, &QTimer::timeout, this,
            [this] { startSetupTask(previewAlertVolume(), QStringLiteral("Volume preview")); });
    // valueChanged also fires when code sets a new value, not just for the user. Code that merely
    // shows a stored volume has to block the signal, or it causes a save and a preview.
    connect(_volume, &QSlider::valueChanged, this, [this](int step) {
        setAlertVolume(volumeAtStep(step));
        // A drag previews when let go; any other change once the changes stop.
        if (!_volume->isSliderDown()) _previewSettle->start();
    });
    connect(_volume, &QSlider::sliderReleased, this, [this] {
        // A key press just before the drag may have left the timer running; without the stop its
        // preview would follow on this one.
        _previewSettle->stop();
        startSetupTask(previewAlertVolume(), QStringLiteral("Volume preview"));
    });
    column->addWidget(_volume);
    column->addWidget(widgets::themedLabel(
        QStringLiteral("Raise this if signals are hard to hear over noise in the office. Letting go of the slider "
                       "plays a sample, so you can judge it from where the tablet actually sits. The emergency alarm "
                       "always plays at full volume and this does not change it."),
        12, widgets::TextRole::muted, inner));
    column->addSpacing(4);
    _alertRepeat = new widgets::RoomCardCheck(
        [this](bool on) { toggleAlertRepeat(on); },
        QStringLiteral("The tone sounds again every few seconds until someone acknowledges or dismisses the signal, up "
                       "to four times. The emergency alarm already repeats on its own and is not affected."),
        QStringLiteral("Repeat the alert until it is answered"), false, QStringLiteral("alert-repeat-check"));
    column->addWidget(_alertRepeat);
    _buttonSoundsOnly = new widgets::RoomCardCheck(
        [this](bool on) { toggleButtonSoundsOnly(on); },
        QStringLiteral("Ignore the tone set for each channel and play the tone assigned to the Who button instead, so "
                       "you can tell who is calling without looking. Signals with no tone assigned still ring, on the "
                       "standard tone. The emergency alarm is not affected."),
        QStringLiteral("Use the Who button sounds only"), false, QStringLiteral("button-sounds-only-check"));
    column->addWidget(_buttonSoundsOnly);
    column->addSpacing(4);
    for (const models::SoundPack pack : {models::SoundPack::classic, models::SoundPack::spa}) {
        // Puts the gap between rows only: classic finds the list empty and gets none, spa finds
        // one row and gets 8.
        if (!_packRows.isEmpty()) column->addSpacing(8);
        auto* row = new SoundPackRow(pack, inner);
        connect(row, &QAbstractButton::clicked, this,
                [this, pack] { startSetupTask(pickSoundPack(pack), QStringLiteral("Sound pack")); });
        _packRows << row;
        column->addWidget(row);
    }
    auto* card = new widgets::StatusCard(inner, this);
    card->setObjectName(QStringLiteral("device-section-Alert sounds"));
    return card;
}

QWidget* ThisScreenTab::_buildThemeSection() {
    const DeviceSection section =
        deviceSection(DeviceGlyph::palette, QStringLiteral("Theme"),
                      QStringLiteral("This device only. Each device can use its own theme."), this);
    // Has no parent yet; adding it to the section's body below gives it one.
    auto* tiles = new QWidget;
    auto* flow = new ui::FlowLayout(tiles, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const models::ThemePack pack : {models::ThemePack::classicDim, models::ThemePack::classicDaylight,
                                         models::ThemePack::spaDim, models::ThemePack::spaDaylight}) {
        auto* tile = new ThemeTile(pack, tiles);
        connect(tile, &QAbstractButton::clicked, this, [this, pack] { pickThemePack(pack); });
        _themeTiles << tile;
        flow->addWidget(tile);
    }
    section.body->addWidget(tiles);
    return section.card;
}

}  // namespace corvane::screens::setup
