/*
 * Moves the window between full size and the mini panel while keeping the wish behind it in
 * _desktopIntent, apart from what the window really shows. A mode change raises _desktopGen, sets
 * the intent, waits for the window service and then saves or reports the failure. After each wait
 * a step compares its generation with the current one and gives up if a newer change has begun.
 * Emergencies and sending from the panel use intents of their own, which the resume methods look
 * for before they return to mini.
 */
#include "screens/main/desktop/desktop_intents.h"

#include "platform/exception_text.h"
#include "platform/window_ops.h"
#include "screens/main/shell/main_log.h"
#include "services/device/alert_store.h"
#include "services/window/window_service.h"
#include "ui/snack_bar_messenger.h"

#include <QLoggingCategory>

namespace corvane::screens {

using services::WindowMode;

const QString DesktopIntents::kChangeFailedNote = QStringLiteral("Window change failed. Use Full to retry.");
const QString DesktopIntents::kChangeFailedBar = QStringLiteral("Could not change the window size. Try Mini again.");
const QString DesktopIntents::kSaveFailed = QStringLiteral("Window choice could not be saved.");

DesktopIntents::DesktopIntents(DesktopIntentsDeps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)), _intentSave(this) {
    if (_deps.window) {
        // Taken before connecting, so a panel already on show is not reported as newly entered at
        // the first state change.
        _panelWasShowing = showsPanel();
        connect(_deps.window, &services::WindowService::windowStateChanged, this,
                &DesktopIntents::_onWindowStateChanged);
    }
}

// Steps still running see a new generation and do nothing more; the window is
// put back by dispose(), which the screen calls while the window service lives.
DesktopIntents::~DesktopIntents() { ++_desktopGen; }

// Reports the window's actual state, which can differ from the intent while a change is running or
// after one failed.
bool DesktopIntents::showsPanel() const {
    if (_deps.touchLook || !_deps.window) return false;
    return _deps.window->windowState().showsPanel();
}

void DesktopIntents::_setIntent(DesktopIntent intent) {
    _desktopIntent = std::move(intent);
    emit changed();
}

void DesktopIntents::_setNote(std::optional<QString> note) {
    _panelNote = std::move(note);
    emit changed();
}

void DesktopIntents::_showBar(const QString& text) {
    if (!_deps.messenger) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = kNoteDuration;
    _deps.messenger->show(std::move(bar));
}

QCoro::Task<void> DesktopIntents::dispose() {
    if (_disposed) co_return;
    _disposed = true;
    // Raised before the window is put back, so a step still waiting stops instead of saving or
    // reporting. The stored preference is left as it is.
    ++_desktopGen;
    if (!_deps.window || _deps.touchLook) co_return;
    // After the wait below no member is used, so the object itself need not outlive it.
    services::WindowService* window = _deps.window;
    co_await window->setWindowMode(WindowMode::normal);
}

QCoro::Task<void> DesktopIntents::toggleMiniWindow() {
    if (_deps.touchLook) co_return;
    // The direction follows what is on screen, not the intent, so after a failed change to mini
    // the next toggle tries mini again.
    co_await chooseDesktopMode(showsPanel() ? WindowMode::normal : WindowMode::mini);
}

QCoro::Task<bool> DesktopIntents::chooseDesktopMode(WindowMode mode, std::optional<DesktopIntent> intent) {
    if (_deps.touchLook || !_deps.window) co_return false;
    const platform::LifeWatch life = _life.watch();
    // Say mini runs as generation 5 and the user picks full, which becomes 6. When the first call
    // resumes, 5 no longer matches, so it returns false and neither saves nor shows a note.
    const int gen = ++_desktopGen;
    _panelNote.reset();
    // Set before the window moves, so listeners to its state changes already find the new intent.
    // Without an explicit intent the mode decides it.
    _setIntent(intent ? *intent : (mode == WindowMode::mini ? DesktopIntent(PanelDesktop{}) : FullDesktop{}));
    const bool ok = co_await _deps.window->setWindowMode(mode);
    if (!life.alive() || gen != _desktopGen) co_return false;
    if (ok) {
        co_await persistDesktopIntent(gen);
    } else {
        // The intent stays: the note tells the user to retry.
        _setNote(kChangeFailedNote);
        // The note belongs to the panel, so when the panel is not showing the failure is also told
        // in a bar.
        if (!showsPanel()) _showBar(kChangeFailedBar);
    }
    // Saving waited too, so a newer choice may have come in since. A failed save does not change
    // the result: the window did move.
    co_return ok&& life.alive() && gen == _desktopGen;
}

QCoro::Task<void> DesktopIntents::persistDesktopIntent(int generation) {
    const platform::LifeWatch life = _life.watch();
    // Saves queue here, and the check after the wait drops one whose choice has been overtaken in
    // the meantime.
    platform::TaskChain::Turn turn = co_await _intentSave.enter();
    if (!life.alive() || generation != _desktopGen || !_deps.prefs) co_return;
    services::AlertStore store(*_deps.prefs);
    // Anything but FullDesktop is stored as mini. While sending from the panel or during an
    // emergency the window is normal, yet the next start brings the panel back.
    const bool mini = !std::holds_alternative<FullDesktop>(_desktopIntent);
    const services::AlertStore::Status status = co_await store.setMiniWindow(mini);
    if (status) co_return;
    qCWarning(lcDesktop).noquote() << "Window preference was not saved:" << status.error().message;
    if (!life.alive() || generation != _desktopGen) co_return;
    _setNote(kSaveFailed);
    if (!showsPanel()) _showBar(kSaveFailed);
}

QCoro::Task<void> DesktopIntents::applyMiniWindow() {
    if (_deps.touchLook || !_deps.window) co_return;
    const platform::LifeWatch life = _life.watch();
    // Read without raising it: a choice the user makes while the preference loads gets a higher
    // generation and wins over the stored one.
    const int gen = _desktopGen;
    bool mini = false;
    if (_deps.prefs) {
        services::AlertStore store(*_deps.prefs);
        mini = co_await store.miniWindow();
    }
    if (!life.alive() || gen != _desktopGen) co_return;
    _setIntent(mini ? DesktopIntent(PanelDesktop{}) : FullDesktop{});
    if (!mini) co_return;
    // The mini intent is already set at this point, so suspendMiniForEmergency turns it into a
    // pending return and the panel can come back after the emergency.
    if (auto page = _deps.incomingEmergency ? _deps.incomingEmergency() : std::nullopt) {
        models::NotifySignalBroadcasted emergency = *page;
        co_await suspendMiniForEmergency(std::move(emergency));
        co_return;
    }
    const bool ok = co_await _deps.window->setWindowMode(WindowMode::mini);
    if (!ok && life.alive() && gen == _desktopGen) _setNote(kChangeFailedNote);
}

QCoro::Task<void> DesktopIntents::suspendMiniForEmergency(models::NotifySignalBroadcasted page) {
    if (_deps.touchLook || !_deps.window) co_return;
    // With the full intent and no panel on show there is nothing to suspend. If the panel still
    // shows, the window has to be enlarged even though full was chosen.
    if (std::holds_alternative<FullDesktop>(_desktopIntent) && !showsPanel()) co_return;
    const platform::LifeWatch life = _life.watch();
    const int gen = ++_desktopGen;
    _panelNote.reset();
    // The page's id is kept so that only the end of this same emergency brings the panel back.
    // With the full intent no return is planned.
    if (!std::holds_alternative<FullDesktop>(_desktopIntent))
        _setIntent(EmergencyReturningToPanel{page.signalId()});
    else
        emit changed();
    services::WindowService* window = _deps.window;
    // A failure to raise the window is logged and does not stop the change to normal mode below.
    try {
        co_await window->bounded(window->ops().showAndFocus(), "showAndFocus");
    } catch (...) {
        qCWarning(lcDesktop).noquote() << "Emergency window restore failed:"
                                       << platform::exceptionText(std::current_exception());
    }
    if (!life.alive() || gen != _desktopGen) co_return;
    // The emergency may have ended or been replaced by another page during the wait; then the
    // window keeps its mode.
    const auto incoming = _deps.incomingEmergency ? _deps.incomingEmergency() : std::nullopt;
    if (!incoming || incoming->signalId() != page.signalId()) co_return;
    const bool ok = co_await window->setWindowMode(WindowMode::normal);
    if (!life.alive() || gen != _desktopGen) co_return;
    if (ok)
        co_await persistDesktopIntent(gen);
    else
        _setNote(kChangeFailedNote);
}

QCoro::Task<void> DesktopIntents::resumeMiniAfterEmergency(models::NotifySignalBroadcasted page) {
    if (_deps.touchLook || !_deps.window) co_return;
    // Any other choice made during the emergency has replaced this intent, so the panel does not
    // return against it. The pointer reaches into _desktopIntent and must be read before
    // _setIntent overwrites it.
    const auto* waiting = std::get_if<EmergencyReturningToPanel>(&_desktopIntent);
    if (!waiting || waiting->signalId != page.signalId()) co_return;
    const platform::LifeWatch life = _life.watch();
    const int gen = ++_desktopGen;
    _setIntent(PanelDesktop{});
    // Nothing is saved: the stored choice already says mini.
    const bool ok = co_await _deps.window->setWindowMode(WindowMode::mini);
    if (!ok && life.alive() && gen == _desktopGen) _setNote(kChangeFailedNote);
}

QCoro::Task<void> DesktopIntents::resumeMiniAfterSend() {
    if (_deps.touchLook || !std::holds_alternative<SendingFromPanel>(_desktopIntent)) co_return;
    const platform::LifeWatch life = _life.watch();
    // Without a preference store the panel comes back after sending.
    bool back = true;
    if (_deps.prefs) {
        services::AlertStore store(*_deps.prefs);
        back = co_await store.miniAfterSend();
    }
    // The intent is tested again because the user may have chosen another mode while the
    // preference was read.
    if (!back || !life.alive() || !std::holds_alternative<SendingFromPanel>(_desktopIntent)) co_return;
    co_await chooseDesktopMode(WindowMode::mini);
}

void DesktopIntents::_onWindowStateChanged(const services::DesktopWindowState&) {
    const bool shows = showsPanel();
    // Only the step from hidden to showing clears the bars and reports the entry; further state
    // changes while the panel shows just emit changed.
    if (shows && !_panelWasShowing) {
        if (_deps.messenger) {
            _deps.messenger->clear();
            _deps.messenger->removeCurrent();
        }
        emit panelEntered();
    }
    _panelWasShowing = shows;
    emit changed();
}

}  // namespace corvane::screens
