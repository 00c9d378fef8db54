#pragma once

// The notes the arrivals desk asks a screen to show about what arrived and what was
// answered: short notes, and failure notes with a RETRY. The desk only says them; the
// screen that listens decides where they go (its bars, the window's messenger). Held
// shared: an acknowledgement's answer may come after the desk went, and its note still
// reaches the window's bars.

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace corvane::services {

struct ArrivalNote {
    enum class Tone { plain, acknowledged, failure };

    QString text;
    std::chrono::milliseconds duration{0};
    Tone tone = Tone::plain;
    // A failure note stays until answered, in the screen's bar queue, with RETRY.
    bool failure = false;
    std::function<void()> retry;
    // In the small text (the compact panel's).
    bool small = false;
    // The note on show goes first.
    bool hideFirst = false;
    // Said only while no undo bar is live: the undo bar already tells what happened.
    bool yieldsToUndoBar = false;
};

class ArrivalNotes final : public QObject {
    Q_OBJECT

public:
    explicit ArrivalNotes(QObject* parent = nullptr) : QObject(parent) {}

    void show(const QString& text, std::chrono::milliseconds duration,
              ArrivalNote::Tone tone = ArrivalNote::Tone::plain);
    void showFailure(const QString& text, std::function<void()> retry, bool small = false);
    void say(ArrivalNote note);
    void hide();

signals:
    void noteWanted(const corvane::services::ArrivalNote& note);
    void hideWanted();
};

}  // namespace corvane::services
