#pragma once

// The setup screen: where an office configures its boards, rooms, room states,
// status lists, quick replies, emergency buttons and the options of this
// device. The root builds the frame and one part per tab, hands each what it
// needs, starts the loads and closes only once every save loop is quiet.
//
// Where its state lives: each save's running, pending and settled state in that tab's
// SaveLoop; the room column in SetupContext; this device's options in the This
// device tab's DeviceSettings; what the Buttons tab edits in ButtonsTab; the Rooms
// tab's room states and lists in RoomStatesSection, its account settings in
// AccountSections and the staff register in WhosInSection; what the Get started
// tab runs in StartTab; an open reload dialog in ReloadParking.

#include "platform/life_token.h"
#include "screens/setup/shell/setup_tab.h"

#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane::platform {
class AlertPlayer;
class LastWork;
class PreferenceStore;
}  // namespace corvane::platform
namespace corvane::platform {
class UrlOpener;
}  // namespace corvane::platform
namespace corvane::services {
class AccountCurrent;
class AssistService;
class DeviceOptionsService;
class ReplyIntentService;
class SignalRPageService;
}  // namespace corvane::services
namespace corvane::ui {
class SnackBarMessenger;
}

namespace corvane::screens {

namespace setup {
class WorkNotice;
class ButtonsTab;
class RoomsTab;
class SetupContext;
class SetupFrame;
class StartTab;
class ThisScreenTab;
}  // namespace setup

struct SetupScreenDeps {
    platform::PreferenceStore* prefs = nullptr;
    // The session's device options, changed here and followed by the main screen;
    // null: the screen's own over `prefs`.
    services::DeviceOptionsService* deviceOptions = nullptr;
    // The signed-in member; null: no role (This device only).
    const services::AccountCurrent* account = nullptr;
    // The window's messenger; null: the one of the window the screen is shown in.
    ui::SnackBarMessenger* messenger = nullptr;
    // How long "Back" waits for the saves: three command posts of 10 s with
    // their waits of 1 s and 3 s between them.
    std::chrono::milliseconds closeBound{34000};
    // Whether the demo tools are on; null: the build's switch.
    std::function<bool()> demoTools;
    // Whether the touch look is requested; null: the build's switch.
    std::function<bool()> touchLook;
    // The alert-volume preview's player; null: the sound files beside the program.
    std::function<std::unique_ptr<platform::AlertPlayer>()> makeAudioPlayer;
    // A fresh assistant client for one request of the help box; null: the helper is unavailable.
    std::function<std::unique_ptr<services::AssistService>()> makeAssistant;
    // A fresh reply-intent client for one question of the button dialog; null: the words alone decide.
    std::function<std::unique_ptr<services::ReplyIntentService>()> makeReplyIntent;
    // Opens the help box's guides and support page; null: they do nothing.
    platform::UrlOpener* urlOpener = nullptr;
    // The run's last work: a quit lets the writes under way end before the screens go.
    platform::LastWork* lastWork = nullptr;
};

class SetupScreen final : public QWidget {
    Q_OBJECT

public:
    SetupScreen(services::SignalRPageService& pageService, SetupScreenDeps deps, QWidget* parent = nullptr);
    ~SetupScreen() override;

    services::SignalRPageService& pageService() const { return _pageService; }

    // The tab chosen last; shown when the role sees it.
    setup::SetupTab tab() const { return _tab; }
    void chooseTab(setup::SetupTab tab);
    // The help box's go-to-tab request: a visible tab by its name, else nothing.
    void goToTabNamed(const QString& name);

    setup::SetupContext& context() const { return *_context; }
    setup::SetupFrame& frame() const { return *_frame; }
    setup::ButtonsTab& buttons() const { return *_buttons; }
    setup::RoomsTab& rooms() const { return *_rooms; }
    setup::ThisScreenTab& thisScreen() const { return *_thisScreen; }
    bool isClosing() const { return _closing; }

    // "Back" (also the user's back key): waits, showing "Saving…", until every
    // save loop, account-settings and register change, starter or sample
    // office write and shared button being taken is done or has failed
    // (bounded), then leaves.
    QCoro::Task<void> close();

    // No save loop runs, no account-settings or register change waits or runs,
    // no starter or sample office is being written and no shared button is being taken.
    bool isQuiet() const;
    // Completes once quiet, or when the screen goes.
    QCoro::Task<void> whenQuiet();
    // Its destructor runs.
    bool isGoing() const { return _going; }

signals:
    void closed();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _noticeWork();
    void _ringWork();
    void _holdQuitWhileBusy();
    void _watchNavigator();
    void _onPopped(QWidget* screen);
    void _release();
    void _buildParts();
    void _wireParts();
    void _wireLayoutCard();
    void _startLoads();
    void _redraw();

    services::SignalRPageService& _pageService;
    SetupScreenDeps _deps;
    setup::SetupContext* _context = nullptr;
    setup::SetupFrame* _frame = nullptr;
    setup::ButtonsTab* _buttons = nullptr;
    setup::RoomsTab* _rooms = nullptr;
    setup::ThisScreenTab* _thisScreen = nullptr;
    setup::StartTab* _start = nullptr;
    setup::SetupTab _tab = setup::SetupTab::buttons;
    bool _closing = false;
    // Wakes whoever waits for the work to end; none until someone waits.
    std::shared_ptr<setup::WorkNotice> _work;
    QPointer<QWidget> _below;
    bool _watchingNavigator = false;
    // Taken off the navigator without "Back" (an emergency takeover) while work
    // was running: hidden, it finishes that work and then goes.
    bool _finishing = false;
    bool _released = false;
    // A quit now waits for the work under way (registered once per busy spell).
    bool _holdingQuit = false;
    bool _going = false;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
