/*
 * Builds the header items, keeps each in step with the main screen's state, and runs the flows
 * their taps start. Signals lead to the refresh methods, which read the current state afresh and
 * push it into the items. The flows are coroutines that can resume after the screen or the header
 * has gone, so they test a guarded screen pointer, and where needed a life watch for the header,
 * after a wait and before using either. Channel changes run as counted user actions, and setup has
 * to finish its writes before another setup opens or the settings are reloaded.
 */
#include "screens/main/header/main_header.h"

#include "platform/unawaited_task.h"
#include "screens/about/about_screen.h"
#include "screens/account/account_screen.h"
#include "screens/main/header/channel_switcher.h"
#include "screens/main/header/channels/listen_channels_dialog.h"
#include "screens/main/header/channels/send_channel_picker.h"
#include "screens/main/header/config_chooser.h"
#include "screens/main/header/connection_indicator.h"
#include "screens/main/header/context_indicator.h"
#include "screens/main/header/settings_button.h"
#include "screens/main/header/sound_chip.h"
#include "screens/main/shell/main_assistant.h"
#include "screens/main/shell/main_shell.h"
#include "screens/network_health/network_health_screen.h"
#include "screens/setup/setup_screen.h"
#include "services/alerts/audio_primer.h"
#include "services/assistant/assist_service.h"
#include "services/lan/lan_shared_ring.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane::screens {

namespace {

constexpr std::chrono::milliseconds kShortNote{2000};
constexpr std::chrono::milliseconds kNote{3000};

// Without a messenger the note is dropped silently.
void note(MainShell& screen, const QString& text, std::chrono::milliseconds duration) {
    if (auto* messenger = screen.messenger()) {
        ui::SnackBar bar;
        bar.text = text;
        bar.duration = duration;
        messenger->show(bar);
    }
}

}  // namespace

// The screen's widget is the QObject parent, so the header is deleted along with it.
MainHeader::MainHeader(MainShell& screen, IncomingPage incoming)
    : QObject(&screen.widget()), _screen(screen), _screenWidget(&screen.widget()), _incoming(std::move(incoming)) {
    setObjectName(QStringLiteral("mainHeader"));
    MainFrame* frame = screen.frame();
    // The static coroutines get this guarded pointer instead of a reference, so they can tell
    // after a wait whether the screen still exists.
    QPointer<MainShell> guard(&screen);

    _switcher = new ChannelSwitcher;
    connect(_switcher, &ChannelSwitcher::tapped, this,
            [guard] { platform::startUnawaited(_openChannelPicker(guard), QStringLiteral("Listen channels")); });
    frame->channelSwitcherSlot()->mount(_switcher);

    _soundChip = new SoundChip;
    frame->soundChipSlot()->mount(_soundChip);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("indicatorColumn"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    _connection = new ConnectionIndicator(column);
    _context = new ContextIndicator(column);
    stack->addWidget(_connection, 0, Qt::AlignRight);
    stack->addWidget(_context, 0, Qt::AlignRight);
    connect(_context, &ContextIndicator::tapped, this,
            [this] { platform::startUnawaited(openSendChannelPicker(), QStringLiteral("Send channel")); });
    frame->indicatorSlot()->mount(column);

    _settings = new SettingsButton;
    // The header travels as a raw pointer, which cannot show that its object is gone. The watch
    // taken from _life goes with it for that purpose.
    connect(_settings, &SettingsButton::clicked, this, [this, guard] {
        platform::startUnawaited(_openConfigChooser(guard, this, _life.watch()), QStringLiteral("Settings chooser"));
    });
    frame->settingsButtonSlot()->mount(_settings);

    auto& state = screen.state();
    connect(&state, &MainScreenState::connectionStateChanged, this, &MainHeader::refreshConnection);
    connect(&state, &MainScreenState::reconnectLevelChanged, this, &MainHeader::refreshConnection);
    connect(&state, &MainScreenState::longOutageChanged, this, &MainHeader::refreshConnection);
    connect(&screen, &MainShell::channelsChanged, this, [this] {
        refreshSwitcher();
        refreshContext();
    });
    connect(&state, &MainScreenState::deviceOptionsChanged, this, &MainHeader::refreshSwitcher);
    // The screen refreshes the context when the incoming page changes.
    connect(&screen, &MainShell::primerChanged, this, &MainHeader::refreshSoundChip);
    _screenWidget->installEventFilter(this);
    // Has to match the starting width. Left at false on a screen that starts 500 wide, growing to
    // 700 would look like no change, and the context would keep its short text.
    _wasNarrow = _isNarrow();
    refreshConnection();
    refreshContext();
    refreshSwitcher();
    refreshSoundChip();
}

// From here on the watches handed out report the header as gone, which keeps a setup flow that
// resumes later from touching it.
MainHeader::~MainHeader() { _life.end(); }

bool MainHeader::eventFilter(QObject* watched, QEvent* event) {
    // Only crossing the 600 limit matters: going from 700 to 650 does nothing, while 610 to 590
    // refreshes the context once. The event itself goes on to the widget in either case.
    if (watched == _screenWidget && event->type() == QEvent::Resize && _isNarrow() != _wasNarrow) {
        _wasNarrow = _isNarrow();
        refreshContext();
    }
    return QObject::eventFilter(watched, event);
}

bool MainHeader::_isNarrow() const { return _screenWidget->width() < kNarrowWidth; }

void MainHeader::refreshConnection() {
    const MainScreenState& link = _screen.state();
    _connection->setLook(connectionLookFor(link.connectionState(), link.reconnectLevel(), link.longOutage()));
}

void MainHeader::refreshContext() {
    auto& page = _screen.pageService();
    // An empty callback counts as no page in the banner.
    const std::optional<models::NotifySignalBroadcasted> incoming = _incoming ? _incoming() : std::nullopt;
    std::optional<QString> sender;
    if (incoming) sender = page.senderLabel(*incoming);
    std::optional<QString> sendName;
    if (const auto send = page.sendChannelId()) sendName = page.channelName(*send);
    // Sender and send channel are both passed when both exist; contextLookFor gives the sender
    // precedence.
    _context->setLook(contextLookFor(sender, sendName, _isNarrow()));
    _context->setBusy(_sendChannelBusy);
}

void MainHeader::refreshSwitcher() {
    auto& page = _screen.pageService();
    QStringList names;
    // Selected channels that are not visible stay in the selection and are only left out of the
    // names shown.
    for (const QString& id : page.session().selectedChannels())
        if (page.channels().isChannelVisible(id)) names << page.channelName(id);
    _switcher->setNames(names);
    _switcher->setVisible(!_screen.state().options().channelSwitcherHidden);
}

void MainHeader::refreshSoundChip() {
    // The chip needs both conditions: a locked primer does not show it when the screen has the
    // touch look.
    const bool locked = !_screen.touchLook() && _screen.primer().state() == services::AudioPrimerState::locked;
    _soundChip->setVisible(locked);
}

// Static, so no header is involved once it runs. The screen pointer is a copy held by the
// coroutine and is tested again after each wait.
QCoro::Task<void> MainHeader::_openChannelPicker(QPointer<MainShell> screen) {
    if (!screen) co_return;
    const QList<models::ChannelItem> items = co_await screen->pageService().layouts().channelItems();
    // Loading takes time, so the dialog opens only if the screen is still there and still shown.
    if (!screen || !screen->isShown()) co_return;
    auto& page = screen->pageService();
    const QSet<QString> deletedHere = page.channels().deletedChannels();
    QList<models::ChannelItem> offered;
    // The set of deleted channels is applied on top of the loaded list, which may still give such
    // a channel as active.
    for (const auto& item : items)
        if (item.active() && !deletedHere.contains(item.channelId())) offered << item;
    const QSet<QString> selected = page.session().selectionSet();
    const std::optional<QSet<QString>> chosen = co_await askListenChannels(&screen->widget(), offered, selected);
    // No value ends the flow, whereas an empty set is a choice and goes on to selectChannels with
    // no channels. The screen need not be shown any more for the choice to be carried out.
    if (!chosen || !screen) co_return;
    // In the order the channels were offered; chosen ids not offered keep their place after them.
    QStringList ordered;
    // With A, B and C offered and X, C and A chosen, the result is A, C, X.
    for (const auto& item : std::as_const(offered))
        if (chosen->contains(item.channelId())) ordered << item.channelId();
    QStringList rest;
    for (const QString& id : *chosen)
        if (!ordered.contains(id)) rest << id;
    // A QSet has no dependable order, so sorting makes the tail the same each time.
    std::sort(rest.begin(), rest.end());
    ordered << rest;
    QStringList names;
    for (const QString& id : std::as_const(ordered)) names << page.session().nameFor(id);
    // Counted from the choice, named for the user: the backend hears of it when the screen goes meanwhile.
    services::UserAction counted =
        page.userActions().start(QStringLiteral("Listen on channels: ") + names.join(QStringLiteral(", ")));
    // The action's pass has to be taken before the next line moves the action away. The page
    // reference is not used after that wait, since the screen may have gone by then.
    QCoro::Task<bool> selecting = page.selectChannels(counted.pass(), ordered);
    const bool done = co_await services::UserActions::finish(std::move(counted), std::move(selecting));
    Q_UNUSED(done);
    // Announced whether the selection succeeded or not, since the result is not looked at.
    if (screen && screen->isShown()) screen->announceChannelsChanged();
}

void MainHeader::setSendChannelBusy(bool busy) {
    if (_sendChannelBusy == busy) return;
    _sendChannelBusy = busy;
    refreshContext();
}

// The header goes with the screen: past a wait only a live screen reaches it.
QCoro::Task<void> MainHeader::openSendChannelPicker() {
    // Made before the first wait, because the _screen reference gives no way to find out later
    // that its target is gone.
    const QPointer<MainShell> screen(&_screen);
    auto& page = screen->pageService();
    QList<SendChannelCandidate> candidates;
    for (const QString& id : page.session().selectedChannels())
        if (page.channels().isChannelVisible(id)) candidates.append({id, page.session().nameFor(id)});
    // Without a visible selected channel there is nothing to pick, so a note takes the place of
    // the picker.
    if (candidates.isEmpty()) {
        note(*screen, QStringLiteral("No channels available to send on. Pick one under “Listen on channels”."), kNote);
        co_return;
    }
    const std::optional<QString> current = page.sendChannelId();
    const std::optional<QString> chosen = co_await askSendChannel(&screen->widget(), candidates, current);
    if (!chosen || !screen || !screen->isShown()) co_return;
    // The send channel is read again, since it may have changed while the picker was open.
    // Choosing the one already in use starts no action and shows no note.
    if (chosen == screen->pageService().sendChannelId()) co_return;
    co_await _setSendChannel(*chosen);
}

// The id is taken by value because it is needed again for the note, after the wait.
QCoro::Task<void> MainHeader::_setSendChannel(QString channelId) {
    const QPointer<MainShell> screen(&_screen);
    // While this is set the context indicator cannot be tapped, so no second switch starts from
    // there.
    setSendChannelBusy(true);
    services::SignalRPageService& page = screen->pageService();
    // Counted from the choice, named for the user.
    services::UserAction counted = page.userActions().start(QStringLiteral("Send on ") + page.channelName(channelId));
    QCoro::Task<bool> switching = page.setActiveChannel(counted.pass(), channelId);
    const bool done = co_await services::UserActions::finish(std::move(counted), std::move(switching));
    // Not busy any more also when setup or another screen covers this one; the note only shows.
    if (!screen) co_return;
    setSendChannelBusy(false);
    if (!screen->isShown()) co_return;
    if (done) {
        const QString name = screen->pageService().channelName(channelId);
        note(*screen, QStringLiteral("Sending on “") + name + QStringLiteral("”"), kShortNote);
    } else {
        note(*screen, QStringLiteral("Could not set the send channel. Check your connection and try again."), kNote);
    }
}

QCoro::Task<void> MainHeader::_openConfigChooser(QPointer<MainShell> screen, MainHeader* header,
                                                 platform::LifeWatch headerLife) {
    if (!screen) co_return;
    const std::optional<ConfigChoice> choice = co_await chooseConfig(&screen->widget());
    if (!choice || !screen || !screen->isShown()) co_return;
    switch (*choice) {
        // Only setup is awaited, because work remains after it closes. The other screens are
        // pushed and left to themselves.
        case ConfigChoice::buttons: co_await _openSetup(screen, header, headerLife); break;
        case ConfigChoice::account: _openAccount(*screen); break;
        case ConfigChoice::health: _openNetworkHealth(*screen); break;
        case ConfigChoice::about: _openAbout(*screen); break;
    }
}

QCoro::Task<void> MainHeader::_openSetup(QPointer<MainShell> screen, MainHeader* header,
                                         platform::LifeWatch headerLife) {
    if (!screen || !screen->navigator() || !headerLife.alive()) co_return;
    // Guarded separately, as the navigator too may disappear during the waits below.
    QPointer<ui::Navigator> navigator = screen->navigator();
    // A setup taken away while it saved still writes, hidden. A new one would read
    // what those writes have not reached yet, and its next edit would write over them.
    if (const QPointer<SetupScreen> hidden = header->_setup;
        hidden && !navigator->contains(hidden) && !hidden->isQuiet()) {
        note(*screen,
             QStringLiteral("Setup is still saving the changes made before it closed. It opens once they are saved."),
             kNote);
        // One waiting flow is enough: a second tap shows the note again and leaves the opening to
        // the first.
        if (header->_setupWaiting) co_return;
        header->_setupWaiting = true;
        co_await hidden->whenQuiet();
        // Cleared before the checks that may return. If it stayed set, a later setup caught saving
        // would bring up the note but never open the next one.
        if (headerLife.alive()) header->_setupWaiting = false;
        if (!screen || !headerLife.alive() || !navigator || !screen->isShown()) co_return;
    }
    // An emergency that came meanwhile is answered first; setup opens after it.
    const bool free = co_await ui::Navigator::whenRoutesFree(navigator, header);
    // What was checked before the wait may no longer hold, so it is checked again before a setup
    // is built.
    if (!free || !screen || !headerLife.alive() || !screen->isShown()) co_return;
    SetupScreenDeps deps;
    deps.prefs = &screen->prefs();
    deps.deviceOptions = &screen->state().deviceOptions();
    deps.account = screen->deps().account;
    deps.messenger = screen->messenger();
    deps.makeAudioPlayer = screen->deps().makeAudioPlayer;
    deps.urlOpener = screen->deps().urlOpener;
    deps.makeAssistant = assistantFactory(screen->deps());
    deps.makeReplyIntent = replyIntentFactory(screen->deps());
    deps.lastWork = screen->deps().lastWork;
    auto* setup = new SetupScreen(screen->pageService(), std::move(deps));
    // Stored before the push, so that a later opening can find this setup if it is taken away
    // while saving.
    header->_setup = setup;
    // This flow keeps its own pointer, because after the push the header may be gone or its _setup
    // may name a newer screen.
    const QPointer<SetupScreen> leaving(setup);
    const QVariant closed = co_await navigator->pushForResult(setup);
    Q_UNUSED(closed);
    // Taken away while saving, it finishes in the background: read what it wrote once it
    // is done (the device options it changed are followed already).
    if (leaving) co_await leaving->whenQuiet();
    // Only the screen is needed from here, so the settings are reloaded even if the header is gone
    // or another screen covers this one.
    if (!screen) co_return;
    co_await screen->reloadSettings();
}

namespace {

// What the account screen and the screens it leads to take from the session.
AccountScreenDeps accountScreenDeps(MainShell& screen) {
    const MainScreenDeps& d = screen.deps();
    AccountScreenDeps deps;
    deps.prefs = &screen.prefs();
    deps.credentials = d.signOut.credentials;
    deps.account = d.account;
    deps.urlOpener = d.urlOpener;
    deps.signOut = d.signOut;
    deps.makeAudioPlayer = d.makeAudioPlayer;
    // Without a session lookup makeActivity stays unset.
    if (const services::SessionLookup lookup = d.sessionLookup) {
        const QString base = d.accountBase;
        // The lambda holds copies of the lookup and the base and the result of http(), so a later
        // call does not go through the screen reference.
        deps.makeActivity = [lookup, base, http = screen.http()] { return http.activity(lookup, base); };
    }
    return deps;
}

}  // namespace

void MainHeader::_openAccount(MainShell& screen) {
    // The screen is created only when there is a navigator to take it; otherwise the tap has no
    // effect.
    if (auto* navigator = screen.navigator())
        navigator->push(new AccountScreen(screen.pageService(), accountScreenDeps(screen)));
}

void MainHeader::_openNetworkHealth(MainShell& screen) {
    NetworkHealthDeps deps;
    deps.prefs = &screen.prefs();
    // The ring comes from the sign-out dependencies, the same set the account screen receives.
    deps.keyRing = screen.deps().signOut.lanRing;
    if (auto* navigator = screen.navigator())
        navigator->push(
            new NetworkHealthScreen(screen.pageService(), screen.state().connectionState(), screen.lan(), deps));
}

void MainHeader::_openAbout(MainShell& screen) {
    if (auto* navigator = screen.navigator()) {
        AboutScreenDeps deps;
        deps.urlOpener = screen.deps().urlOpener;
        navigator->push(new AboutScreen(deps));
    }
}

}  // namespace corvane::screens
