// The main screen's frame and header in their named states, and its dialogs.

#include "platform/audio/alert_player.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/header/channels/listen_channels_dialog.h"
#include "screens/main/header/channels/send_channel_picker.h"
#include "screens/main/header/config_chooser.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/session/startup_services.h"
#include "services/alerts/audio_primer.h"
#include "services/delivery/signal_store.h"
#include "services/heartbeat/heartbeat_service.h"
#include "services/incoming/arrivals_desk.h"
#include "services/lan/lan_transport.h"
#include "services/page/page_service.h"
#include "services/window/window_service.h"
#include "shot_clock.h"
#include "shot_list.h"
#include "support/fake_window_ops.h"
#include "ui/themed_button.h"

#include <QDialog>

namespace corvane::shots {
namespace {

// Shows the complete main screen over services without a backend, and its dialogs on their own.
// mainScreen() sets up the page service, session, signal store and heartbeat, ties them together
// in a session desk, moves them into the screen and returns once the board has finished loading.
// The shots then bring about a state from inside, by publishing a connection state, raising a
// health level, marking channels deleted or delivering a signal to the coordinator. The channel
// ids are shared by the session, the signals and the dialogs, so they have to agree.
const QString kMaster = QStringLiteral("c-master");
const QString kEmergency = QStringLiteral("c-emergency");
const QString kAccount = QStringLiteral("c-account");
const QString kFront = QStringLiteral("c-front");
const QString kRooms = QStringLiteral("c-rooms");

// Plays nothing, or fails as a computer without audio output would.
class ShotPlayer final : public platform::AlertPlayer {
public:
    explicit ShotPlayer(bool fails) : _fails(fails) {}
    QCoro::Task<void> play(QString) override {
        // As play() is a coroutine, the error is kept in the task and reaches whoever awaits it,
        // instead of being thrown at the call itself.
        if (_fails) throw platform::AudioError(QStringLiteral("no audio output device"));
        co_return;
    }
    // Goes through play(), so the alarm tone succeeds or fails exactly as the other sounds do.
    QCoro::Task<void> playAlarmTone() override { return play({}); }
    bool keepReady(QString) override { return !_fails; }
    void stop() override {}
    void setLooping(bool) override {}
    void setVolume(double) override {}

private:
    bool _fails;
};

// A main screen over services that reach no backend (no token is held, so
// every request is skipped), listening on two named channels.
screens::MainScreen* mainScreen(ShotStage& stage, bool soundFails = false, services::WindowService* window = nullptr) {
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    services::PageServiceEnvironment env;
    env.apiBase = QUrl(QStringLiteral("http://127.0.0.1:9"));
    // Ties the page service to the shot clock, so times taken from it do not depend on the real
    // time of day.
    env.netTime = shotNetTime();
    auto page = std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                               std::make_unique<services::Session>(), *prefs, env);
    // The reference stays good after page is moved below: moving a unique_ptr hands over ownership
    // and leaves the object where it is.
    auto& session = page->session();
    session.applyAccountChannelIds(kAccount, kEmergency, kMaster);
    session.channelNames = {{kMaster, QStringLiteral("Everyone")},
                            {kEmergency, QStringLiteral("Emergency")},
                            {kFront, QStringLiteral("Front desk")},
                            {kRooms, QStringLiteral("Treatment rooms")}};
    // Both selected channels are named in the table above, and the active channel set next is one
    // of them.
    session.setSelectedChannels({kFront, kRooms});
    session.activeChannelId = kFront;
    auto* coordinator = &page->coordinator();
    // The lambda returns the same emergency id that was given to the session, so a signal on that
    // channel counts as an emergency in both places.
    auto store = std::make_unique<services::SignalStore>(coordinator, [] { return kEmergency; });
    auto heartbeat = std::make_unique<services::HeartbeatService>(
        std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()),
        QStringLiteral("http://127.0.0.1:9"));
    screens::MainScreenDeps deps;
    deps.prefs = prefs;
    deps.messenger = stage.messenger();
    // Answers no at once, so checking for the cloud never touches the network.
    deps.cloudProbe = []() -> QCoro::Task<bool> { co_return false; };
    // Copies the flag because the factory is kept in deps and can be called after this function
    // has ended.
    deps.makeAudioPlayer = [soundFails] { return std::make_unique<ShotPlayer>(soundFails); };
    deps.window = window;
    // Must come before the screen is made: it needs page, store and deps while they are still held
    // here, and the next statement moves all three away.
    auto desk = screens::makeSessionDesk(*page, store.get(), deps);
    auto* screen = new screens::MainScreen(std::move(page), std::move(store), nullptr, false, std::move(heartbeat),
                                           std::move(desk), std::move(deps));
    stage.fill(screen);
    // The board's first load ends (in its error card: nothing is reached) before the shot.
    stage.waitUntil([screen] { return screen->board() && screen->board()->areaPage() != QStringLiteral("loading"); },
                    5000);
    return screen;
}

// A page from another computer reaches the screen's coordinator; waits until the screen shows it.
void incomingPage(ShotStage& stage, screens::MainScreen* screen, const QString& channelId, const QString& message) {
    models::SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    // Built from the channel, so pages on different channels get different ids: kFront gives
    // "shot-c-front".
    f.signalId = QStringLiteral("shot-") + channelId;
    f.channels = {channelId};
    f.message = message;
    f.originDeviceId = QStringLiteral("another-computer");
    screen->pageService().coordinator().deliverSignal(models::NotifySignalBroadcasted(f, f.signalId));
    // Waits for the desk to hold the page, which shows that the signal has passed from the
    // coordinator to the screen.
    stage.waitUntil([screen] { return screen->incoming()->desk().incoming().has_value(); });
}

// The main screen in the mini window: the window service over a stand-in window
// settles in mini mode, and the screen is cut to the mini window's size.
void miniWindow(ShotStage& stage) {
    auto* ops = new testing::FakeWindowOps(&stage);
    // Separate from the preferences that mainScreen() makes, so the window's stored mode does not
    // mix with the screen's settings.
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    auto* window = new services::WindowService(*ops, *prefs, {}, &stage);
    // The screen is made while the window is still in its first mode, so it goes through the
    // change to mini as a running screen would.
    screens::MainScreen* screen = mainScreen(stage, false, window);
    platform::startUnawaited(window->setWindowMode(services::WindowMode::mini), QStringLiteral("shots: mini window"));
    stage.waitUntil([window] { return window->windowState().isSettledIn(services::WindowMode::mini); });
    // Done only after the mode has settled. The size is set by hand, because the stage keeps its
    // own size and would otherwise leave the screen filling it.
    screen->setFixedSize(360, 340);
    stage.settle();
}

void inPlace(ShotStage& stage, QDialog* dialog) {
    // Turns the dialog from a separate window into an ordinary child of the stage, so that it
    // appears in the picture. This has to precede centring, since changing the flags hides a
    // widget.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    stage.centre(dialog);
}

models::ChannelItem channel(const QString& id, const QString& name, qint64 type) {
    models::ChannelItemData d;
    d.channelId = id;
    d.name = name;
    d.type = type;
    d.active = true;
    return models::ChannelItem(d);
}

const std::vector<ShotState> kShots{
    {"main-connected", [](ShotStage& s) { mainScreen(s); }},
    {"main-mini", miniWindow},
    {"main-reconnecting",
     [](ShotStage& s) {
         // Published after the board's first load has ended, so the shot differs from
         // main-connected only in the connection state.
         mainScreen(s)->pageService().events().publishConnectionState(services::PageConnectionState::reconnecting);
     }},
    {"main-unstable",
     [](ShotStage& s) {
         auto* screen = mainScreen(s);
         // Emits the health object's own signal directly, since Qt signals can be called from
         // outside, so no bad connection has to be measured first.
         emit screen->pageService().health().levelChanged(4);
     }},
    {"main-no-channels",
     [](ShotStage& s) {
         auto* screen = mainScreen(s);
         auto& page = screen->pageService();
         // Marks both chosen channels as deleted before the single publish below, so the screen
         // goes straight to having none and does not stop at one.
         for (const QString& id : page.session().selectedChannels()) page.channels().noteDeleted(id);
         page.events().publishChannelUpdates();
     }},
    {"main-no-sound",
     [](ShotStage& s) {
         auto* screen = mainScreen(s, true);
         // The failing player takes effect only once the primer has tried it, so the shot waits
         // for the primer to report itself locked.
         s.waitUntil([screen] { return screen->primer().state() == services::AudioPrimerState::locked; });
     }},
    {"main-incoming",
     [](ShotStage& s) { incomingPage(s, mainScreen(s), kFront, QStringLiteral("Doctor to room 3, please")); }},
    {"main-emergency",
     [](ShotStage& s) { incomingPage(s, mainScreen(s), kEmergency, QStringLiteral("Fire in room 2")); }},
    {"dialog-settings",
     [](ShotStage& s) {
         QList<screens::ConfigChooserItem> items;
         for (const char* label : {"Setup", "Account", "Network Health", "About"})
             items.append({QString::fromLatin1(label), ui::goStyle, {}});
         inPlace(s, screens::configChooserDialog(&s, items));
     }},
    {"dialog-listen-channels",
     [](ShotStage& s) {
         const QList<models::ChannelItem> items = {
             channel(kMaster, QStringLiteral("Everyone"), 3), channel(kAccount, QStringLiteral("Account"), 2),
             channel(kFront, QStringLiteral("Front desk"), 1), channel(kRooms, QStringLiteral("Treatment rooms"), 1),
             channel(QStringLiteral("c-lab"), QStringLiteral("Lab"), 1)};
         // Only one of the five channels is ticked, so chosen and unchosen rows appear together.
         inPlace(s, new screens::ListenChannelsDialog(items, {kFront}, &s));
     }},
    {"dialog-listen-channels-empty", [](ShotStage& s) { inPlace(s, new screens::ListenChannelsDialog({}, {}, &s)); }},
    {"dialog-send-channel",
     [](ShotStage& s) {
         inPlace(
             s, new screens::SendChannelPicker(
                    {{kFront, QStringLiteral("Front desk")}, {kRooms, QStringLiteral("Treatment rooms")}}, kFront, &s));
     }},
    {"dialog-send-channel-none-chosen",
     [](ShotStage& s) {
         // Passing no current channel leaves the only entry unmarked, in contrast to the shot
         // above, where kFront is already chosen.
         inPlace(s, new screens::SendChannelPicker({{kFront, QStringLiteral("Front desk")}}, std::nullopt, &s));
     }},
};

}  // namespace

const std::vector<ShotState>& mainShots() { return kShots; }

}  // namespace corvane::shots
