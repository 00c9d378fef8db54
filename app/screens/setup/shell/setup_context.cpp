/*
 * Keeps the setup screen's shared state and announces changes to it. Each value setter stores the
 * new value before it emits valuesChanged, so a slot already reads the new state, and setting an
 * equal value emits nothing. Save loops join through addLoop, which also ties them to the page
 * service's user actions.
 */
#include "screens/setup/shell/setup_context.h"

#include "screens/setup/shell/account_settings_queue.h"
#include "screens/setup/shell/save_loop.h"
#include "services/auth/account_service.h"
#include "services/page/page_service.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"
#include "widgets/role_gate.h"

namespace corvane::screens::setup {

SetupContext::SetupContext(services::SignalRPageService& pageService, platform::PreferenceStore& prefs,
                           const services::AccountCurrent* account, ui::SnackBarMessenger* messenger, QObject* parent)
    : QObject(parent),
      _pageService(pageService),
      _prefs(prefs),
      _deviceStore(prefs),
      _account(account),
      _messenger(messenger) {
    _accountSettings = new AccountSettingsQueue(pageService, messenger, this);
    // Any change of the account is passed on, also one that leaves the role as it was; listeners
    // ask role() again.
    if (_account) connect(_account, &services::AccountCurrent::changed, this, &SetupContext::roleChanged);
}

models::Role SetupContext::role() const { return _account ? widgets::currentRole(*_account) : models::Role::unknown; }

bool SetupContext::can(models::Capability capability) const { return models::can(role(), capability); }

void SetupContext::note(const QString& text, std::chrono::milliseconds duration, bool failure) const {
    noteOn(_messenger, text, duration, failure);
}

void SetupContext::noteOn(ui::SnackBarMessenger* messenger, const QString& text, std::chrono::milliseconds duration,
                          bool failure) {
    // One note per cause: the same words already showing or waiting say it.
    if (!messenger || messenger->hasBar(text)) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = duration;
    if (failure) bar.background = ui::sharedMarks().failure;
    messenger->show(bar);
}

// To be called before the loop's first schedule(): a run without a count skips its pass and ends
// as failed.
void SetupContext::addLoop(SaveLoop* loop) {
    _loops << loop;
    // Its edits are the user's actions: kept from their click, whatever setup does.
    loop->countWith(_pageService.userActions());
}

// The list holds guarded pointers: a loop destroyed since reads as null and is left out, so loops
// may go before the context does.
QList<SaveLoop*> SetupContext::loops() const {
    QList<SaveLoop*> live;
    for (const auto& loop : _loops)
        if (loop) live << loop.data();
    return live;
}

void SetupContext::setRoomColumn(std::optional<QString> title) {
    // No title and an empty title differ here: going from none to "" does emit.
    if (_roomColumn == title) return;
    _roomColumn = std::move(title);
    emit valuesChanged();
}

void SetupContext::setStatusLists(QList<models::StatusList> lists) {
    if (_statusLists == lists) return;
    _statusLists = std::move(lists);
    emit valuesChanged();
}

void SetupContext::setSoundPack(models::SoundPack pack) {
    if (_soundPack == pack) return;
    _soundPack = pack;
    emit valuesChanged();
}

}  // namespace corvane::screens::setup
