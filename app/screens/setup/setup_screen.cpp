#include "screens/setup/setup_screen.h"

#include "platform/bounded_task.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_frame.h"
#include "screens/setup/shell/setup_task.h"
#include "screens/setup/start/start_tab.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/app/web_addresses.h"
#include "services/page/page_service.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"

#include <QPointer>
#include <QVBoxLayout>

namespace corvane::screens {

using namespace setup;

namespace {
constexpr std::chrono::milliseconds kNotSavedNote{4000};
}  // namespace

SetupScreen::SetupScreen(services::SignalRPageService& pageService, SetupScreenDeps deps, QWidget* parent)
    : QWidget(parent), _pageService(pageService), _deps(std::move(deps)) {
    setObjectName(QStringLiteral("setupScreen"));
    _buildParts();
    _wireParts();
    _redraw();
    _startLoads();
}

SetupScreen::~SetupScreen() {
    // Nothing keeps waiting for a loop that will not report.
    for (SaveLoop* loop : _context->loops()) loop->releaseWaiters();
}

void SetupScreen::_buildParts() {
    Q_ASSERT(_deps.prefs);
    _context = new SetupContext(_pageService, *_deps.prefs, _deps.account,
                                _deps.messenger ? _deps.messenger : ui::SnackBarMessenger::of(parentWidget()), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _frame = new SetupFrame(this);
    column->addWidget(_frame);
    _buttons = new ButtonsTab(*_context);
    _rooms = new RoomsTab(*_context);
    _thisScreen = new ThisScreenTab(*_context);
    _start = new StartTab;
    _frame->setTabContent(SetupTab::buttons, _buttons);
    _frame->setTabContent(SetupTab::rooms, _rooms);
    _frame->setTabContent(SetupTab::thisScreen, _thisScreen);
    _frame->setTabContent(SetupTab::start, _start);
}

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
    connect(_thisScreen, &ThisScreenTab::roomCardPrefsLoaded, _rooms, [rooms = QPointer<RoomsTab>(_rooms)] {
        if (rooms) startSetupTask(rooms->loadRoomTimers(), QStringLiteral("Room timers"));
    });
    connect(_rooms, &RoomsTab::offerRepliesLoaded, _buttons, &ButtonsTab::setOfferReplies);
}

void SetupScreen::_startLoads() {
    // The order the screen has always started them in; none waits for another.
    startSetupTask(_rooms->loadRoomStates(), QStringLiteral("Room states"));
    startSetupTask(_buttons->loadQuickReplies(), QStringLiteral("Quick replies"));
    startSetupTask(_rooms->loadStaffDays(), QStringLiteral("Staff days"));
    startSetupTask(_buttons->loadMain(), QStringLiteral("Board"));
    startSetupTask(_buttons->loadEmergency(), QStringLiteral("Emergency buttons"));
    startSetupTask(_thisScreen->loadEmergencyHidden(), QStringLiteral("Emergency hidden"));
    startSetupTask(_thisScreen->loadChannelSwitcherHidden(), QStringLiteral("Channel switcher hidden"));
    startSetupTask(_thisScreen->loadRoomCardPrefs(), QStringLiteral("Room card options"));
    startSetupTask(_thisScreen->loadStripTextSize(), QStringLiteral("Strip text size"));
    startSetupTask(_thisScreen->loadScreenAwake(), QStringLiteral("Screen awake"));
    startSetupTask(_thisScreen->loadNotificationShowMessage(), QStringLiteral("Notification message"));
    startSetupTask(_thisScreen->loadSoundPack(), QStringLiteral("Sound pack"));
    startSetupTask(_thisScreen->loadAlertSoundMuted(), QStringLiteral("Alert muted"));
    startSetupTask(_thisScreen->loadAlertRepeat(), QStringLiteral("Alert repeat"));
    startSetupTask(_thisScreen->loadBringToFront(), QStringLiteral("Bring to front"));
    startSetupTask(_thisScreen->loadMiniAfterSend(), QStringLiteral("Mini after send"));
    startSetupTask(_thisScreen->loadButtonSoundsOnly(), QStringLiteral("Button sounds only"));
    startSetupTask(_thisScreen->loadAlertVolume(), QStringLiteral("Alert volume"));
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

QCoro::Task<void> SetupScreen::_waitForSaves() {
    QPointer<SetupScreen> self(this);
    // A loop may start another run while an earlier one ends (edits made while
    // closing): wait until none runs.
    for (;;) {
        if (!self) co_return;
        QList<QPointer<SaveLoop>> running;
        for (SaveLoop* loop : _context->loops())
            if (loop->isRunning()) running << loop;
        if (running.isEmpty()) co_return;
        for (const QPointer<SaveLoop>& loop : std::as_const(running))
            if (loop) co_await loop->whenRunEnds();
    }
}

QCoro::Task<void> SetupScreen::close() {
    if (_closing) co_return;
    QPointer<SetupScreen> self(this);
    QPointer<ui::SnackBarMessenger> messenger = _context->messenger();
    _closing = true;
    _frame->setSaving(true);
    bool inTime = true;
    try {
        co_await platform::boundedBy(_waitForSaves(), _deps.closeBound, QStringLiteral("Saving setup"));
    } catch (const platform::TimeoutError&) {
        inTime = false;
    }
    if (!self) co_return;
    if (!inTime)
        SetupContext::noteOn(messenger,
                             QStringLiteral("Some changes were still saving when Setup closed. Open Setup again to "
                                            "check them."),
                             kNotSavedNote, true);
    emit closed();
    if (auto* navigator = ui::Navigator::of(this)) navigator->pop();
}

}  // namespace corvane::screens
