/*
 * Runs one bar at a time through entering, shown and leaving. `_showNext` takes the first entry of
 * the queue, builds its view and starts the slide; `_slideFinished` then starts the timer, and a
 * timeout, a press or a caller leads to `hideCurrent`, which runs the same slide back. Each normal
 * end passes through `_finishCurrent`, which clears the current bar before it calls `_showNext`
 * again. The hold cuts across this: `_holdChanged` empties the screen when it begins and restarts
 * the queue when it ends.
 */
#include "ui/snack_bar_messenger.h"

#include "ui/overlay_hold.h"
#include "ui/snack_bar_view.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace corvane::ui {

SnackBarMessenger::SnackBarMessenger(QWidget* host, SnackBarTimings timings)
    : QObject(host), _host(host), _timings(timings) {
    setObjectName(QStringLiteral("snack-bar-messenger"));
    if (host) host->installEventFilter(this);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { hideCurrent(SnackBarClosedReason::timeout); });
}

// One animation serves both directions, so the phase tells which slide has ended. The id check
// ignores a signal that belongs to an earlier bar.
void SnackBarMessenger::_slideFinished(quint64 id) {
    if (!_current || _current->id != id) return;
    if (_phase == Phase::entering) {
        _phase = Phase::shown;
        const SnackBar& bar = _current->bar;
        if (!bar.stays()) _timer.start(bar.duration);
        emit shown(id);
    } else if (_phase == Phase::leaving) {
        _finishCurrent(_leavingReason);
    }
}

double SnackBarMessenger::_shownFraction() const {
    if (!_slide) return 0.0;
    const QVariant value = _slide->currentValue();
    return value.isValid() ? value.toDouble() : 0.0;
}

SnackBarMessenger::~SnackBarMessenger() {
    // The window is going: nobody is left to tell.
    _timer.stop();
    // The view is a child of the host and may already be gone; the QPointer is null then.
    if (_view) delete _view.data();
}

// Climbs from the widget and looks only at direct children on each level, so the nearest messenger
// wins and one deeper in a sibling branch is not picked up.
SnackBarMessenger* SnackBarMessenger::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* messenger = w->findChild<SnackBarMessenger*>(QString(), Qt::FindDirectChildrenOnly)) return messenger;
    return nullptr;
}

// Looks for the hold on each call until one is found, and connects to it at that moment. Without a
// hold the window counts as free.
bool SnackBarMessenger::_held() {
    if (!_hold) {
        _hold = OverlayHold::of(_host);
        if (_hold) connect(_hold, &OverlayHold::heldChanged, this, &SnackBarMessenger::_holdChanged);
    }
    return _hold && _hold->held();
}

void SnackBarMessenger::_holdChanged(bool held) {
    if (!held) {
        // On a later turn: the holder is still in its own change.
        QTimer::singleShot(0, this, [this] {
            if (!_held()) _showNext();
        });
        return;
    }
    const QList<Entry> waiting = std::exchange(_queue, {});
    QList<Entry> dropped;
    for (const Entry& entry : waiting) (entry.bar.stays() ? _queue : dropped).append(entry);
    if (_current) {
        const bool leavingForGood = _phase == Phase::leaving && !_steppingAside;
        if (_current->bar.stays() && !leavingForGood) {
            // Not closed: it comes back once the window is free.
            if (_slide) _slide->stop();
            _timer.stop();
            _steppingAside = false;
            if (_view) {
                _view->hide();
                _view->deleteLater();
                _view = nullptr;
            }
            // Put in front, so it is the first to show after the hold.
            _queue.prepend(std::move(*_current));
            _current.reset();
        } else {
            _steppingAside = false;
            removeCurrent(leavingForGood ? _leavingReason : SnackBarClosedReason::remove);
        }
    }
    // A callback may destroy the messenger. The loop walks a local list and passes the guarded
    // pointer, so the remaining `onClosed` calls still run, without the signal.
    const QPointer<SnackBarMessenger> self(this);
    for (const Entry& entry : dropped) _notifyClosed(entry, SnackBarClosedReason::remove, self);
}

// The bar is queued before a yielding one starts to leave, which fixes their order. With A
// yielding on screen, showing B makes the queue [B]; when A has slid out, `_finishCurrent` makes
// it [B, A] and B comes in, then A after it. While the window is held, a staying bar just waits,
// as `_showNext` does nothing then.
quint64 SnackBarMessenger::show(SnackBar bar) {
    const quint64 id = _nextId++;
    if (_held() && !bar.stays()) {
        // Over an emergency a passing note would only cover it; it is dropped unseen.
        _notifyClosed(Entry{id, std::move(bar)}, SnackBarClosedReason::remove, this);
        return id;
    }
    _queue.append(Entry{id, std::move(bar)});
    if (!_current) {
        _showNext();
    } else if (_current->bar.yields && _current->bar.stays() && _phase != Phase::leaving) {
        _steppingAside = true;
        hideCurrent(SnackBarClosedReason::hide);
    }
    return id;
}

bool SnackBarMessenger::hasBar(const QString& text) const {
    if (_current && _current->bar.text == text) return true;
    return std::any_of(_queue.cbegin(), _queue.cend(), [&text](const Entry& e) { return e.bar.text == text; });
}

quint64 SnackBarMessenger::currentId() const { return _current ? _current->id : 0; }

QString SnackBarMessenger::currentText() const { return _current ? _current->bar.text : QString(); }

void SnackBarMessenger::_showNext() {
    if (_current || _queue.isEmpty() || !_host || _held()) return;
    _current = std::make_unique<Entry>(_queue.takeFirst());
    _view = new SnackBarView(_current->bar, _host);
    connect(_view, &SnackBarView::actionPressed, this, [this, id = _current->id] {
        if (currentId() != id) return;
        // Copy: the callback may show or hide bars itself.
        const std::function<void()> onPressed = _current->bar.action->onPressed;
        hideCurrent(SnackBarClosedReason::action);
        // Runs last, since the callback may change the queue or the current bar.
        if (onPressed) onPressed();
    });
    connect(_view, &SnackBarView::closePressed, this, [this, id = _current->id] {
        if (currentId() == id) hideCurrent(SnackBarClosedReason::dismiss);
    });
    _phase = Phase::entering;
    _slide = new QVariantAnimation(_view);
    _slide->setStartValue(0.0);
    _slide->setEndValue(1.0);
    _slide->setEasingCurve(QEasingCurve::OutCubic);
    _slide->setDuration(std::max(1, int(_timings.enter.count())));
    connect(_slide, &QVariantAnimation::valueChanged, this, [this] { _place(); });
    connect(_slide, &QVariantAnimation::finished, this, [this, id = _current->id] { _slideFinished(id); });
    // Placed before it is shown: the fraction is still 0, so the bar starts below the host's edge
    // and does not flash elsewhere.
    _place();
    _view->show();
    _view->raise();
    _slide->start();
}

void SnackBarMessenger::hideCurrent(SnackBarClosedReason reason) {
    // A bar that is already leaving keeps its first reason.
    if (!_current || _phase == Phase::leaving) return;
    _timer.stop();
    if (!_slide) return removeCurrent(reason);
    // A bar caught while coming in turns back from where it stands, in a matching share of the
    // time: at 0.5 with an exit of 200 ms it takes 100 ms.
    const double at = _phase == Phase::shown ? 1.0 : _shownFraction();
    _slide->stop();
    _phase = Phase::leaving;
    _leavingReason = reason;
    _slide->setStartValue(at);
    _slide->setEndValue(0.0);
    _slide->setEasingCurve(QEasingCurve::InCubic);
    // Never at once: a caller can rely on the bar still being there on return.
    _slide->setDuration(std::max(1, int(double(_timings.exit.count()) * at)));
    _slide->start();
}

void SnackBarMessenger::removeCurrent(SnackBarClosedReason reason) {
    if (!_current) return;
    // Stopping the animation early emits no `finished`, so `_finishCurrent` runs once, from here.
    if (_slide) _slide->stop();
    _timer.stop();
    _finishCurrent(reason);
}

void SnackBarMessenger::clear() {
    // A bar stepping aside goes for good with the rest.
    _steppingAside = false;
    // The queue is emptied before the callbacks run, so a bar that one of them shows is not among
    // those dropped.
    const QList<Entry> dropped = std::exchange(_queue, {});
    for (const Entry& entry : dropped) _notifyClosed(entry, SnackBarClosedReason::remove, this);
    hideCurrent(SnackBarClosedReason::hide);
}

void SnackBarMessenger::_finishCurrent(SnackBarClosedReason reason) {
    std::unique_ptr<Entry> done = std::move(_current);
    if (_view) {
        _view->hide();
        // Deleted later because this can run inside a signal of the view's own animation.
        _view->deleteLater();
        _view = nullptr;
    }
    // Only the reason `hide` brings the bar back; removing it while it steps aside closes it.
    if (std::exchange(_steppingAside, false) && done && reason == SnackBarClosedReason::hide) {
        // Not closed: it comes back after the bars that made it step aside.
        _queue.append(std::move(*done));
        _showNext();
        return;
    }
    const QPointer<SnackBarMessenger> self(this);
    // The next bar is up before anyone hears of this one, so a listener sees
    // the queue as it now is.
    _showNext();
    if (done) _notifyClosed(std::move(*done), reason, self);
}

// Takes the entry by value and is static, so nothing here depends on the messenger outliving
// `onClosed`; the signal follows only if it did.
void SnackBarMessenger::_notifyClosed(Entry entry, SnackBarClosedReason reason, SnackBarMessenger* self) {
    const QPointer<SnackBarMessenger> guard(self);
    if (entry.bar.onClosed) entry.bar.onClosed(reason);
    if (guard) emit guard->closed(entry.id, reason);
}

void SnackBarMessenger::_place() {
    if (!_view || !_host) return;
    const int height = _view->heightForWidth(snackBarWidth(_host->width()));
    const double shown = _phase == Phase::shown ? 1.0 : _shownFraction();
    _view->setGeometry(snackBarRect(_host->size(), height, shown));
}

bool SnackBarMessenger::eventFilter(QObject* watched, QEvent* event) {
    // The bar is no part of a layout, so it has to be placed anew when the host changes size. The
    // event itself goes on to the host.
    if (watched == _host && event->type() == QEvent::Resize) _place();
    return QObject::eventFilter(watched, event);
}

}  // namespace corvane::ui
