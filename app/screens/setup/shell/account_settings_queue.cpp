#include "screens/setup/shell/account_settings_queue.h"

#include "screens/setup/shell/setup_log.h"
#include "screens/setup/shell/setup_task.h"
#include "services/page/page_service.h"

#include <QLoggingCategory>

namespace corvane::screens::setup {

namespace {
constexpr std::chrono::milliseconds kAccountChangeFailedNote{4000};
}  // namespace

AccountSettingsQueue::AccountSettingsQueue(services::SignalRPageService& pageService, ui::SnackBarMessenger* messenger,
                                           QObject* parent)
    : QObject(parent), _pageService(pageService), _messenger(messenger) {}

AccountSettingsQueue::~AccountSettingsQueue() { _life.end(); }

void AccountSettingsQueue::setRead(std::optional<models::AccountSettings> settings) {
    // A read that crossed a change in flight would show the account as it was
    // before that change: the drain's own read and write are newer.
    if (settings && !quiet()) return;
    if (settings) {
        _known = std::move(settings);
        _state = SectionState::ready;
    } else if (!_known) {
        _state = SectionState::error;
    }
    emit changed();
}

void AccountSettingsQueue::setLoading() {
    if (_state != SectionState::error) return;
    _state = SectionState::loading;
    emit changed();
}

void AccountSettingsQueue::change(Change change) {
    auto ticket = std::make_shared<services::UserAction>(_pageService.userActions().start(change.what));
    _work->changes << Counted{std::move(change), std::move(ticket)};
    if (!_work->saving) startSetupTask(_drain(), QStringLiteral("Account settings"));
    // No longer quiet: whoever waits for the writes (a quit, "Back") hears of it now.
    emit changed();
}

QCoro::Task<void> AccountSettingsQueue::_drain() {
    // Held here: the changes are written to their end when setup goes meanwhile.
    const std::shared_ptr<Work> work = _work;
    if (work->saving) co_return;
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger = _messenger;
    // Held weakly: the session's service goes with a sign-out or a quit, also while a read waits.
    const QPointer<services::SignalRPageService> service = &_pageService;
    work->saving = true;
    while (!work->changes.isEmpty()) {
        if (!service) {
            qCInfo(lcSetupScreen) << "the session went: account settings changes left unwritten.";
            for (const Counted& one : std::as_const(work->changes))
                one.ticket->giveUp(services::GiveUpReason::sessionClosed);
            work->changes.clear();
            break;
        }
        std::optional<models::AccountSettings> read;
        try {
            read = co_await service->settingsLayouts().accountSettingsChecked();
        } catch (const models::AccountSettingsUnreachable&) {
            read.reset();
        }
        // Every change made while the read was out rides on it: one wait for them all.
        work->batch = std::exchange(work->changes, {});
        bool ok = false;
        // Gone with a sign-out or a quit: nothing is written, and no note shows over what came next.
        bool sessionWent = !service;
        if (sessionWent) {
            qCInfo(lcSetupScreen) << "the session went while the account settings were read: not written.";
        } else if (read) {
            // Only their own fields change; what other screens own passes through as read.
            models::AccountSettings written = *read;
            for (const Counted& one : std::as_const(work->batch)) written = one.change.apply(written);
            // One write for the batch: made with the first change's pass, the others wait on it, counted.
            services::ActionPass pass = work->batch.first().ticket->pass();
            ok = co_await service->settingsLayouts().saveAccountSettings(std::move(pass), written);
            if (life.alive()) _known = ok ? written : *read;
            sessionWent = !service;
        }
        QStringList notes;
        for (const Counted& one : std::as_const(work->batch)) {
            if (ok) {
                one.ticket->release();
                continue;
            }
            one.ticket->giveUp(sessionWent ? services::GiveUpReason::sessionClosed : services::GiveUpReason::refused);
            if (sessionWent) continue;
            if (!notes.contains(one.change.failText)) notes << one.change.failText;
        }
        for (const QString& text : std::as_const(notes))
            SetupContext::noteOn(messenger, text, kAccountChangeFailedNote);
        work->batch.clear();
    }
    work->saving = false;
    if (life.alive()) emit changed();
}

}  // namespace corvane::screens::setup
