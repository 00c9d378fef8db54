/*
 * Finds the window that should hold the keyboard, waits until the system agrees, and sends keys
 * there. Key presses and focus changes first pass through keyboardSettled, which polls
 * keyboardWindow until it matches the platform's focus window. KeySweep::now gathers counters, the
 * current screen and the visible windows into a snapshot, and fourKeysDoNothing requires the
 * snapshot after each key to equal the one from before the first.
 */
#include "support/key_sweep.h"

#include "backend/backend_test_support.h"
#include "support/wait_until.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <string>

namespace corvane::testing {

namespace {

// How many windows down `widget`'s window was opened over `main`; -1 when it was not.
int depthOver(const QWidget* widget, const QWidget* main) {
    // `main` itself gives 0, a dialog on it 1, a dialog opened from that dialog 2. A parent chain
    // that ends without meeting `main` gives -1, which can't beat keyboardWindow's starting depth
    // of 0.
    int depth = 0;
    for (const QWidget* w = widget->window(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == main) return depth;
        ++depth;
    }
    return -1;
}

bool isOwnWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return w->isWindow() && w->isVisible() && type != Qt::ToolTip && type != Qt::Popup;
}

}  // namespace

QWidget* keyboardWindow(QWidget* main) {
    QWidget* top = main;
    int topDepth = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!isOwnWindow(w)) continue;
        const int depth = depthOver(w, main);
        if (depth > topDepth) top = w, topDepth = depth;
    }
    return top;
}

bool keyboardSettled(QWidget* main) {
    // Off screen no window manager gives the window under a closed dialog the keyboard
    // back: the test does what it would.
    const bool managed = QGuiApplication::platformName() != QLatin1String("offscreen");
    const bool given = waitUntil([main, managed] {
        QWidget* top = keyboardWindow(main);
        // A window not yet created natively has a null handle, and focusWindow() is null while
        // nothing has focus: comparing the two would report success too early.
        if (!top->windowHandle()) return false;
        if (QGuiApplication::focusWindow() == top->windowHandle()) return true;
        if (!managed) top->activateWindow();
        return false;
    });
    return given && settle();
}

bool activate(QWidget* main) {
    main->show();
    main->raise();
    main->activateWindow();
    return waitUntil([main] { return main->isActiveWindow(); }) && keyboardSettled(main);
}

void pressKey(QWidget* main, Qt::Key key) {
    ASSERT_TRUE(keyboardSettled(main)) << "the keyboard's window is settled";
    QTest::keyClick(QGuiApplication::focusWindow(), key);
}

bool focusOn(QWidget* main, QWidget* control) {
    // A control in a window covered by a dialog is refused, since a user's Tab could not reach it
    // there.
    if (!control || !keyboardSettled(main) || control->window() != keyboardWindow(main)) return false;
    control->setFocus(Qt::TabFocusReason);
    return waitUntil([control] { return control->hasFocus(); });
}

bool KeyAftermath::operator==(const KeyAftermath& other) const {
    // The guarded pointers in the older snapshot turn null when their window is deleted, so a
    // dialog replaced by another still compares unequal.
    return commands == other.commands && writes == other.writes && depth == other.depth && current == other.current &&
           shown == other.shown;
}

std::ostream& operator<<(std::ostream& os, const KeyAftermath& a) {
    os << a.commands << " commands, " << a.writes << " preferences written, depth " << a.depth << ", on top "
       << (a.current ? a.current->objectName().toStdString() : std::string("nothing")) << ", shown:";
    for (const QPointer<QWidget>& w : a.shown) os << ' ' << (w ? w->objectName().toStdString() : std::string("gone"));
    return os;
}

KeyAftermath KeySweep::now() const {
    KeyAftermath a;
    a.commands = backend.requestsTo(QStringLiteral("/command")).size();
    a.writes = prefs ? prefs->writeLog().size() : 0;
    a.depth = navigator->depth();
    a.current = navigator->current();
    // Sheets are looked for separately below, as children of `main` at whatever depth.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != main && isOwnWindow(w)) a.shown << w;
    for (ui::BottomSheet* sheet : main->findChildren<ui::BottomSheet*>())
        if (sheet->isVisible()) a.shown << sheet;
    return a;
}

void KeySweep::fourKeysDoNothing() const {
    ASSERT_TRUE(keyboardSettled(main));
    const KeyAftermath before = now();
    // Snapshots miss a screen that comes and goes between two of them; the spy counts that too.
    QSignalSpy changed(navigator, &ui::Navigator::currentChanged);
    for (Qt::Key next : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
        // `before` was taken ahead of the first page, so the page's arrival must leave the
        // snapshot unchanged as well.
        if (pageArrives) pageArrives();
        ASSERT_TRUE(keyboardSettled(main));
        QWidget* focus = QApplication::focusWidget();
        SCOPED_TRACE(focus ? focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString()
                           : std::string("no focus"));
        pressKey(main, next);
        ASSERT_TRUE(keyboardSettled(main));
        EXPECT_EQ(now(), before);
    }
    EXPECT_EQ(changed.count(), 0) << "the navigator showed another screen";
}

void KeySweep::actThenFourKeys(QWidget* control, Qt::Key key, const std::function<bool()>& landed) const {
    ASSERT_TRUE(control && control->isVisible() && control->isEnabled());
    ASSERT_TRUE(focusOn(main, control));
    pressKey(main, key);
    // Without this wait a late effect of the action itself would be blamed on the four keys.
    ASSERT_TRUE(waitUntil(landed)) << "the action by key landed";
    fourKeysDoNothing();
}

}  // namespace corvane::testing
