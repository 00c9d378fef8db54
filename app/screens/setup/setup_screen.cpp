#include "screens/setup/setup_screen.h"

#include "platform/bounded_task.h"
#include "platform/last_work.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/buttons/shared_button_editor.h"
#include "screens/setup/buttons/shared_button_ops.h"
#include "screens/setup/help/setup_help_box.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/row_bindings.h"
#include "screens/setup/rooms/status_list_actions.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_frame.h"
#include "screens/setup/shell/setup_log.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/start/start_tab.h"
#include "screens/setup/this_screen/layout_card.h"
#include "screens/setup/this_screen/theme_card.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/app/web_addresses.h"
#include "services/assistant/assist_service.h"
#include "services/device/device_options_service.h"
#include "services/page/page_service.h"
#include "ui/focus_guard.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane::screens {

namespace setup {

// Opens once, when a save, an account-settings or register change or an apply
// may have ended; a wait after that takes a new one. Held by the waits, so it
// outlives the screen, and it rings only once (a second queued ring would reach
// a wait that has already gone on).
class WorkNotice final : public QObject {
    Q_OBJECT
public:
    bool open = false;
signals:
    void opened();
};

}  // namespace setup

using namespace setup;

namespace {
constexpr std::chrono::milliseconds kNotSavedNote{4000};

// The room states' read brings the status lists with it.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> reloadStarterExtras(QPointer<RoomsTab> rooms, QPointer<ButtonsTab> buttons, SectionEdits since) {
    if (rooms) co_await rooms->states().loadRoomStates(since.roomStates, since.statusLists);
    if (buttons) co_await buttons->loadQuickReplies(since.quickReplies);
}

// After a sample office everything it wrote is read again, in order, as long as setup lives.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> reloadAfterDemo(QPointer<ButtonsTab> buttons, QPointer<RoomsTab> rooms,
                                  QPointer<ThisScreenTab> thisScreen, SectionEdits since) {
    if (!buttons) co_return;
    co_await buttons->loadMain();
    if (!buttons) co_return;
    co_await buttons->loadEmergency();
    if (!rooms) co_return;
    co_await rooms->states().loadRoomStates(since.roomStates, since.statusLists);
    if (!buttons) co_return;
    co_await buttons->loadQuickReplies(since.quickReplies);
    if (!thisScreen) co_return;
    thisScreen->layoutCard().reloadPreset();
    // The sound pack, the room-card options and the volume the sample office set.
    co_await thisScreen->settings().load();
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> reloadMainOf(QPointer<ButtonsTab> buttons) {
    if (buttons) co_await buttons->loadMain();
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> reloadSoundPackOf(QPointer<ThisScreenTab> tab) {
    if (tab) co_await tab->settings().load();
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> mainSettled(QPointer<ButtonsTab> buttons) {
    if (buttons) co_await buttons->mainLoop().whenSettled();
}

// One help question with its own assistant service, disposed after the answer.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<services::AssistResult<services::HelpAnswer>> askHelp(
    std::function<std::unique_ptr<services::AssistService>()> make, QString question) {
    std::unique_ptr<services::AssistService> service = make ? make() : nullptr;
    if (!service) co_return services::AssistResult<services::HelpAnswer>::fail(SetupHelpBox::kUnavailable);
    services::AssistResult<services::HelpAnswer> result = co_await service->help(std::move(question));
    service->dispose();
    co_return result;
}

// The Get started tab's view of the board, which the Buttons tab owns.
StarterHost starterHost(ButtonsTab* buttonsTab, RoomsTab* roomsTab, ThisScreenTab* thisTab,
                        std::function<bool()> demoTools, widgets::DescribeDraft describe) {
    const QPointer<ButtonsTab> buttons(buttonsTab);
    const QPointer<RoomsTab> rooms(roomsTab);
    const QPointer<ThisScreenTab> thisScreen(thisTab);
    StarterHost host;
    host.mainLayout = [buttons] { return buttons ? buttons->mainLayout() : std::nullopt; };
    host.mainColumnCount = [buttons] { return buttons ? int(buttons->mainSets().size()) : 0; };
    host.emergencyLayout = [buttons] { return buttons ? buttons->emergencyLayout() : std::nullopt; };
    host.selectedChannelId = [buttons] { return buttons ? buttons->selectedChannelId() : std::nullopt; };
    host.boardChannels = [buttons] { return buttons ? buttons->boardChannels() : QList<models::ChannelItem>{}; };
    // Edits a failed run left unsaved keep the starter away: its read-back would replace them.
    host.boardBusy = [buttons] {
        return !buttons || !buttons->mainLoop().isQuiet() || buttons->mainLoading() || buttons->emergencyLoading() ||
               buttons->board().unsaved();
    };
    host.sectionsBusy = [rooms, buttons] {
        QList<SaveLoop*> loops;
        if (rooms) loops << &rooms->states().roomStatesLoop() << &rooms->states().statusListsLoop();
        if (buttons) loops << &buttons->quickRepliesLoop();
        return std::any_of(loops.cbegin(), loops.cend(),
                           [](const SaveLoop* loop) { return !loop->isQuiet() || !loop->lastRunOk(); });
    };
    host.sectionEdits = [rooms, buttons] {
        SectionEdits now;
        if (rooms) {
            now.roomStates = rooms->states().roomStatesLoop().generation();
            now.statusLists = rooms->states().statusListsLoop().generation();
        }
        if (buttons) now.quickReplies = buttons->quickRepliesLoop().generation();
        return now;
    };
    host.holdSections = [rooms, buttons](bool held) {
        if (rooms) {
            rooms->states().roomStatesLoop().setHeld(held);
            rooms->states().statusListsLoop().setHeld(held);
        }
        if (buttons) buttons->quickRepliesLoop().setHeld(held);
    };
    host.whenMainSettled = [buttons] { return mainSettled(buttons); };
    host.adoptMain = [buttons](models::Layout layout) {
        if (buttons) buttons->adoptMainLayout(layout);
    };
    host.reloadMain = [buttons] { return reloadMainOf(buttons); };
    host.reloadExtras = [rooms, buttons](SectionEdits since) { return reloadStarterExtras(rooms, buttons, since); };
    host.reloadSoundPack = [thisScreen] { return reloadSoundPackOf(thisScreen); };
    host.reloadAfterDemo = [buttons, rooms, thisScreen](SectionEdits since) {
        return reloadAfterDemo(buttons, rooms, thisScreen, since);
    };
    host.demoTools = std::move(demoTools);
    host.describe = std::move(describe);
    return host;
}
}  // namespace

SetupScreen::SetupScreen(services::SignalRPageService& pageService, SetupScreenDeps deps, QWidget* parent)
    : QWidget(parent), _pageService(pageService), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("setupScreen"));
    // Where the focus starts and returns: a screen reader hears which screen it is.
    setAccessibleName(QStringLiteral("Setup screen"));
    _buildParts();
    ui::FocusGuard::setHome(this, [frame = QPointer<setup::SetupFrame>(_frame)]() -> QWidget* {
        return frame ? frame->focusStart() : nullptr;
    });
    _wireParts();
    _redraw();
    _startLoads();
}

SetupScreen::~SetupScreen() {
    _life.end();
    // A quit or a sign-out that could not wait: the writes under way go on without the
    // screen, counted among the user's actions; those that cannot are named there.
    // The edits made while a pass wrote are written from a copy, taken while the tabs
    // are whole. Nothing keeps waiting for a loop that will not report.
    for (SaveLoop* loop : _context->loops()) {
        loop->screenGoes();
        loop->releaseWaiters();
    }
    _going = true;
    _ringWork();
}

void SetupScreen::_buildParts() {
    Q_ASSERT(_deps.prefs);
    _context = new SetupContext(_pageService, *_deps.prefs, _deps.account,
                                _deps.messenger ? _deps.messenger : ui::SnackBarMessenger::of(parentWidget()), this);
    _context->setReplyIntents(_deps.makeReplyIntent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _frame = new SetupFrame(this);
    column->addWidget(_frame);
    _buttons = new ButtonsTab(*_context);
    _rooms = new RoomsTab(*_context);
    // The main screen's options of the session; a setup of its own (a test, a shot) reads its own.
    if (!_deps.deviceOptions) _deps.deviceOptions = new services::DeviceOptionsService(*_deps.prefs, this);
    _thisScreen =
        new ThisScreenTab(*_context, ThisScreenDeps{_deps.touchLook, _deps.makeAudioPlayer, _deps.deviceOptions});
    _start = new StartTab(*_context, starterHost(_buttons, _rooms, _thisScreen, _deps.demoTools,
                                                 widgets::draftWith(_deps.makeAssistant)));
    _frame->setTabContent(SetupTab::buttons, _buttons);
    _frame->setTabContent(SetupTab::rooms, _rooms);
    _frame->setTabContent(SetupTab::thisScreen, _thisScreen);
    _frame->setTabContent(SetupTab::start, _start);
    SetupHelpDeps help;
    help.ask = [make = _deps.makeAssistant](QString question) { return askHelp(make, std::move(question)); };
    help.urlOpener = _deps.urlOpener;
    help.goToTab = [self = QPointer<SetupScreen>(this)](const QString& name) {
        if (self) self->goToTabNamed(name);
    };
    if (QLayout* slot = _frame->helpSlot()->layout()) slot->addWidget(new SetupHelpBox(std::move(help)));
}

namespace {

// The Buttons tab's shared-button operations, looked up when used: they are empty
// for a role that may not edit the board, and answer nothing once setup closed.
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<QList<services::BucketButton>> loadBucketVia(QPointer<setup::ButtonsTab> buttons) {
    if (!buttons) co_return QList<services::BucketButton>{};
    const setup::SharedButtonOps ops = buttons->sharedButtonOps();
    if (!ops.loadBucket) co_return QList<services::BucketButton>{};
    QList<services::BucketButton> bucket = co_await ops.loadBucket();
    co_return bucket;
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<std::optional<models::LayoutItem>> addSharedVia(QPointer<setup::ButtonsTab> buttons,
                                                            services::BucketButton button) {
    if (!buttons) co_return std::nullopt;
    const setup::SharedButtonOps ops = buttons->sharedButtonOps();
    if (!ops.addShared) co_return std::nullopt;
    std::optional<models::LayoutItem> placed = co_await ops.addShared(std::move(button));
    co_return placed;
}

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<bool> removeFromChannelVia(QPointer<setup::ButtonsTab> buttons, models::LayoutItem item) {
    if (!buttons) co_return false;
    const setup::SharedButtonOps ops = buttons->sharedButtonOps();
    if (!ops.removeFromChannel) co_return false;
    const bool removed = co_await ops.removeFromChannel(std::move(item));
    co_return removed;
}

}  // namespace

void SetupScreen::_wireParts() {
    QPointer<SetupScreen> self(this);
    connect(_frame, &SetupFrame::backPressed, this, [self] {
        if (self) startSetupTask(self->close(), QStringLiteral("Closing setup"));
    });
    connect(_frame, &SetupFrame::tabChosen, this, &SetupScreen::chooseTab);
    // A change of the signed-in member redraws at once; the chosen tab stays.
    connect(_context, &SetupContext::roleChanged, this, &SetupScreen::_redraw);
    connect(&_pageService.events(), &corvane::services::PageEvents::layoutUpdates, _buttons,
            &ButtonsTab::onLayoutChanged);
    connect(&_thisScreen->settings(), &DeviceSettings::roomCardPrefsLoaded, _rooms,
            [rooms = QPointer<RoomsTab>(_rooms)] {
                if (rooms) startSetupTask(rooms->account().loadRoomTimers(), QStringLiteral("Room timers"));
            });
    // The Rooms tab binds rows on the board the Buttons tab edits, through its save loop.
    const QPointer<ButtonsTab> buttons(_buttons);
    _rooms->states().setRowBindings(
        std::make_unique<EditSetRowBindings>([buttons] { return buttons ? &buttons->mainSets() : nullptr; },
                                             [buttons] {
                                                 if (buttons) buttons->scheduleMainPersist();
                                             }));
    connect(_buttons, &ButtonsTab::changed, _rooms, &RoomsTab::refresh);
    _buttons->setRoomStatesSource([rooms = QPointer<RoomsTab>(_rooms)] {
        return rooms ? rooms->states().roomStates() : QList<models::RoomStateButton>{};
    });
    // The starter and demo cards follow the board's load and saves.
    connect(_buttons, &ButtonsTab::changed, _start, &StartTab::refresh);
    connect(&_buttons->mainLoop(), &SaveLoop::runningChanged, _start, &StartTab::refresh);
    // And the shared lists' saves: an edit not saved yet keeps the applies away.
    for (SaveLoop* loop :
         {&_rooms->states().roomStatesLoop(), &_rooms->states().statusListsLoop(), &_buttons->quickRepliesLoop()})
        connect(loop, &SaveLoop::runningChanged, _start, &StartTab::refresh);
    connect(_context, &SetupContext::roleChanged, _start, &StartTab::refresh);
    _wireLayoutCard();
    // Leaving waits for all of these, whichever way out was taken.
    for (SaveLoop* loop : _context->loops()) connect(loop, &SaveLoop::runningChanged, this, &SetupScreen::_noticeWork);
    connect(_rooms, &RoomsTab::savingChanged, this, &SetupScreen::_noticeWork);
    connect(&_context->accountSettings(), &AccountSettingsQueue::changed, this, &SetupScreen::_noticeWork);
    connect(_start, &StartTab::applyingChanged, this, &SetupScreen::_noticeWork);
    connect(&_buttons->board().sharing(), &SharedButtonEditor::writingChanged, this, &SetupScreen::_noticeWork);
}

void SetupScreen::_wireLayoutCard() {
    // The Layout card previews and arranges the Buttons tab's board.
    QPointer<ButtonsTab> buttons(_buttons);
    LayoutCardHooks hooks;
    hooks.selectedChannelId = [buttons] { return buttons ? buttons->selectedChannelId() : std::nullopt; };
    hooks.selectedChannelName = [buttons] { return buttons ? buttons->selectedChannelName() : QString(); };
    hooks.hasChannels = [buttons] { return buttons && !buttons->boardChannels().isEmpty(); };
    hooks.mainLayout = [buttons] { return buttons ? buttons->mainLayout() : std::nullopt; };
    hooks.editSets = [buttons] { return buttons ? buttons->mainSets() : QList<EditSet>{}; };
    hooks.mainLoading = [buttons] { return !buttons || buttons->mainLoading(); };
    hooks.makeChannelSelector = [buttons](const QString& label, const QString& dialogTitle) -> QWidget* {
        return buttons ? buttons->makeChannelSelector(label, dialogTitle) : nullptr;
    };
    // Asked at use, so a role change since setup opened is respected.
    hooks.loadBucket = [buttons] { return loadBucketVia(buttons); };
    hooks.addShared = [buttons](services::BucketButton button) { return addSharedVia(buttons, std::move(button)); };
    hooks.removeFromChannel = [buttons](models::LayoutItem item) {
        return removeFromChannelVia(buttons, std::move(item));
    };
    _thisScreen->layoutCard().setHooks(std::move(hooks));
    connect(_buttons, &ButtonsTab::changed, &_thisScreen->layoutCard(), &LayoutCard::refresh);
    connect(_buttons, &ButtonsTab::channelSwitched, &_thisScreen->layoutCard(), &LayoutCard::refresh);
}

void SetupScreen::_startLoads() {
    // The order the screen has always started them in; none waits for another.
    startSetupTask(_rooms->states().loadRoomStates(), QStringLiteral("Room states"));
    startSetupTask(_buttons->loadQuickReplies(), QStringLiteral("Quick replies"));
    startSetupTask(_rooms->whosIn().loadStaffDays(), QStringLiteral("Staff days"));
    startSetupTask(_buttons->loadMain(), QStringLiteral("Board"));
    startSetupTask(_buttons->loadEmergency(), QStringLiteral("Emergency buttons"));
    startSetupTask(_thisScreen->settings().load(), QStringLiteral("Device options"));
}

void SetupScreen::_redraw() {
    const bool demo = _deps.demoTools ? _deps.demoTools() : services::demoToolsEnabled();
    _frame->apply(setupFrameParts(_context->role(), demo, _tab));
    _thisScreen->refresh();
}

void SetupScreen::chooseTab(SetupTab tab) {
    _tab = tab;
    _redraw();
}

void SetupScreen::goToTabNamed(const QString& name) {
    if (const std::optional<SetupTab> tab = goToTab(name, _frame->parts().tabs)) chooseTab(*tab);
}

bool SetupScreen::isQuiet() const {
    for (SaveLoop* loop : _context->loops())
        if (loop->isRunning()) return false;
    // A loop left pending by a failed run waits for the next edit: nothing to wait for.
    return _rooms->account().accountQuiet() && _rooms->whosIn().staffQuiet() && !_start->applyingStarter() &&
           !_start->applyingDemo() && !_buttons->board().sharing().isWriting();
}

namespace {
QCoro::Task<void> waitFor(std::shared_ptr<WorkNotice> notice) {
    if (!notice->open) co_await qCoro(notice.get(), &WorkNotice::opened);
}
}  // namespace

QCoro::Task<void> SetupScreen::whenQuiet() {
    const platform::LifeWatch life = _life.watch();
    while (life.alive() && !_going && !isQuiet()) {
        if (!_work) _work = std::make_shared<WorkNotice>();
        co_await waitFor(_work);
    }
}

void SetupScreen::_ringWork() {
    if (const std::shared_ptr<WorkNotice> notice = std::exchange(_work, nullptr)) {
        notice->open = true;
        emit notice->opened();
    }
}

void SetupScreen::_noticeWork() {
    _ringWork();
    _holdQuitWhileBusy();
    if (_finishing && isQuiet()) _release();
}

namespace {
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<void> holdQuitUntilQuiet(SetupScreen* screen, platform::LifeWatch life, bool* holding) {
    co_await screen->whenQuiet();
    // The flag lives in the screen: touched only while it does.
    if (life.alive() && !screen->isGoing()) *holding = false;
}
}  // namespace

void SetupScreen::_holdQuitWhileBusy() {
    if (_holdingQuit || !_deps.lastWork || isQuiet()) return;
    _holdingQuit = true;
    _deps.lastWork->startWhileScreensLive(holdQuitUntilQuiet(this, _life.watch(), &_holdingQuit),
                                          QStringLiteral("Setup writes"));
}

void SetupScreen::_watchNavigator() {
    if (_watchingNavigator) return;
    ui::Navigator* navigator = ui::Navigator::of(this);
    if (!navigator || !navigator->contains(this)) return;
    _watchingNavigator = true;
    _below = navigator->screenBelow(this);
    // The user's back key leaves as "Back" does.
    navigator->setBackHandler(this, [self = QPointer<SetupScreen>(this)] {
        if (self) startSetupTask(self->close(), QStringLiteral("Closing setup"));
    });
    connect(navigator, &ui::Navigator::popped, this, &SetupScreen::_onPopped);
    // Once, when it has come in (scripts/check-quit waits for this line).
    auto arrived = std::make_shared<QMetaObject::Connection>();
    *arrived = connect(navigator, &ui::Navigator::transitionFinished, this, [this, navigator, arrived] {
        if (!navigator->isCurrent(this)) return;
        QObject::disconnect(*arrived);
        qCInfo(lcSetupScreen).noquote() << "[Setup] setup shown";
    });
}

void SetupScreen::_onPopped(QWidget* screen) {
    if (screen == this) {
        // Taken away without waiting (an emergency takeover, a pop from elsewhere):
        // what is under way still finishes, from a hidden screen.
        if (!isQuiet()) _finishing = true;
        return;
    }
    // The screen under this one goes, and with it the page service: stop here.
    if (_finishing && screen && screen == _below) _release();
}

void SetupScreen::_release() {
    if (_released) return;
    _released = true;
    // Later, not inside the signal of the work that just ended.
    QTimer::singleShot(0, QCoreApplication::instance(), [self = QPointer<SetupScreen>(this)] { delete self.data(); });
}

void SetupScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _watchNavigator();
}

bool SetupScreen::event(QEvent* event) {
    // Pushed: the navigator has taken the screen.
    if (event->type() == QEvent::ParentChange) _watchNavigator();
    // The navigator deletes a screen once it has left; one still finishing its work stays until it is done.
    if (event->type() == QEvent::DeferredDelete && _finishing && !_released) {
        hide();
        if (isQuiet()) _release();
        return true;
    }
    return QWidget::event(event);
}

QCoro::Task<void> SetupScreen::close() {
    if (_closing) co_return;
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger = _context->messenger();
    _closing = true;
    _frame->setSaving(true);
    bool inTime = true;
    try {
        QCoro::Task<void> quiet = whenQuiet();
        QCoro::Task<void> bounded =
            platform::boundedBy(std::move(quiet), _deps.closeBound, QStringLiteral("Saving setup"));
        co_await std::move(bounded);
    } catch (const platform::TimeoutError&) {
        inTime = false;
    }
    if (!life.alive()) co_return;
    if (!inTime)
        SetupContext::noteOn(messenger,
                             QStringLiteral("Some changes are still saving. They finish in the background; "
                                            "Setup opens again once they are saved."),
                             kNotSavedNote, true);
    emit closed();
    // Taken away meanwhile (a takeover), another screen is on top now: that one stays.
    if (auto* navigator = ui::Navigator::of(this); navigator && navigator->isCurrent(this)) navigator->pop();
}

}  // namespace corvane::screens

#include "setup_screen.moc"
