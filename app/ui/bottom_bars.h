#pragma once

// The main screen's bottom bars on top of the window's messenger: the send
// failure bar, the undo bars of automatic patient moves that wait behind it,
// plain notes and red notes. One object per screen, shared by the parts of the
// screen that show bars, so that an undo bar knows whether a failure bar is up.

#include "models/core/timestamp.h"
#include "ui/snack_bar.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane::ui {

class SnackBarMessenger;

class BottomBars final : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<models::Timestamp()>;

    static constexpr std::chrono::milliseconds kUndoBarDuration{8000};
    static constexpr const char* kUndoBarKey = "undo-bar";

    // Without a messenger nothing shows, but the bookkeeping still runs. `now` is
    // the device clock (the wall clock when empty).
    explicit BottomBars(SnackBarMessenger* messenger, Clock now = {}, QObject* parent = nullptr);

    SnackBarMessenger* messenger() const;
    void setMessenger(SnackBarMessenger* messenger);

    // A failure bar is shown through the messenger; undo bars shown while it is up
    // wait behind it and count as live only from its closing on.
    quint64 showFailureBar(SnackBar bar);
    bool failureBarShowing() const { return _failureBarShowing; }

    // An 8-second bar with "Undo".
    void showUndoBar(const QString& text, std::function<void()> undo);
    // Shown and not yet expired or closed.
    bool undoBarLive() const;
    std::optional<models::Timestamp> undoBarUntil() const { return _undoBarUntil; }
    bool undoQueued() const { return _undoQueuedGen.has_value(); }

    // A plain note; it replaces the showing bar unless a failure bar is up.
    void showNote(const QString& text);
    // A red note that does not persist; replaces the showing bar like a note, but
    // waits behind a live or waiting undo bar.
    void showRedNote(const QString& text);

signals:
    void undoBarChanged();

private:
    models::Timestamp _now() const;
    void _hideCurrentUnlessFailure();

    QPointer<SnackBarMessenger> _messenger;
    Clock _clock;
    int _failureBarGen = 0;
    bool _failureBarShowing = false;
    int _undoBarGen = 0;
    std::optional<int> _undoQueuedGen;
    std::optional<models::Timestamp> _undoBarUntil;
};

}  // namespace corvane::ui
