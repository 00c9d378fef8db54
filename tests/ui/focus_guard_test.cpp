// The window's focus rule by keyboard: a key that hides, disables or deletes its own
// control leaves the focus where the screen named (or on the screen itself), and the
// next Space, Enter, Space, Enter presses nothing but that place.

#include "ui/focus_guard.h"
#include "support/wait_until.h"
#include "ui/app_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvane;
using namespace corvane::testing;

namespace {

// A window with a navigator and one screen of buttons, each counting its presses.
struct GuardedWindow {
    // The window and the other members have their initial values before this body runs, although
    // they are declared at the end of the struct.
    GuardedWindow() {
        window->resize(400, 500);
        navigator = new ui::Navigator(window.get());
        navigator->resize(400, 500);
        screen = new QWidget;
        screen->setObjectName(QStringLiteral("screen"));
        column = new QVBoxLayout(screen);
        navigator->setRoot(screen);
    }

    // A parent given as `in` needs its layout first; without one the button goes into the screen's
    // column instead.
    QPushButton* button(const QString& name, QWidget* in = nullptr) {
        auto* b = new QPushButton(name, in ? in : screen);
        b->setObjectName(name);
        (in && in->layout() ? in->layout() : column)->addWidget(b);
        // Connected before any handler a test adds to the button, so the press is recorded before
        // that handler hides, disables or deletes anything.
        QObject::connect(b, &QPushButton::clicked, b, [this, name] { presses << name; });
        return b;
    }

    // A widget has the focus only while its window is active, so the activation is awaited first.
    // False means that one of the two waits ran out.
    bool showAndFocus(QWidget* control) {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!waitUntil([&] { return window->isActiveWindow(); })) return false;
        control->setFocus(Qt::TabFocusReason);
        return waitUntil([&] { return control->hasFocus(); });
    }

    // Sent to the window and not to a widget, so Qt passes it to whatever holds the focus at that
    // moment. The window must have been shown before, since it may have no handle until then.
    void key(Qt::Key k) { QTest::keyClick(window->windowHandle(), k); }

    // The key, then Space, Enter, Space, Enter, what each set off run out before the next.
    void keyThenFour(Qt::Key k) {
        // Five keys in all. Settling after each one lets deferred deletions and focus changes
        // finish, so the next key meets the final focus.
        for (Qt::Key next : {k, Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
            key(next);
            settle();
        }
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ui::Navigator* navigator = nullptr;
    QWidget* screen = nullptr;
    QVBoxLayout* column = nullptr;
    QStringList presses;
};

// One way for a control to vanish under its own key. `build` runs before the window is shown, and
// the focus is compared by object name, so the place it ends on needs one.
struct LossCase {
    const char* what;
    // Builds the screen, answers the control the key acts on.
    std::function<QPushButton*(GuardedWindow&)> build;
    // The name of the control the focus ends on ("screen" for the screen itself).
    QString focusOn;
};

}  // namespace

// Each case gets a new window, focuses the control, presses it with Space and sends four more
// keys. It then checks both where the focus is and which buttons were pressed on the way.
TEST(FocusGuard, AKeyThatTakesItsControlAwayLeavesTheFocusWhereTheNextKeysPressNothing) {
    const QList<LossCase> cases = {
        {"a send hides its button, Settings comes next",
         [](GuardedWindow& w) {
             QPushButton* send = w.button(QStringLiteral("send"));
             w.button(QStringLiteral("settings"));
             // Hiding the focused button makes Qt move the focus on to the next one, here
             // settings, which the following Space would press. No home is named, so the screen is
             // expected to take it.
             QObject::connect(send, &QPushButton::clicked, send, [send] { send->hide(); });
             return send;
         },
         QStringLiteral("screen")},
        {"a send disables its row one by one, Back last",
         [](GuardedWindow& w) {
             QList<QPushButton*> row;
             for (const char* name : {"fire", "medical", "lockdown", "back"})
                 row << w.button(QString::fromLatin1(name));
             // The list is captured by value because the local one is gone once `build` returns.
             // Disabling in order can push the focus from each button to the next, until the last
             // one is disabled as well.
             QObject::connect(row.first(), &QPushButton::clicked, row.first(), [row] {
                 for (QPushButton* b : row) b->setEnabled(false);
             });
             return row.first();
         },
         QStringLiteral("screen")},
        {"a remove deletes its row; the section names its Add",
         [](GuardedWindow& w) {
             auto* section = new QWidget(w.screen);
             section->setObjectName(QStringLiteral("section"));
             new QVBoxLayout(section);
             w.column->addWidget(section);
             auto* row = new QWidget(section);
             new QVBoxLayout(row);
             section->layout()->addWidget(row);
             QPushButton* remove = w.button(QStringLiteral("remove"), row);
             w.button(QStringLiteral("next-row"), section);
             QPushButton* add = w.button(QStringLiteral("add"), section);
             // Without a home the focus could go to next-row, where another Space would press the
             // neighbouring row's button.
             ui::FocusGuard::setHome(section, add);
             // The clicked button lives inside the row, so the row is deleted later, from the
             // event loop; deleting it here would destroy the button during its own signal.
             QObject::connect(remove, &QPushButton::clicked, row, [row] { row->deleteLater(); });
             return remove;
         },
         QStringLiteral("add")},
        {"a reply hides its grid; the grid's home sends, so the screen takes it",
         [](GuardedWindow& w) {
             auto* grid = new QWidget(w.screen);
             new QVBoxLayout(grid);
             w.column->addWidget(grid);
             QPushButton* reply = w.button(QStringLiteral("reply"), grid);
             QPushButton* send = w.button(QStringLiteral("send"));
             // Marked as acting, the button is no resting place even though it is named as the
             // home. Focus on it would show as a "send" among the presses.
             ui::FocusGuard::setActing(send);
             ui::FocusGuard::setHome(grid, send);
             w.button(QStringLiteral("settings"));
             QObject::connect(reply, &QPushButton::clicked, grid, [grid] { grid->hide(); });
             return reply;
         },
         QStringLiteral("screen")},
        {"an acknowledge hides its banner; the banner names the control that opened it",
         [](GuardedWindow& w) {
             QPushButton* opener = w.button(QStringLiteral("details"));
             auto* banner = new QWidget(w.screen);
             new QVBoxLayout(banner);
             w.column->addWidget(banner);
             QPushButton* ack = w.button(QStringLiteral("acknowledge"), banner);
             w.button(QStringLiteral("field"));
             // A home may lie outside the part it is set on. The opener comes before the banner,
             // so plain forward tab order would reach field instead.
             ui::FocusGuard::setHome(banner, opener);
             QObject::connect(ack, &QPushButton::clicked, banner, [banner] { banner->hide(); });
             return ack;
         },
         QStringLiteral("details")},
    };
    for (const LossCase& c : cases) {
        GuardedWindow w;
        QPushButton* control = c.build(w);
        // Taken before the keys, because the remove case deletes the control and the pointer is
        // then no longer valid.
        const QString name = control->objectName();
        ASSERT_TRUE(w.showAndFocus(control)) << c.what;
        w.keyThenFour(Qt::Key_Space);
        ASSERT_TRUE(QApplication::focusWidget()) << c.what;
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focusOn) << c.what;
        // The key pressed its control once; what came after pressed at most the place it fell to.
        QStringList others = w.presses;
        // Only one press of the control is taken out, so a second one stays and fails the check.
        // "acknowledge" followed by any number of "details" leaves nothing, while "send settings"
        // leaves "settings".
        others.removeOne(name);
        others.removeAll(c.focusOn);
        EXPECT_TRUE(others.isEmpty()) << c.what << ": " << w.presses.join(QLatin1Char(' ')).toStdString();
    }
}

// The counterpart of the cases above: here the focus leaves a control that is still there, and the
// guard must not hold it back.
TEST(FocusGuard, TabStillMovesToTheNextControl) {
    GuardedWindow w;
    QPushButton* first = w.button(QStringLiteral("first"));
    w.button(QStringLiteral("second"));
    ASSERT_TRUE(w.showAndFocus(first));
    w.key(Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("second"));
}

TEST(FocusGuard, AScreenThatACoverHidKeepsNoClaimOnTheFocus) {
    GuardedWindow w;
    QPushButton* open = w.button(QStringLiteral("open"));
    auto* next = new QWidget;
    auto* field = new QPushButton(QStringLiteral("on the new screen"), next);
    field->setObjectName(QStringLiteral("new"));
    // The new screen takes the focus while the old one is still on its way out, so hiding the old
    // one later must not pull it back.
    QObject::connect(open, &QPushButton::clicked, w.navigator, [&w, next, field] {
        w.navigator->push(next);
        field->setFocus(Qt::OtherFocusReason);
    });
    ASSERT_TRUE(w.showAndFocus(open));
    w.key(Qt::Key_Space);
    // Waits for the old screen to be really hidden. Checked any earlier, the focus would be right
    // even if the hiding itself were to move it.
    ASSERT_TRUE(waitUntil([&] { return !w.navigator->isAnimating() && !w.screen->isVisible(); }));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("new"));
}

// The control that opened the sheet would open it again: the screen takes the focus.
TEST(FocusGuard, ASheetThatClosesLeavesTheFocusWhereAKeyOpensNothing) {
    GuardedWindow w;
    QPushButton* open = w.button(QStringLiteral("open"));
    w.button(QStringLiteral("settings"));
    // Turns null when the sheet is deleted, which is how the test sees that it has gone, and is
    // set again if the button opens another.
    QPointer<ui::BottomSheet> sheet;
    QObject::connect(open, &QPushButton::clicked, open, [&] {
        auto* content = new QWidget;
        auto* close = new QPushButton(QStringLiteral("Close"), content);
        close->setObjectName(QStringLiteral("close"));
        new QVBoxLayout(content);
        content->layout()->addWidget(close);
        sheet = ui::BottomSheet::open(w.screen, content, 0.5);
        QObject::connect(close, &QPushButton::clicked, sheet, [&sheet] { sheet->close(); });
    });
    ASSERT_TRUE(w.showAndFocus(open));
    w.key(Qt::Key_Space);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(sheet);
    // The button is made inside the click handler, so it is found by its name in the sheet.
    auto* close = sheet->findChild<QPushButton*>(QStringLiteral("close"));
    ASSERT_TRUE(close);
    // The focus is put on the button by hand, so the sheet is closed by a key pressed on a control
    // that goes away with it.
    close->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return close->hasFocus(); }));
    w.key(Qt::Key_Space);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(sheet.isNull());
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("screen"));
    for (Qt::Key next : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
        w.key(next);
        ASSERT_TRUE(settle());
    }
    // Just the first Space may show here. The sheet's own button was not made by the harness and
    // records nothing, so a second "open" would mean that one of the four keys reached the opener.
    EXPECT_EQ(w.presses, QStringList{QStringLiteral("open")});
    EXPECT_TRUE(sheet.isNull());
}

// A dialog whose first stop closes it (its Cancel, its confirm) starts with the focus on
// the place it named, else on itself; Space, Enter, Space, Enter then close nothing.
TEST(FocusGuard, ADialogStartsWhereAKeyClosesNothing) {
    // The focus is expected on the dialog itself when it names no home, and on the named button
    // otherwise.
    const struct {
        const char* what;
        bool namesHome;
        const char* focusOn;
    } cases[] = {{"no home named", false, "dialog"}, {"a home named", true, "details"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedWindow w;
        QPushButton* open = w.button(QStringLiteral("open"));
        ASSERT_TRUE(w.showAndFocus(open));
        auto* dialog = new ui::AppDialog(w.window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setObjectName(QStringLiteral("dialog"));
        auto* column = new QVBoxLayout(dialog);
        // Both buttons close the dialog and come first in it, so they are where the focus would
        // start by tab order alone. Being marked as acting rules them out.
        for (const char* name : {"cancel", "confirm"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), dialog);
            b->setObjectName(QString::fromLatin1(name));
            ui::FocusGuard::setActing(b);
            QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
            column->addWidget(b);
        }
        auto* details = w.button(QStringLiteral("details"), dialog);
        if (c.namesHome) ui::FocusGuard::setHome(dialog, details);
        // The dialog deletes itself when closed, so a key that closed it would leave the plain
        // pointer dangling; this one turns null and the check after the keys fails cleanly.
        const QPointer<QDialog> shown(dialog);
        dialog->open();
        ASSERT_TRUE(waitUntil([&] { return dialog->isActiveWindow() && QApplication::focusWidget(); }));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focusOn));
        // With a home named, the keys would press that button, so the check that nothing is
        // pressed applies to the other case only.
        if (c.namesHome) continue;
        for (Qt::Key next : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space, Qt::Key_Return}) {
            // The dialog is a window of its own, so the keys go to the focus widget; the harness's
            // `key` would send them to the main window.
            QTest::keyClick(QApplication::focusWidget(), next);
            ASSERT_TRUE(settle());
        }
        EXPECT_TRUE(shown && shown->isVisible());
        EXPECT_TRUE(w.presses.isEmpty());
        dialog->close();
    }
}

// A layout moves a control to another part (a scroll pane that now holds it): Qt hides it
// as it moves and hands its focus on meanwhile. Shown again in the same turn, it has not
// gone, and the next Space presses it; hidden past the turn, it had gone.
TEST(FocusGuard, AControlMovedToAnotherPartKeepsTheFocus) {
    const struct {
        const char* what;
        bool shownInTheSameTurn;
        const char* focusOn;
        const char* presses;
    } cases[] = {{"shown again in the same turn", true, "emergency", "emergency"},
                 {"shown again a turn later", false, "screen", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedWindow w;
        w.button(QStringLiteral("send"));
        QPushButton* emergency = w.button(QStringLiteral("emergency"));
        w.button(QStringLiteral("settings"));
        auto* pane = new QWidget(w.screen);
        w.column->addWidget(pane);
        ASSERT_TRUE(w.showAndFocus(emergency));
        // setParent hides the button even when the new parent is visible, which is why the
        // explicit `show` follows in both cases.
        emergency->setParent(pane);
        // Settling here ends the turn with the button still hidden, so it counts as gone and
        // showing it afterwards does not bring the focus back.
        if (!c.shownInTheSameTurn) {
            ASSERT_TRUE(settle());
        }
        emergency->show();
        ASSERT_TRUE(settle());
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focusOn);
        w.key(Qt::Key_Space);
        ASSERT_TRUE(settle());
        // Confirms by a real key what the focus name says: Space presses the moved button once, or
        // nothing when the screen holds the focus.
        EXPECT_EQ(w.presses.join(QLatin1Char(' ')).toStdString(), c.presses);
    }
}
