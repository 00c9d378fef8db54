/*
 * Sends the page composed on the board and reports how it went. send() gathers the picks and text,
 * posts them, then follows one of three paths: a failed post, an ordinary page, or an answer that
 * still has to be acknowledged. The failed page is remembered between calls so that an identical
 * resend keeps its id. The controller may be destroyed or its screen covered at a suspension, so a
 * resumed send checks its life watch before it touches a member, then whether the screen still
 * lives or is shown.
 */
#include "screens/main/board/board_send_controller.h"

#include "platform/unawaited_task.h"
#include "services/page/page_service.h"
#include "ui/bottom_bars.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_styles.h"

#include <QDebug>

namespace corvane::screens {

using namespace std::chrono_literals;

BoardSendController::BoardSendController(BoardSendDeps deps, models::BoardSelection& selection, QObject* parent)
    : QObject(parent), _deps(std::move(deps)), _selection(selection) {
    Q_ASSERT(_deps.page);
    if (!_deps.bars) _ownBars = std::make_unique<ui::BottomBars>(_deps.messenger.data());
    _bars = _deps.bars ? _deps.bars : _ownBars.get();
    // A latch: the handler only sets the flag, and send() reads it after a failed post to choose
    // between a plain note and the RETRY bar.
    connect(&_deps.page->events(), &services::PageEvents::sessionExpired, this, [this] { _sessionEnded = true; });
}

// Ending the token makes a suspended send() see its watch as dead and return without touching
// members.
BoardSendController::~BoardSendController() { _life.end(); }

bool BoardSendController::failureBarShowing() const { return _bars->failureBarShowing(); }

bool BoardSendController::_alive() const { return !_deps.shown || _deps.shown(); }

bool BoardSendController::_live() const { return !_deps.live || _deps.live(); }

bool BoardSendController::_compactPanel() const { return _deps.compactPanelShows && _deps.compactPanelShows(); }

void BoardSendController::_hideNote() {
    if (_deps.messenger) _deps.messenger->hideCurrent();
}

void BoardSendController::_note(const QString& text, std::chrono::milliseconds duration,
                                std::optional<QColor> background) {
    // Without a messenger the outcome is silent, but sending itself goes on as usual.
    if (!_deps.messenger) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = duration;
    bar.background = background;
    if (_compactPanel()) bar.textPixelSize = ui::textPixels(ui::TextStyle::small);
    _deps.messenger->show(std::move(bar));
}

void BoardSendController::retry(QPointer<BoardSendController> controller) {
    // The pointer is tested first because the bar holding RETRY can outlive the controller; only
    // then may a member be called.
    if (!controller || !controller->_alive()) {
        qDebug().noquote() << "[MainScreen] _send ignored: this screen is gone. A failure bar outlived its session "
                              "and its RETRY was pressed.";
        return;
    }
    platform::startUnawaited(controller->send(), QStringLiteral("board send controller: send"));
}

QCoro::Task<void> BoardSendController::send() {
    if (!_alive()) {
        qDebug().noquote() << "[MainScreen] _send ignored: this screen is gone. A failure bar outlived its session "
                              "and its RETRY was pressed.";
        co_return;
    }
    // A call made while a post is under way is dropped, not queued.
    if (_sending) co_return;
    const platform::LifeWatch life = _life.watch();
    _hideNote();
    const QString message = _selection.composeText().trimmed();
    if (message.isEmpty()) {
        _note(kEmptyNote, 2s);
        co_return;
    }
    QStringList values;
    QStringList sounds;
    // Both lists get one entry per picked item in the same order, so sounds[i] belongs to
    // values[i]. The comparison with the failed page below depends on that order too.
    for (const auto& column : _selection.selectedColumns()) {
        for (const auto& entry : column.items) {
            values.append(entry.value);
            sounds.append(entry.sound);
        }
    }
    // Decided before the post, because a successful send resets the picks this depends on.
    const bool answer = !_selection.anyPick() && _deps.typedAnswer && _deps.typedAnswer(message);

    services::PageRequest request;
    request.values = values;
    request.message = message;
    request.composedSounds = sounds;
    // The same page again after a failed post keeps its id (and its channel).
    if (_failedPage && _failedPage->values == values && _failedPage->message == message &&
        _failedPage->sounds == sounds) {
        // Values, message and sounds must all match. After "Help" failed, "Help" goes out under
        // the old id, while "Help now" carries no resend id.
        request.resendSignalId = _failedPage->signalId;
        if (!_failedPage->channelId.isEmpty()) request.channelIdOverride = _failedPage->channelId;
    }

    _sending = true;
    emit sendingChanged(true);
    services::SignalRPageService* page = _deps.page;
    const services::PageSendResult result = co_await page->sendPage(request);
    if (!life.alive()) co_return;
    // Cleared before the check for a living screen; returning first would leave the flag set and
    // block later sends.
    _sending = false;
    emit sendingChanged(false);
    // What the answer changes applies also while another screen covers this one; its
    // notes and bars only show while this one is shown.
    if (!_live()) co_return;

    if (!result.posted) {
        // A page that was built keeps its id for the next try; one never built has none yet.
        if (!result.signalId.isEmpty())
            _failedPage = FailedPage{values, message, sounds, result.signalId, result.channelId};
        // The failed page is already stored here, so a send after the user returns can still reuse
        // its id although no bar was shown.
        if (!_alive()) co_return;
        if (_sessionEnded) {
            // The sign-in screen comes next: no RETRY that could only fail.
            _note(kSessionEndedText, 6s, ui::sharedMarks().failure);
            co_return;
        }
        ui::SnackBar bar;
        bar.text = _compactPanel() ? kFailedCompactText : kFailedText;
        if (_compactPanel()) bar.textPixelSize = ui::textPixels(ui::TextStyle::small);
        bar.background = ui::sharedMarks().failure;
        bar.duration = ui::kSnackBarPersistentDuration;
        bar.key = kFailureBarKey;
        // The watch is asked when RETRY is pressed, not now. A dead one passes null, which retry()
        // logs and ignores. A live one runs send() again on whatever is composed by then.
        bar.action =
            ui::SnackBarAction{QStringLiteral("RETRY"), [life, this] { retry(life.alive() ? this : nullptr); }};
        _showFailureBar(std::move(bar));
        co_return;
    }

    // Forgetting the failed page means that the same text sent later counts as a new page.
    _failedPage.reset();
    _selection.resetCompose();
    emit composeReset();
    emit sent(result.signalId);
    if (!answer) {
        if (!_compactPanel() && _alive()) _note(QStringLiteral("Sent"), 1s);
        // Runs even while another screen covers this one; message and values are local copies, so
        // the reset above did not empty them.
        if (_deps.afterSent) _deps.afterSent(message, values);
        // The compact panel comes back only over a shown main screen.
        if (_deps.afterAnySend && _alive()) _deps.afterAnySend();
        co_return;
    }

    if (!_alive()) co_return;
    bool acknowledged = false;
    if (_deps.completeAnswer) {
        // The copy lives in this coroutine's frame, so the callable outlasts _deps if the
        // controller goes while it is suspended.
        const std::function<QCoro::Task<bool>(QString)> complete = _deps.completeAnswer;
        acknowledged = co_await complete(message);
        if (!life.alive() || !_alive()) co_return;
    }
    if (_deps.afterAnySend) _deps.afterAnySend();
    const bool undoLive = _deps.undoBarLive && _deps.undoBarLive();
    // An acknowledged answer needs no note when the undo bar or the compact panel is there.
    // Otherwise a note follows; without a completeAnswer callback the answer counts as not
    // acknowledged.
    if (acknowledged && (undoLive || _compactPanel())) co_return;
    _hideNote();
    if (_compactPanel()) {
        _note(QStringLiteral("Not recorded"), 6s, ui::sharedMarks().failure);
    } else if (acknowledged) {
        _note(QStringLiteral("Sent: \"%1\"").arg(message), 2s);
    } else {
        _note(QStringLiteral("Sent, but not acknowledged: \"%1\"").arg(message), 6s, ui::sharedMarks().failure);
    }
}

void BoardSendController::_showFailureBar(ui::SnackBar bar) { _bars->showFailureBar(std::move(bar)); }

}  // namespace corvane::screens
