// Every dialog the screens open by key, against the local backend, by Space and by Enter
// on its opener: it opens with the focus where Space, Enter, Space, Enter (another
// computer's page before each) send, save, open and close nothing; a screen reader names,
// presses and hears every control in it; its Cancel by the same key closes it, and the
// focus goes back where the four keys again do nothing. A dialog confirmed by key (a
// removal, a reply added, a channel made) leaves the same behind. The test command runs
// these under X11 with a window manager too, which gives the keyboard to a dialog and
// back to the window under it a moment after each opens and closes.

#include "screens/every_screen_fixture.h"
#include "screens/setup/start/start_tab.h"
#include "support/accessible_controls.h"
#include "support/key_sweep.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

namespace corvane::testing {
namespace {

using Build = std::function<QWidget*(EveryScreenFixture&)>;
using Find = std::function<QWidget*(EveryScreenFixture&, QWidget*)>;
using screens::setup::SetupTab;

Build setupOverBoards(SetupTab tab) {
    return [tab](EveryScreenFixture& f) { return f.setupWithBoards(tab); };
}

Build channelsScreen() {
    return [](EveryScreenFixture& f) { return f.channels(); };
}

// The control named `child`, inside the part named `part` when one is given.
Find at(const char* part, const char* child) {
    return [part, child](EveryScreenFixture&, QWidget* s) { return part ? under(s, part, child) : named(s, child); };
}

// The first sample office's button on the Get started tab.
Find demoOpener() {
    return [](EveryScreenFixture&, QWidget* s) { return prefixed(s, "setup-demo-", "corvane::widgets::CorvButton"); };
}

// The dialog's way out without an answer: its Cancel (or Close, Not now).
QWidget* cancelIn(QWidget* dialog) {
    for (const char* word : {"Cancel", "Close", "Not now"})
        for (QWidget* w : tabStops(dialog))
            if (spokenName(w) == QLatin1String(word) && w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

struct DialogCase {
    const char* name;
    Build build;
    // The control that opens the dialog.
    Find opener;
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

const DialogCase kDialogs[] = {
    {"channelsAdd", channelsScreen(), at(nullptr, "channels-add")},
    {"setupBoardButton", setupOverBoards(SetupTab::buttons), at("setup-column-0", "setup-section-add")},
    {"setupBoardColumnName", setupOverBoards(SetupTab::buttons), at(nullptr, "setup-add-column")},
    {"setupBoardColumnDelete", setupOverBoards(SetupTab::buttons), at("setup-column-0", "setup-column-delete")},
    {"setupBoardMove", setupOverBoards(SetupTab::buttons), at("setup-column-0", "setup-row-move")},
    {"setupBoardReorder", setupOverBoards(SetupTab::buttons), at(nullptr, "setup-reorder-columns-button")},
    {"setupQuickReply", setupOverBoards(SetupTab::buttons), at("setup-quick-replies", "setup-section-add")},
    {"setupEmergencyButton", setupOverBoards(SetupTab::buttons), at("setup-emergency", "setup-section-add")},
    {"setupRemoveButton", setupOverBoards(SetupTab::buttons), at("setup-column-2", "setup-row-remove")},
    {"setupRoomState", setupOverBoards(SetupTab::rooms), at("setup-room-states", "setup-section-add")},
    {"setupStatusList", setupOverBoards(SetupTab::rooms), at(nullptr, "status-list-new")},
    {"setupResetLists", setupOverBoards(SetupTab::rooms), at(nullptr, "status-list-reset")},
    {"setupAwayReason", setupOverBoards(SetupTab::rooms), at(nullptr, "away-reason-add")},
    {"setupRoomTimer", setupOverBoards(SetupTab::rooms), at(nullptr, "room-timer-add")},
    // This device's own arrangement: forgetting it, and a column's name (the field holds it).
    {"arrangeReset", [](EveryScreenFixture& f) { return f.arrange(); }, at(nullptr, "arrange-reset")},
    {"arrangeRename", [](EveryScreenFixture& f) { return f.arrange(); }, at(nullptr, "arrange-title-0")},
    // A channel's own dialogs: its sound, how long its pages stay, its name, its removal.
    {"channelsSound", channelsScreen(), at(nullptr, "sound")},
    {"channelsExpiry", channelsScreen(), at(nullptr, "expiry")},
    {"channelsRename", channelsScreen(), at(nullptr, "rename")},
    {"channelsDelete", channelsScreen(), at(nullptr, "delete")},
    {"setupStarter", setupOverBoards(SetupTab::start),
     [](EveryScreenFixture&, QWidget* s) -> QWidget* {
         // Replace: the board is too full to add to.
         QWidget* replace = named(s, "setup-starter-replace");
         if (!replace) return nullptr;
         QTest::mouseClick(replace, Qt::LeftButton);
         if (!settle()) return nullptr;
         return prefixed(s, "setup-starter-", "corvane::widgets::CorvButton");
     }},
    {"setupDemo", setupOverBoards(SetupTab::start), demoOpener()},
};

using DialogKey = std::tuple<DialogCase, Qt::Key>;

std::string keyName(Qt::Key key) { return key == Qt::Key_Space ? "BySpace" : "ByEnter"; }

struct DialogKeysTest : EveryScreenFixture, ::testing::WithParamInterface<DialogKey> {};

TEST_P(DialogKeysTest, OpenedAndCancelledByKeyTheNextKeysDoNothing) {
    const DialogCase& c = std::get<0>(GetParam());
    const Qt::Key key = std::get<1>(GetParam());
    QWidget* screen = c.build(*this);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(screen && settle());
    ASSERT_TRUE(activate(window.get()));
    const KeySweep keys = sweep();
    QWidget* opener = c.opener(*this, screen);
    ASSERT_TRUE(opener) << shownNames(screen);
    ASSERT_TRUE(focusOn(window.get(), opener));
    pressKey(window.get(), key);
    ASSERT_TRUE(waitUntil([] { return shownDialog() != nullptr; })) << "the dialog opens";
    const QPointer<QWidget> dialog = shownDialog();
    ASSERT_TRUE(keyboardSettled(window.get()));
    // Where the focus starts, a screen reader hears which dialog it is in.
    EXPECT_EQ(startPlaceFault(QApplication::focusWidget()), "");
    EXPECT_FALSE(tabStops(dialog).isEmpty());
    EXPECT_EQ(accessibilityFaultText(dialog), "");
    EXPECT_EQ(chosenWithoutCheckedState(dialog).join(QLatin1Char('\n')).toStdString(), "");
    {
        SCOPED_TRACE("opened");
        keys.fourKeysDoNothing();
    }
    ASSERT_TRUE(dialog && dialog->isVisible()) << "the keys left the dialog open";
    QWidget* cancel = cancelIn(dialog);
    ASSERT_TRUE(cancel) << shownNames(dialog);
    ASSERT_TRUE(focusOn(window.get(), cancel));
    pressKey(window.get(), key);
    ASSERT_TRUE(waitUntil([] { return shownDialog() == nullptr; })) << "Cancel closes it";
    SCOPED_TRACE("cancelled");
    ASSERT_TRUE(keyboardSettled(window.get()));
    EXPECT_EQ(startPlaceFault(QApplication::focusWidget()), "");
    keys.fourKeysDoNothing();
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogKeysTest,
                         ::testing::Combine(::testing::ValuesIn(kDialogs),
                                            ::testing::Values(Qt::Key_Space, Qt::Key_Return)),
                         [](const ::testing::TestParamInfo<DialogKey>& info) {
                             return std::string(std::get<0>(info.param).name) + keyName(std::get<1>(info.param));
                         });

// The control named `child` in the dialog that `key` on `opener` shows, with `typed` typed into it.
Find inDialog(Find opener, const char* child, const char* typed = nullptr) {
    return [opener = std::move(opener), child, typed](EveryScreenFixture& f, QWidget* s) -> QWidget* {
        QWidget* control = opener(f, s);
        if (!focusOn(f.window.get(), control)) return nullptr;
        pressKey(f.window.get(), Qt::Key_Space);
        if (!waitUntil([] { return shownDialog() != nullptr; }) || !keyboardSettled(f.window.get())) return nullptr;
        auto* found = shownDialog()->findChild<QWidget*>(QString::fromLatin1(child));
        if (found && typed) QTest::keyClicks(found, QString::fromLatin1(typed));
        return found;
    };
}

bool oneRemoval(EveryScreenFixture& f, QWidget*) { return !shownDialog() && f.replaces().size() == 1 && settle(); }

// The sample office written and the tabs read again: the dialog gone, the apply over.
bool demoApplied(EveryScreenFixture& f, QWidget* s) {
    const auto* start = s->findChild<screens::setup::StartTab*>();
    return !shownDialog() && f.commandCount() > 0 && start && !start->applyingDemo() && settle();
}

const KeyCase kConfirms[] = {
    // Its Delete confirmed by key: the column is written without the button and rebuilt;
    // the window's activation after the dialog must not land the focus on Back.
    {"setupRemoveButtonConfirmed", setupOverBoards(SetupTab::buttons),
     inDialog(at("setup-column-2", "setup-row-remove"), "setup-confirm-ok"), Qt::Key_Space, oneRemoval},
    {"setupRemoveButtonConfirmedByEnter", setupOverBoards(SetupTab::buttons),
     inDialog(at("setup-column-2", "setup-row-remove"), "setup-confirm-ok"), Qt::Key_Return, oneRemoval},
    // A reply typed in its dialog, Enter adds it: the dialog closes, the replies are written.
    {"setupQuickReplyAdded", setupOverBoards(SetupTab::buttons),
     inDialog(at("setup-quick-replies", "setup-section-add"), "label-dialog-label", "Be right there"), Qt::Key_Return,
     [](EveryScreenFixture& f, QWidget*) { return !shownDialog() && f.commandCount() > 0 && settle(); }},
    // A sample office applied by key: the account is written, the tabs are read again and
    // the window is activated once more; the focus must not land on Back or an Add.
    {"setupDemoApplied", setupOverBoards(SetupTab::start), inDialog(demoOpener(), "setup-demo-apply"), Qt::Key_Space,
     demoApplied},
    {"setupDemoAppliedByEnter", setupOverBoards(SetupTab::start), inDialog(demoOpener(), "setup-demo-apply"),
     Qt::Key_Return, demoApplied},
    // A name typed in the Add dialog, Enter makes the channel: the dialog closes, the list reloads.
    {"channelsCreate", channelsScreen(), inDialog(at(nullptr, "channels-add"), "channel-name-field", "Lab 2"),
     Qt::Key_Return,
     [](EveryScreenFixture& f, QWidget* s) {
         return f.commandsNamed("CreateChannel") == 1 && !shownDialog() && named(s, "channels-add") != nullptr;
     }},
};

// The test is KeyboardTest's (every_screen_test.cpp).
INSTANTIATE_TEST_SUITE_P(EveryDialog, KeyboardTest, ::testing::ValuesIn(kConfirms),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace corvane::testing
