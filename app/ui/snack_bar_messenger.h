#pragma once

#include "ui/snack_bar.h"
#include "ui/snack_bar_view.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <chrono>
#include <memory>

class QWidget;

namespace corvane::ui {

class OverlayHold;

// How long a bar takes to come in and go out; tests shorten them.
struct SnackBarTimings {
    std::chrono::milliseconds enter{250};
    std::chrono::milliseconds exit{200};
};

// The snack bars of one window: one bar shows at a time at the bottom of the
// host, later ones wait in a queue. The messenger lives with the window's root,
// not with a screen, so a bar outlives the screen that showed it; screens take
// it with `of` before they wait and check the QPointer after.
//
// While the window is held (an emergency takeover shows, see OverlayHold) no bar
// shows, so none covers the takeover's controls: a timed bar is dropped unseen
// (closed as removed), the showing one too, and a staying bar (a failure with its
// RETRY) steps aside and waits, with the bars shown meanwhile, until the hold ends.
class SnackBarMessenger final : public QObject {
    Q_OBJECT

public:
    explicit SnackBarMessenger(QWidget* host, SnackBarTimings timings = {});
    ~SnackBarMessenger() override;

    // The messenger of the window the widget is in; null without one.
    static SnackBarMessenger* of(const QWidget* widget);

    // Queues the bar; it shows at once when none is showing, or in place of a
    // showing bar that yields. Answers the bar's id.
    quint64 show(SnackBar bar);
    // Whether a bar with this text is showing or waiting.
    bool hasBar(const QString& text) const;
    // The showing bar leaves with its exit animation; the next one follows.
    void hideCurrent(SnackBarClosedReason reason = SnackBarClosedReason::hide);
    // The showing bar goes at once, without animation; the next one follows.
    void removeCurrent(SnackBarClosedReason reason = SnackBarClosedReason::remove);
    // Drops every queued bar (closed as removed) and hides the showing one.
    void clear();

    bool isShowing() const { return _current != nullptr; }
    // The id of the showing bar, 0 when none.
    quint64 currentId() const;
    QString currentText() const;
    int queued() const { return int(_queue.size()); }
    SnackBarView* currentView() const { return _view; }
    // Whether a bar has finished coming in and is not leaving.
    bool isInPlace() const { return _current && _phase == Phase::shown; }
    // Whether the showing bar's duration is counting down.
    bool isCounting() const { return _timer.isActive(); }

signals:
    // A bar is fully in place (its timer starts now).
    void shown(quint64 id);
    void closed(quint64 id, corvane::ui::SnackBarClosedReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        quint64 id = 0;
        SnackBar bar;
    };
    enum class Phase { entering, shown, leaving };

    void _showNext();
    void _slideFinished(quint64 id);
    double _shownFraction() const;
    void _place();
    void _finishCurrent(SnackBarClosedReason reason);
    // The window's hold, followed once found; whether it holds now.
    bool _held();
    void _holdChanged(bool held);
    static void _notifyClosed(Entry entry, SnackBarClosedReason reason, SnackBarMessenger* self);

    QPointer<QWidget> _host;
    SnackBarTimings _timings;
    QList<Entry> _queue;
    std::unique_ptr<Entry> _current;
    QPointer<SnackBarView> _view;
    Phase _phase = Phase::entering;
    SnackBarClosedReason _leavingReason = SnackBarClosedReason::hide;
    // The showing bar is leaving to make way, and comes back after the bars that wait.
    bool _steppingAside = false;
    // One animation per bar, owned by its view, so a bar that finishes can
    // start the next one's entrance from inside its own finished signal.
    QPointer<QVariantAnimation> _slide;
    QTimer _timer;
    quint64 _nextId = 1;
    QPointer<OverlayHold> _hold;
};

}  // namespace corvane::ui
