#include "screens/setup/shell/account_settings_queue.h"

#include "screens/setup/shell/setup_task.h"
#include "services/page/page_service.h"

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
    _changes << std::move(change);
    if (!_saving) startSetupTask(_drain(), QStringLiteral("Account settings"));
    // No longer quiet: whoever waits for the writes (a quit, "Back") hears of it now.
    emit changed();
}

QStringList AccountSettingsQueue::unfinished() const {
    QStringList out;
    for (const Change& one : _batch)
        out << one.what + (_batchSent ? QStringLiteral(" (sent, no answer yet)") : QString());
    for (const Change& one : _changes) out << one.what;
    return out;
}

QCoro::Task<void> AccountSettingsQueue::_drain() {
    if (_saving) co_return;
    const platform::LifeWatch life = _life.watch();
    QPointer<ui::SnackBarMessenger> messenger = _messenger;
    services::SignalRPageService& service = _pageService;
    _saving = true;
    while (life.alive() && !_changes.isEmpty()) {
        std::optional<models::AccountSettings> read;
        try {
            read = co_await service.settingsLayouts().accountSettingsChecked();
        } catch (const models::AccountSettingsUnreachable&) {
            read.reset();
        }
        if (!life.alive()) co_return;
        // Every change made while the read was out rides on it: one wait for them all.
        _batch = std::exchange(_changes, {});
        bool ok = false;
        if (read) {
            // Only their own fields change; what other screens own passes through as read.
            models::AccountSettings written = *read;
            for (const Change& one : std::as_const(_batch)) written = one.apply(written);
            _batchSent = true;
            ok = co_await service.settingsLayouts().saveAccountSettings(written);
            if (!life.alive()) co_return;
            _known = ok ? written : *read;
        }
        if (!ok) {
            QStringList notes;
            for (const Change& one : std::as_const(_batch))
                if (!notes.contains(one.failText)) notes << one.failText;
            for (const QString& text : std::as_const(notes))
                SetupContext::noteOn(messenger, text, kAccountChangeFailedNote);
        }
        _batch.clear();
        _batchSent = false;
    }
    _saving = false;
    emit changed();
}

}  // namespace corvane::screens::setup
