#include "screens/setup/this_screen/device_settings.h"

#include "platform/preferences/pref_required.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_task.h"
#include "services/device/pack_stores.h"
#include "services/page/page_service.h"

#include <QPointer>

namespace corvane::screens::setup {

namespace {

QCoro::Task<void> listenToPinnedChannelsOnly(QPointer<SetupContext> context) {
    if (!context) co_return;
    // An empty choice leaves the pinned channels: Main and the emergency channel.
    // Named locals: GCC 12 leaks a co_await temporary when the statement throws.
    const QStringList none;
    const bool done = co_await context->pageService().selectChannels(none);
    Q_UNUSED(done);
}

}  // namespace

DeviceSettings::DeviceSettings(SetupContext& context, QObject* parent) : QObject(parent), _context(context) {}

void DeviceSettings::_set(const DeviceOptions& options) {
    if (options == _options) return;
    _options = options;
    emit optionsChanged();
}

template <typename Write>
void DeviceSettings::_write(Write write, const char* what) {
    // No captures: a coroutine lambda's captures die at its first suspension.
    auto run = [](platform::PreferenceStore* prefs, Write w) -> QCoro::Task<void> {
        services::DeviceStore store(*prefs);
        // Named local: GCC 12 leaks a co_await temporary when the statement throws.
        const platform::PrefStatus stored = co_await w(store);
        platform::throwIfNotStored(stored);
    };
    startSetupTask(run(&_context.prefs(), std::move(write)), QString::fromLatin1(what));
}

void DeviceSettings::toggleSimpleMode(bool on) {
    DeviceOptions next = _options;
    next.simpleMode = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setSimpleMode(on); }, "Simple mode");
}

void DeviceSettings::toggleRoomCardsOnMain(bool on) {
    DeviceOptions next = _options;
    next.roomCardsOnMain = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setRoomCardsOnMain(on); }, "Room cards on main");
}

void DeviceSettings::toggleRoomCardLastSignal(bool on) {
    DeviceOptions next = _options;
    next.roomCardShowLastSignal = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setRoomCardShowLastSignal(on); }, "Room card last signal");
}

void DeviceSettings::toggleQuickRepliesShown(bool on) {
    DeviceOptions next = _options;
    next.quickRepliesShown = on;
    _set(next);
    _write([on](services::DeviceStore& s) { return s.setQuickRepliesShown(on); }, "Quick replies shown");
}

void DeviceSettings::toggleRoomCardTimerFill(bool fill) {
    DeviceOptions next = _options;
    next.roomCardTimerFill = fill;
    _set(next);
    // Written even when unchanged: tapping the chosen sample stores it again.
    _write([fill](services::DeviceStore& s) { return s.setRoomCardTimerFill(fill); }, "Room card timer fill");
}

void DeviceSettings::toggleEmergencyHidden(bool hidden) {
    DeviceOptions next = _options;
    next.emergencyHidden = hidden;
    _set(next);
    _write([hidden](services::DeviceStore& s) { return s.setEmergencyButtonHidden(hidden); }, "Emergency hidden");
}

void DeviceSettings::toggleChannelSwitcherHidden(bool hidden) {
    DeviceOptions next = _options;
    next.channelSwitcherHidden = hidden;
    _set(next);
    _write([hidden](services::DeviceStore& s) { return s.setChannelSwitcherHidden(hidden); }, "Channel list hidden");
    // Turning it off changes no selection: channels are chosen again on the main screen.
    if (hidden) startSetupTask(listenToPinnedChannelsOnly(&_context), QStringLiteral("Listen to Main only"));
}

void DeviceSettings::pickStripTextSize(models::StripTextSize size) {
    if (size == _options.stripTextSize) return;
    DeviceOptions next = _options;
    next.stripTextSize = size;
    _set(next);
    _write([size](services::DeviceStore& s) { return s.setRecentStripTextSize(size); }, "Strip text size");
}

void DeviceSettings::toggleScreenAwake(bool awake) {
    DeviceOptions next = _options;
    next.screenAwake = awake;
    _set(next);
    _write([awake](services::DeviceStore& s) { return s.setScreenAwake(awake); }, "Screen awake");
}

void DeviceSettings::toggleNotificationShowMessage(bool show) {
    DeviceOptions next = _options;
    next.notificationShowMessage = show;
    _set(next);
    _write([show](services::DeviceStore& s) { return s.setNotificationShowMessage(show); }, "Notification message");
}

void DeviceSettings::toggleBringToFront(bool bring) {
    DeviceOptions next = _options;
    next.bringToFront = bring;
    _set(next);
    _write([bring](services::DeviceStore& s) { return s.setBringToFrontOnSignal(bring); }, "Bring to front");
}

void DeviceSettings::toggleMiniAfterSend(bool mini) {
    DeviceOptions next = _options;
    next.miniAfterSend = mini;
    _set(next);
    _write([mini](services::DeviceStore& s) { return s.setMiniAfterSend(mini); }, "Mini after send");
}

void DeviceSettings::toggleAlertSoundMuted(bool muted) {
    DeviceOptions next = _options;
    next.alertSoundMuted = muted;
    _set(next);
    _write([muted](services::DeviceStore& s) { return s.setAlertSoundMuted(muted); }, "Alert muted");
}

void DeviceSettings::toggleAlertRepeat(bool repeat) {
    DeviceOptions next = _options;
    next.alertRepeat = repeat;
    _set(next);
    _write([repeat](services::DeviceStore& s) { return s.setAlertRepeat(repeat); }, "Alert repeat");
}

void DeviceSettings::toggleButtonSoundsOnly(bool only) {
    DeviceOptions next = _options;
    next.buttonSoundsOnly = only;
    _set(next);
    _write([only](services::DeviceStore& s) { return s.setButtonSoundsOnly(only); }, "Button sounds only");
}

void DeviceSettings::setAlertVolume(double volume) {
    DeviceOptions next = _options;
    next.alertVolume = volume;
    _set(next);
    // The store keeps it within 0.25 to 1.0.
    _write([volume](services::DeviceStore& s) { return s.setAlertVolume(volume); }, "Alert volume");
}

QCoro::Task<void> DeviceSettings::pickSoundPack(models::SoundPack pack) {
    if (pack == _options.soundPack) co_return;
    DeviceOptions next = _options;
    next.soundPack = pack;
    _set(next);
    _context.setSoundPack(pack);
    services::SoundStore store(_context.prefs());
    // Named local: GCC 12 leaks a co_await temporary when the statement throws.
    const platform::PrefStatus stored = co_await store.setPack(pack);
    platform::throwIfNotStored(stored);
}

template <typename T, typename Read>
QCoro::Task<void> DeviceSettings::_loadInto(T DeviceOptions::*field, Read read) {
    QPointer<DeviceSettings> self(this);
    // The frame's own facade: the preference store outlives the screen, the context may not.
    services::DeviceStore store(_context.prefs());
    const T value = co_await read(store);
    if (!self) co_return;
    DeviceOptions next = _options;
    next.*field = value;
    _set(next);
}

QCoro::Task<void> DeviceSettings::loadEmergencyHidden() {
    return _loadInto(&DeviceOptions::emergencyHidden,
                     [](services::DeviceStore& store) { return store.emergencyButtonHidden(); });
}

QCoro::Task<void> DeviceSettings::loadChannelSwitcherHidden() {
    return _loadInto(&DeviceOptions::channelSwitcherHidden,
                     [](services::DeviceStore& store) { return store.channelSwitcherHidden(); });
}

QCoro::Task<void> DeviceSettings::loadStripTextSize() {
    return _loadInto(&DeviceOptions::stripTextSize,
                     [](services::DeviceStore& store) { return store.recentStripTextSize(); });
}

QCoro::Task<void> DeviceSettings::loadScreenAwake() {
    return _loadInto(&DeviceOptions::screenAwake, [](services::DeviceStore& store) { return store.screenAwake(); });
}

QCoro::Task<void> DeviceSettings::loadNotificationShowMessage() {
    return _loadInto(&DeviceOptions::notificationShowMessage,
                     [](services::DeviceStore& store) { return store.notificationShowMessage(); });
}

QCoro::Task<void> DeviceSettings::loadAlertSoundMuted() {
    return _loadInto(&DeviceOptions::alertSoundMuted,
                     [](services::DeviceStore& store) { return store.alertSoundMuted(); });
}

QCoro::Task<void> DeviceSettings::loadAlertRepeat() {
    return _loadInto(&DeviceOptions::alertRepeat, [](services::DeviceStore& store) { return store.alertRepeat(); });
}

QCoro::Task<void> DeviceSettings::loadBringToFront() {
    return _loadInto(&DeviceOptions::bringToFront,
                     [](services::DeviceStore& store) { return store.bringToFrontOnSignal(); });
}

QCoro::Task<void> DeviceSettings::loadMiniAfterSend() {
    return _loadInto(&DeviceOptions::miniAfterSend, [](services::DeviceStore& store) { return store.miniAfterSend(); });
}

QCoro::Task<void> DeviceSettings::loadButtonSoundsOnly() {
    return _loadInto(&DeviceOptions::buttonSoundsOnly,
                     [](services::DeviceStore& store) { return store.buttonSoundsOnly(); });
}

QCoro::Task<void> DeviceSettings::loadAlertVolume() {
    return _loadInto(&DeviceOptions::alertVolume, [](services::DeviceStore& store) { return store.alertVolume(); });
}

QCoro::Task<void> DeviceSettings::loadSoundPack() {
    QPointer<DeviceSettings> self(this);
    services::SoundStore store(_context.prefs());
    const models::SoundPack pack = co_await store.pack();
    if (!self) co_return;
    DeviceOptions next = _options;
    next.soundPack = pack;
    _set(next);
    _context.setSoundPack(pack);
}

QCoro::Task<void> DeviceSettings::loadRoomCardPrefs() {
    QPointer<DeviceSettings> self(this);
    services::DeviceStore store(_context.prefs());
    const bool lastSignal = co_await store.roomCardShowLastSignal();
    if (!self) co_return;
    const bool onMain = co_await store.roomCardsOnMain();
    if (!self) co_return;
    const bool repliesShown = co_await store.quickRepliesShown();
    if (!self) co_return;
    const bool timerFill = co_await store.roomCardTimerFill();
    if (!self) co_return;
    const std::optional<bool> simple = co_await store.simpleMode();
    if (!self) co_return;
    emit roomCardPrefsLoaded();
    DeviceOptions next = _options;
    next.roomCardShowLastSignal = lastSignal;
    next.roomCardsOnMain = onMain;
    next.quickRepliesShown = repliesShown;
    next.roomCardTimerFill = timerFill;
    next.simpleMode = simple.value_or(false);  // not yet settled counts as off
    _set(next);
}

}  // namespace corvane::screens::setup
