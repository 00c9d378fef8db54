#pragma once

// Keys as a user presses them, for the keyboard tables, off screen and under X11 with a
// window manager alike: each key goes to the window the system gave the keyboard, once
// the window manager has settled which that is (it activates a dialog a moment after it
// opens, and the window under it a moment after it closes), and that window hands it to
// its focused control. And what one more key could have done.

#include "platform/preferences/memory_preference_store.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <ostream>

namespace corvane::backend {
class LocalBackend;
}
namespace corvane::ui {
class Navigator;
}

namespace corvane::testing {

// The window the keyboard belongs to: the last dialog shown over `main`, else `main`.
QWidget* keyboardWindow(QWidget* main);
// Until the system has given the keyboard to that window, then what that set off has run.
bool keyboardSettled(QWidget* main);
// Brings `main` forward and gives it the keyboard, as the user does at the start.
bool activate(QWidget* main);
// A key pressed and released by the user: to the window holding the keyboard.
void pressKey(QWidget* main, Qt::Key key);
// The focus put on `control` by Tab, as a user does before pressing it.
bool focusOn(QWidget* main, QWidget* control);

// What one more key could have done: the commands the backend took, the preferences
// written, the screen on top and the stack's depth, and the windows and sheets shown.
struct KeyAftermath {
    qsizetype commands = 0;
    qsizetype writes = 0;
    int depth = 0;
    QPointer<QWidget> current;
    QList<QPointer<QWidget>> shown;

    bool operator==(const KeyAftermath& other) const;
};

std::ostream& operator<<(std::ostream& os, const KeyAftermath& a);

struct KeySweep {
    backend::LocalBackend& backend;
    // The preferences the screens write; none when they write elsewhere.
    const platform::MemoryPreferenceStore* prefs;
    QWidget* main;
    ui::Navigator* navigator;
    // Another computer's page, given before each key.
    std::function<void()> pageArrives;

    KeyAftermath now() const;
    // Space, Enter, Space, Enter, each after a page came: the backend takes nothing more,
    // nothing is written, and no screen, dialog or sheet opens or closes.
    void fourKeysDoNothing() const;
    // `key` on `control`, its action lands (`landed`); then the four keys do nothing.
    void actThenFourKeys(QWidget* control, Qt::Key key, const std::function<bool()>& landed) const;
};

}  // namespace corvane::testing
