/*
 * Passes option changes to the options service and adds what some of them need besides the write.
 * Hiding the channel list also narrows what the device listens to, and a sound pack also goes to
 * the setup context. The service holds the values and this object keeps no copy, so `options()`
 * reads straight through. Most writes run as setup tasks that nobody waits for, while `load` and
 * `pickSoundPack` return a task to their caller.
 */
#include "screens/setup/this_screen/device_settings.h"

#include "platform/preferences/pref_required.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_task.h"
#include "services/device/device_options_service.h"
#include "services/page/channel_selection.h"
#include "services/page/page_service.h"

#include <QPointer>

namespace corvane::screens::setup {

namespace {

using models::DeviceOptions;

QCoro::Task<void> listenToPinnedChannelsOnly(QPointer<SetupContext> context) {
    if (!context) co_return;
    // An empty choice leaves the pinned channels: Main and the emergency channel.
    const QStringList none;
    services::SignalRPageService& page = context->pageService();
    // The selection counts as a user action from before it starts until it finishes. The pass has
    // to be taken while `counted` is still held here, because the next step moves it into
    // `finish`.
    services::UserAction counted = page.userActions().start(services::kPinnedChannelsOnly);
    QCoro::Task<bool> selecting = page.selectChannels(counted.pass(), none);
    const bool done = co_await services::UserActions::finish(std::move(counted), std::move(selecting));
    Q_UNUSED(done);
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> requireStored(QCoro::Task<platform::PrefStatus> write) {
    const platform::PrefStatus stored = co_await std::move(write);
    platform::throwIfNotStored(stored);
}

}  // namespace

DeviceSettings::DeviceSettings(SetupContext& context, services::DeviceOptionsService& options, QObject* parent)
    : QObject(parent), _context(context), _options(options) {
    // Signal to signal: a change made anywhere through the service reaches listeners of this
    // object too.
    connect(&options, &services::DeviceOptionsService::changed, this, &DeviceSettings::optionsChanged);
}

// Tells a `load` still waiting for the service that this object is gone.
DeviceSettings::~DeviceSettings() { _life.end(); }

const DeviceOptions& DeviceSettings::options() const { return _options.options(); }

template <typename T>
void DeviceSettings::_set(T DeviceOptions::*field, T value, const char* what) {
    // A status that says "not stored" becomes an exception inside the task, so a failed write ends
    // the task as an error under the name `what`.
    startSetupTask(requireStored(_options.set(field, value)), QString::fromLatin1(what));
}

void DeviceSettings::setFlag(bool DeviceOptions::*field, bool on, const char* what) { _set(field, on, what); }

void DeviceSettings::toggleChannelSwitcherHidden(bool hidden) {
    _set(&DeviceOptions::channelSwitcherHidden, hidden, "Channel list hidden");
    // Turning it off changes no selection: channels are chosen again on the main screen.
    if (hidden) startSetupTask(listenToPinnedChannelsOnly(&_context), QStringLiteral("Listen to Main only"));
}

void DeviceSettings::pickStripTextSize(models::StripTextSize size) {
    if (size == options().stripTextSize) return;
    _set(&DeviceOptions::stripTextSize, size, "Strip text size");
}

void DeviceSettings::setAlertVolume(double volume) {
    // The store keeps it within 0.25 to 1.0.
    _set(&DeviceOptions::alertVolume, volume, "Alert volume");
}

QCoro::Task<void> DeviceSettings::pickSoundPack(models::SoundPack pack) {
    if (pack == options().soundPack) co_return;
    // The write is created first but awaited last, so the context has the new pack without waiting
    // for the store. If the write fails, the exception reaches the caller and the context keeps
    // the new pack.
    QCoro::Task<platform::PrefStatus> write = _options.set(&DeviceOptions::soundPack, pack);
    _context.setSoundPack(pack);
    co_await requireStored(std::move(write));
}

QCoro::Task<void> DeviceSettings::load() {
    // Taken before the wait, because afterwards `this` may be gone. The check must stay ahead of
    // every use of a member.
    const platform::LifeWatch life = _life.watch();
    co_await _options.load();
    if (!life.alive()) co_return;
    _context.setSoundPack(options().soundPack);
    emit roomCardPrefsLoaded();
}

}  // namespace corvane::screens::setup
