// The desktop intents over the fake window: the mini window and back, its
// saved choice, an emergency taking the window out of the panel and the
// acknowledgement sending it back, the return after a send from the panel,
// and failures told in the panel note.

#include "screens/main/desktop/desktop_intents.h"
#include "services/delivery/signal_fixtures.h"
#include "services/device/alert_store.h"
#include "support/await_task.h"
#include "support/window_harness.h"
#include "ui/snack_bar_messenger.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using namespace corvane::screens;
using corvane::models::NotifySignalBroadcasted;
using corvane::services::AlertStore;
using corvane::services::WindowMode;
using corvane::testing::WindowHarness;

namespace {

// The intents hold plain pointers to the window service, the prefs and the messenger, so they are
// declared last and destroyed first, while all of those still exist. The messenger is built on the
// host widget and so has to follow it.
struct DesktopFixture {
    WindowHarness window;
    QWidget host;
    corvane::ui::SnackBarMessenger messenger{&host};
    std::optional<NotifySignalBroadcasted> incoming;
    std::unique_ptr<DesktopIntents> intents;

    explicit DesktopFixture(bool touchLook = false) {
        host.resize(800, 600);
        host.show();
        make(touchLook);
    }
    // Also serves as a restart inside a test: the old intents go before new ones are built over
    // the same window and prefs, so what was stored carries over and what was only held in memory
    // does not.
    void make(bool touchLook = false) {
        intents.reset();
        DesktopIntentsDeps deps;
        deps.window = &window.service;
        deps.prefs = &window.prefs;
        deps.messenger = &messenger;
        deps.touchLook = touchLook;
        // Read at the moment of the call, not copied here, so a test can set or clear the
        // emergency after the intents are built.
        deps.incomingEmergency = [this] { return incoming; };
        intents = std::make_unique<DesktopIntents>(deps);
    }
    // Goes through a fresh store over the prefs, so it reports what was written and not what the
    // intents remember.
    bool savedMini() { return corvane::testing::awaitTask(AlertStore(window.prefs).miniWindow()); }
    // Counts writes and not values, which tells a choice left alone from the same choice written
    // again.
    int miniWrites() const { return int(window.prefs.writeLog().count(QStringLiteral("set window_mini_v1"))); }
    bool settledIn(WindowMode mode) const { return window.service.windowState().isSettledIn(mode); }
};

template <typename Kind>
bool is(const DesktopIntent& intent) {
    return std::holds_alternative<Kind>(intent);
}

}  // namespace

TEST(DesktopIntents, MiniRoundTripWithAnEmergencyArrivingInThePanel) {
    DesktopFixture f;
    EXPECT_TRUE(corvane::testing::awaitTask(f.intents->chooseDesktopMode(WindowMode::mini)));
    EXPECT_TRUE(is<PanelDesktop>(f.intents->intent()));
    EXPECT_TRUE(f.settledIn(WindowMode::mini));
    EXPECT_TRUE(f.intents->showsPanel());
    EXPECT_TRUE(f.savedMini());

    // The emergency pulls the window out of the panel, to the front with focus.
    f.window.ops.clearCalls();
    // Focus is taken away first, so the check below can pass only if the suspension gives it back.
    f.window.ops.focused = false;
    f.incoming = corvane::testing::page(QStringLiteral("E1"), {QStringLiteral("emergency")});
    corvane::testing::awaitTask(f.intents->suspendMiniForEmergency(*f.incoming));
    EXPECT_EQ(f.window.ops.countOf(QStringLiteral("showAndFocus")), 1);
    EXPECT_TRUE(f.window.ops.focused);
    EXPECT_TRUE(f.settledIn(WindowMode::normal));
    // This has to be an ASSERT, because std::get on the next line throws when the variant holds
    // another kind.
    ASSERT_TRUE(is<EmergencyReturningToPanel>(f.intents->intent()));
    EXPECT_EQ(std::get<EmergencyReturningToPanel>(f.intents->intent()).signalId, "E1");
    EXPECT_TRUE(f.savedMini()) << "quitting now still restores the mini window";

    // Another page's acknowledgement changes nothing; the emergency's returns to the panel unsaved.
    corvane::testing::awaitTask(f.intents->resumeMiniAfterEmergency(corvane::testing::page(QStringLiteral("X"), {})));
    EXPECT_TRUE(f.settledIn(WindowMode::normal));
    // Cleared just before the return, so the count of 0 further down covers that step alone and
    // not the write made when mini was first chosen.
    f.window.prefs.clearWriteLog();
    f.incoming.reset();
    corvane::testing::awaitTask(f.intents->resumeMiniAfterEmergency(corvane::testing::page(QStringLiteral("E1"), {})));
    EXPECT_TRUE(is<PanelDesktop>(f.intents->intent()));
    EXPECT_TRUE(f.settledIn(WindowMode::mini));
    EXPECT_EQ(f.miniWrites(), 0);
    EXPECT_TRUE(f.savedMini());

    // Full again, then a restart restores what was left.
    EXPECT_TRUE(corvane::testing::awaitTask(f.intents->chooseDesktopMode(WindowMode::normal)));
    // Choosing the full window without naming an intent is a lasting choice, so the saved flag
    // goes off. The send test passes an intent for the same mode and the flag stays on.
    EXPECT_FALSE(f.savedMini());
    EXPECT_TRUE(corvane::testing::awaitTask(f.intents->chooseDesktopMode(WindowMode::mini)));
    f.make();
    // The fake window is still in mini from the step before. Without this move back to normal, the
    // last check would pass even if applyMiniWindow() did nothing.
    EXPECT_TRUE(corvane::testing::awaitTask(f.window.service.setWindowMode(WindowMode::normal)));
    corvane::testing::awaitTask(f.intents->applyMiniWindow());
    EXPECT_TRUE(is<PanelDesktop>(f.intents->intent()));
    EXPECT_TRUE(f.settledIn(WindowMode::mini));
}

TEST(DesktopIntents, AnEmergencyInTheFullWindowChangesNoMode) {
    DesktopFixture f;
    f.incoming = corvane::testing::page(QStringLiteral("E2"), {QStringLiteral("emergency")});
    corvane::testing::awaitTask(f.intents->suspendMiniForEmergency(*f.incoming));
    // No window call of any kind is allowed here, so even a bare showAndFocus would fail the test.
    // The joined list names the culprit.
    EXPECT_TRUE(f.window.ops.calls.isEmpty()) << f.window.ops.calls.join(", ").toStdString();
    EXPECT_TRUE(is<FullDesktop>(f.intents->intent()));
}

TEST(DesktopIntents, AStartInMiniWithAnEmergencyIncomingStaysFull) {
    DesktopFixture f;
    // The flag is written straight to the prefs, so the saved choice says mini while the window
    // itself has never left normal, as at a start.
    ASSERT_TRUE(f.window.prefs.writeFlag(QStringLiteral("window_mini_v1"), true));
    f.incoming = corvane::testing::page(QStringLiteral("E3"), {QStringLiteral("emergency")});
    corvane::testing::awaitTask(f.intents->applyMiniWindow());
    // The panel is postponed and not forgotten: the intent is the same one an emergency leaves
    // when it arrives in the panel.
    EXPECT_TRUE(is<EmergencyReturningToPanel>(f.intents->intent()));
    EXPECT_TRUE(f.settledIn(WindowMode::normal));
}

TEST(DesktopIntents, OpenToSendReturnsToThePanelAfterASendUnlessSwitchedOff) {
    DesktopFixture f;
    ASSERT_TRUE(corvane::testing::awaitTask(f.intents->chooseDesktopMode(WindowMode::mini)));
    // The second argument marks this as a trip out of the panel for one send. The mode is normal
    // as in a plain choice, but the intent decides that the saved flag stays and that a send leads
    // back.
    ASSERT_TRUE(corvane::testing::awaitTask(
        f.intents->chooseDesktopMode(WindowMode::normal, DesktopIntent(SendingFromPanel{}))));
    EXPECT_TRUE(f.settledIn(WindowMode::normal));
    EXPECT_TRUE(f.savedMini()) << "quitting from \"Open to send\" restores the mini window";
    corvane::testing::awaitTask(f.intents->resumeMiniAfterSend());
    EXPECT_TRUE(is<PanelDesktop>(f.intents->intent()));
    EXPECT_TRUE(f.settledIn(WindowMode::mini));

    // With the option off, the same steps must end differently: the send leaves both the full
    // window and the SendingFromPanel intent as they are.
    ASSERT_TRUE(corvane::testing::awaitTask(AlertStore(f.window.prefs).setMiniAfterSend(false)));
    ASSERT_TRUE(corvane::testing::awaitTask(
        f.intents->chooseDesktopMode(WindowMode::normal, DesktopIntent(SendingFromPanel{}))));
    corvane::testing::awaitTask(f.intents->resumeMiniAfterSend());
    EXPECT_TRUE(is<SendingFromPanel>(f.intents->intent()));
    EXPECT_TRUE(f.settledIn(WindowMode::normal));
}

TEST(DesktopIntents, TwoQuickTapsLeaveTheSecondsOutcome) {
    DesktopFixture f;
    // Both calls are made before either task is awaited, so the second choice arrives before the
    // test has waited for the first to finish. The first then reports false because it was
    // overtaken, and only the second decides the intent, the window and the saved flag.
    auto first = f.intents->chooseDesktopMode(WindowMode::mini);
    auto second = f.intents->chooseDesktopMode(WindowMode::normal);
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(first)));
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(second)));
    EXPECT_TRUE(is<FullDesktop>(f.intents->intent()));
    EXPECT_TRUE(f.settledIn(WindowMode::normal));
    EXPECT_FALSE(f.savedMini());
}

TEST(DesktopIntents, FailuresShowThePanelNoteAndTheBar) {
    DesktopFixture f;
    // Both sizing calls are made to fail, so the change cannot get through by using the other one.
    f.window.ops.failing << QStringLiteral("setSize") << QStringLiteral("setBounds");
    EXPECT_FALSE(corvane::testing::awaitTask(f.intents->chooseDesktopMode(WindowMode::mini)));
    EXPECT_TRUE(is<PanelDesktop>(f.intents->intent())) << "the intent is not rolled back";
    EXPECT_EQ(f.intents->panelNote(), DesktopIntents::kChangeFailedNote);
    // The bar is expected only when the panel is not on show. If it is, the note checked above
    // already tells the user.
    if (!f.intents->showsPanel()) {
        EXPECT_EQ(f.messenger.currentText(), "Could not change the window size. Try Mini again.");
    }

    DesktopFixture g;
    // Here the window change works and only the save fails. The choice therefore still returns
    // true with the panel showing, and the note is the one sign that the next start may not
    // remember it.
    g.window.prefs.setFailWritesOf(QStringLiteral("window_mini_v1"), true);
    EXPECT_TRUE(corvane::testing::awaitTask(g.intents->chooseDesktopMode(WindowMode::mini)));
    EXPECT_EQ(g.intents->panelNote(), DesktopIntents::kSaveFailed);
    EXPECT_TRUE(g.intents->showsPanel());
    EXPECT_FALSE(g.messenger.isShowing()) << "inside the panel only the note tells";
}

TEST(DesktopIntents, EnteringThePanelClearsTheFullWindowsBars) {
    DesktopFixture f;
    corvane::ui::SnackBar bar;
    bar.text = QStringLiteral("A bar of the full window");
    f.messenger.show(bar);
    // Shown a second time so that the end of the test covers waiting bars as well as the one on
    // screen.
    f.messenger.show(bar);
    ASSERT_TRUE(f.messenger.isShowing());
    // The spy counts only what is emitted after it is built, so it has to come before the mode
    // change.
    QSignalSpy entered(f.intents.get(), &DesktopIntents::panelEntered);
    ASSERT_TRUE(corvane::testing::awaitTask(f.intents->chooseDesktopMode(WindowMode::mini)));
    EXPECT_EQ(entered.count(), 1);
    EXPECT_FALSE(f.messenger.isShowing());
    EXPECT_EQ(f.messenger.queued(), 0);
}

TEST(DesktopIntents, TheTouchLookHasNoPanel) {
    DesktopFixture f(true);
    // With mini saved there is something to restore, so the empty call list at the end shows that
    // the touch look ignores the flag, and the toggle too.
    ASSERT_TRUE(f.window.prefs.writeFlag(QStringLiteral("window_mini_v1"), true));
    corvane::testing::awaitTask(f.intents->applyMiniWindow());
    corvane::testing::awaitTask(f.intents->toggleMiniWindow());
    EXPECT_FALSE(f.intents->isDesktop());
    EXPECT_FALSE(f.intents->showsPanel());
    EXPECT_TRUE(f.window.ops.calls.isEmpty());
}

TEST(DesktopIntents, DisposingPutsTheWindowBackAndStopsLaterSteps) {
    DesktopFixture f;
    ASSERT_TRUE(corvane::testing::awaitTask(f.intents->chooseDesktopMode(WindowMode::mini)));
    // Taken before dispose(), since the test asks only that the number has grown, not by how much.
    const int gen = f.intents->generation();
    corvane::testing::awaitTask(f.intents->dispose());
    EXPECT_GT(f.intents->generation(), gen);
    EXPECT_TRUE(f.settledIn(WindowMode::normal));
    EXPECT_TRUE(f.savedMini()) << "the choice stays for the next start";
}
