// The keys' rules of a window: Enter presses the focused button as Space does, once,
// on the key's release, in the window and in a dialog over it; Tab leaves a field of
// several lines.

#include "ui/key_rules.h"
#include "support/wait_until.h"
#include "ui/app_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace corvane;
using namespace corvane::testing;

namespace {

// The key rules are a child of the window, so they live exactly as long as it does. The layout is
// set here because add() relies on one being there.
struct RuledWindow {
    RuledWindow() {
        window->resize(300, 300);
        new ui::KeyRules(window.get());
        new QVBoxLayout(window.get());
    }
    template <typename T>
    T* add(QWidget* in = nullptr) {
        // A parent passed in must already have a layout, as the dialog below is given one before
        // its first control goes in.
        auto* w = new T(in ? in : window.get());
        (in ? in : window.get())->layout()->addWidget(w);
        return w;
    }
    bool focus(QWidget* control) {
        window->show();
        // For a control in a dialog this is the dialog, not the window, so both are shown and the
        // dialog is the one made active. A widget has keyboard focus only while its window is
        // active, hence the activation before setFocus and the wait afterwards.
        QWidget* top = control->window();
        top->show();
        QApplication::setActiveWindow(top);
        control->setFocus(Qt::TabFocusReason);
        return waitUntil([&] { return control->hasFocus(); });
    }
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

}  // namespace

TEST(KeyRules, EnterPressesTheFocusedButtonAsSpaceDoes) {
    for (bool inDialog : {false, true}) {
        SCOPED_TRACE(inDialog ? "in a dialog" : "in the window");
        RuledWindow w;
        QWidget* parent = w.window.get();
        if (inDialog) {
            // A child of the window, so it is deleted with it at the end of this round.
            auto* dialog = new ui::AppDialog(w.window.get());
            new QVBoxLayout(dialog);
            parent = dialog;
        }
        auto* button = w.add<QPushButton>(parent);
        auto* box = w.add<QCheckBox>(parent);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, button, [&] { ++clicks; });
        ASSERT_TRUE(w.focus(button));
        QTest::keyPress(button, Qt::Key_Return);
        EXPECT_EQ(clicks, 0) << "pressed on the key's release, as Space";
        QTest::keyRelease(button, Qt::Key_Return);
        EXPECT_EQ(clicks, 1);
        // Key_Enter is the keypad's key and Key_Return the main one; both must press. keyClick
        // sends press and release, so the count goes from 1 to 2.
        QTest::keyClick(button, Qt::Key_Enter);
        EXPECT_EQ(clicks, 2);
        ASSERT_TRUE(w.focus(box));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_TRUE(box->isChecked());
        // Another key is not Space.
        ASSERT_TRUE(w.focus(button));
        QTest::keyClick(button, Qt::Key_A);
        EXPECT_EQ(clicks, 2);
    }
}

TEST(KeyRules, TabLeavesAFieldOfSeveralLines) {
    RuledWindow w;
    auto* plain = w.add<QPlainTextEdit>();
    auto* rich = w.add<QTextEdit>();
    auto* after = w.add<QPushButton>();
    // Tab order follows creation order: from the rich field, tried last, Tab lands on the button,
    // which the final check relies on.
    for (QWidget* field : {static_cast<QWidget*>(plain), static_cast<QWidget*>(rich)}) {
        ASSERT_TRUE(w.focus(field));
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), field);
    }
    EXPECT_TRUE(plain->toPlainText().isEmpty()) << "no tab typed";
    EXPECT_TRUE(after->hasFocus());
}
