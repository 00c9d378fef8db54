/*
 * Keeps account of the failure and undo bars that the messenger shows. Each of these bars gets a
 * generation number, and its close handler compares that number with the current one, so the late
 * closing of an older bar leaves the state alone. An undo bar shown during a failure bar has no
 * deadline until the failure bar closes.
 */
#include "ui/bottom_bars.h"

#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"

namespace corvane::ui {

BottomBars::BottomBars(SnackBarMessenger* messenger, Clock now, QObject* parent)
    : QObject(parent), _messenger(messenger), _clock(std::move(now)) {}

SnackBarMessenger* BottomBars::messenger() const { return _messenger; }

void BottomBars::setMessenger(SnackBarMessenger* messenger) { _messenger = messenger; }

models::Timestamp BottomBars::_now() const { return _clock ? _clock() : models::Timestamp::now(); }

quint64 BottomBars::showFailureBar(SnackBar bar) {
    const int gen = ++_failureBarGen;
    _failureBarShowing = true;
    QPointer<BottomBars> self(this);
    // The caller's handler is wrapped, not replaced: it runs last, and also for a bar whose
    // generation is outdated.
    auto onClosed = std::move(bar.onClosed);
    bar.onClosed = [self, gen, onClosed](SnackBarClosedReason reason) {
        if (self && self->_failureBarGen == gen) {
            self->_failureBarShowing = false;
            // The queue and the deadline are settled before the signal, so its listeners read the
            // new state.
            const std::optional<int> queued = self->_undoQueuedGen;
            self->_undoQueuedGen.reset();
            // The undo bar that waited is shown now: its eight seconds start here.
            if (queued && *queued == self->_undoBarGen)
                self->_undoBarUntil = self->_now().addMSecs(kUndoBarDuration.count());
            emit self->undoBarChanged();
        }
        if (onClosed) onClosed(reason);
    };
    if (!_messenger) {
        // Nowhere to show it: it closes at once, so nothing waits behind it.
        bar.onClosed(SnackBarClosedReason::remove);
        return 0;
    }
    return _messenger->show(std::move(bar));
}

void BottomBars::showUndoBar(const QString& text, std::function<void()> undo) {
    // Raised before the current bar is hidden: the close handler of an older undo bar then finds
    // itself outdated and can't clear the new deadline.
    const int gen = ++_undoBarGen;
    if (_failureBarShowing) {
        _undoQueuedGen = gen;
        // Without a deadline undoBarLive() is false while the bar waits.
        _undoBarUntil.reset();
    } else {
        if (_messenger) _messenger->hideCurrent();
        _undoQueuedGen.reset();
        _undoBarUntil = _now().addMSecs(kUndoBarDuration.count());
    }
    emit undoBarChanged();

    SnackBar bar;
    bar.text = text;
    bar.duration = kUndoBarDuration;
    bar.key = QString::fromLatin1(kUndoBarKey);
    bar.action = SnackBarAction{QStringLiteral("Undo"), std::move(undo)};
    // The handler may outlive this object, so it holds it weakly.
    QPointer<BottomBars> self(this);
    bar.onClosed = [self, gen](SnackBarClosedReason) {
        if (!self || self->_undoBarGen != gen) return;
        self->_undoBarUntil.reset();
        self->_undoQueuedGen.reset();
        emit self->undoBarChanged();
    };
    if (_messenger) _messenger->show(std::move(bar));
}

// Compares with the clock at each call: a bar shown at 12:00:00 stops being live at 12:00:08, even
// if its closing has not been reported yet.
bool BottomBars::undoBarLive() const { return _undoBarUntil && _now() < *_undoBarUntil; }

void BottomBars::_hideCurrentUnlessFailure() {
    if (_messenger && !_failureBarShowing) _messenger->hideCurrent();
}

void BottomBars::showNote(const QString& text) {
    _hideCurrentUnlessFailure();
    SnackBar bar;
    bar.text = text;
    if (_messenger) _messenger->show(std::move(bar));
}

void BottomBars::showRedNote(const QString& text) {
    // It waits behind an undo bar as behind a failure bar: the undo must stay reachable.
    if (!undoBarLive() && !undoQueued()) _hideCurrentUnlessFailure();
    SnackBar bar;
    bar.text = text;
    bar.background = sharedMarks().note;
    if (_messenger) _messenger->show(std::move(bar));
}

}  // namespace corvane::ui
