/*
 * Carries the desk's signals to the navigator and the bars, and the navigator's stack changes back
 * to the desk. Hold, linger and reveal end with this object, while the note connections belong to
 * the messenger when there is one and so can go on after the screen. Each note passes through
 * showNote(), which drops it, shows it for a time, or keeps it up with a RETRY action.
 */
#include "screens/main/incoming/incoming_stage.h"

#include "services/incoming/arrival_notes.h"
#include "services/incoming/arrivals_desk.h"
#include "ui/bottom_bars.h"
#include "ui/navigator.h"
#include "ui/overlay_hold.h"
#include "ui/snack_bar_messenger.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/text_styles.h"

namespace corvane::screens {

namespace {

// No colour for a plain note: the bar is then left without a background of its own.
std::optional<QColor> backgroundOf(services::ArrivalNote::Tone tone) {
    switch (tone) {
        case services::ArrivalNote::Tone::acknowledged: return ui::sharedMarks().acknowledged;
        case services::ArrivalNote::Tone::failure: return ui::sharedMarks().failure;
        case services::ArrivalNote::Tone::plain: break;
    }
    return std::nullopt;
}

// A note in the window's messenger, a failure note in the screen's bar queue while it lives.
void showNote(ui::SnackBarMessenger* messenger, ui::BottomBars* bars, const services::ArrivalNote& note) {
    // Checked before hideFirst, so a note that yields to the undo bar also leaves the messenger's
    // current bar alone.
    if (note.yieldsToUndoBar && bars && bars->undoBarLive()) return;
    if (note.hideFirst && messenger) messenger->hideCurrent();
    ui::SnackBar bar;
    bar.text = note.text;
    bar.background = backgroundOf(note.tone);
    if (!note.failure) {
        if (!messenger) return;
        bar.duration = note.duration;
        messenger->show(std::move(bar));
        return;
    }
    // A failure keeps its bar up instead of using the note's duration, so that RETRY stays in
    // reach.
    bar.duration = ui::kSnackBarPersistentDuration;
    bar.persist = true;
    bar.action = ui::SnackBarAction{QStringLiteral("RETRY"), note.retry};
    if (note.small) bar.textPixelSize = ui::textPixels(ui::TextStyle::small);
    bar.key = QStringLiteral("incoming-failure-bar");
    // Once the bar queue is gone the failure still shows in the messenger; with neither, it is
    // dropped.
    if (bars)
        bars->showFailureBar(std::move(bar));
    else if (messenger)
        messenger->show(std::move(bar));
}

}  // namespace

IncomingStage::IncomingStage(services::ArrivalsDesk& desk, IncomingStageParts parts, QObject* parent)
    : QObject(parent), _parts(std::move(parts)) {
    connect(&desk, &services::ArrivalsDesk::holdChanged, this, &IncomingStage::_hold);
    connect(&desk, &services::ArrivalsDesk::lingerChanged, this, &IncomingStage::_linger);
    connect(&desk, &services::ArrivalsDesk::revealWanted, this, &IncomingStage::_reveal);
    // The notes outlive the screen (an acknowledgement's answer may come after it went):
    // the window's messenger, which outlives it too, keeps listening.
    QObject* listener = _parts.messenger ? static_cast<QObject*>(_parts.messenger) : this;
    // The note handlers may run after this object is gone, so they capture guarded pointers of
    // their own and never `this`; a destroyed bar part reads as null.
    const QPointer<ui::SnackBarMessenger> messenger = _parts.messenger;
    const QPointer<ui::BottomBars> bars = _parts.bars;
    connect(&desk.notes(), &services::ArrivalNotes::noteWanted, listener,
            [messenger, bars](const services::ArrivalNote& note) { showNote(messenger, bars, note); });
    connect(&desk.notes(), &services::ArrivalNotes::hideWanted, listener, [messenger] {
        if (messenger) messenger->hideCurrent();
    });
    if (_parts.navigator) {
        ui::Navigator* navigator = _parts.navigator;
        QPointer<services::ArrivalsDesk> guarded(&desk);
        // The null check on `screen` matters: once the screen is destroyed _parts.screen is null
        // too, and a null argument would match it.
        connect(navigator, &ui::Navigator::popped, this, [this, guarded](QWidget* screen) {
            if (guarded && screen && screen == _parts.screen) guarded->leftStack();
        });
        connect(navigator, &ui::Navigator::currentChanged, this, [this, guarded](QWidget* screen) {
            if (guarded && screen && screen == _parts.screen) guarded->setOnStack(true);
        });
        // The signals tell only of later changes, so the desk gets the present state here.
        desk.setOnStack(navigator->contains(_parts.screen));
    }
}

IncomingStage::~IncomingStage() = default;

// Both change together: the screen's own pop is barred and the overlay hold is set, and releasing
// undoes both.
void IncomingStage::_hold(bool hold) {
    if (!_parts.navigator || !_parts.screen) return;
    _parts.navigator->setCanPop(_parts.screen, !hold);
    _parts.navigator->overlayHold()->setHolding(_parts.screen, hold);
}

// Unlike a hold, this leaves the screen's canPop as it is.
void IncomingStage::_linger(bool linger) {
    if (!_parts.navigator || !_parts.screen) return;
    _parts.navigator->overlayHold()->setLingering(_parts.screen, linger);
}

// A screen that is not on the navigator's stack cannot be revealed, so the request is ignored.
void IncomingStage::_reveal() {
    ui::Navigator* navigator = _parts.navigator;
    if (!navigator || !_parts.screen || !navigator->contains(_parts.screen)) return;
    // Also closes the popups, dialogs and sheets above the screen, which are no routes of the navigator.
    navigator->revealScreen(_parts.screen);
}

}  // namespace corvane::screens
