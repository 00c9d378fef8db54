// The setup screen over the local backend: tabs by role, the loaders with the
// checked readers, parked reloads, and closing that waits for the saves.

#include "backend/backend_test_support.h"
#include "models/rooms/room_state.h"
#include "platform/last_work.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/buttons/quick_replies_editor.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/section_body.h"
#include "screens/setup/rooms/status_list_actions.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/reload_parking.h"
#include "screens/setup/shell/save_loop.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_frame.h"
#include "screens/setup/shell/setup_texts.h"
#include "screens/setup/start/start_tab.h"
#include "screens/setup/this_screen/layout_card.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/activity/category_lines.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

namespace corvane::testing {

namespace {

using screens::setup::EditSet;
using screens::setup::SectionState;
using screens::setup::SetupTab;

const QString kSetupLayoutA = QStringLiteral("10000000-0000-4000-8000-0000000000a0");

// Asks whether a chip would show if the screen did, so the answer does not depend on the window.
// The names come in child order, which the tab test compares.
QStringList chipNames(screens::SetupScreen& screen) {
    QStringList names;
    for (auto* chip : screen.findChildren<screens::setup::SetupTabChip*>())
        if (chip->isVisibleTo(&screen)) names << chip->objectName();
    return names;
}

// Changes the first label in a copy, so one base list can give many distinct edits. The list must
// not be empty.
QList<models::RoomStateButton> relabelled(const QList<models::RoomStateButton>& states, const QString& first) {
    QList<models::RoomStateButton> out = states;
    out[0] = out[0].with([&](models::RoomStateButtonData& d) { d.label = first; });
    return out;
}

struct SetupScreenTest : SetupFixture {
    // Front Desk alone carries the main board, so a save writes it in place.
    void unshareBoard() {
        backend->state()
            .account(QString::fromLatin1(backend::testing::TestOffice::accountA))
            ->channel(QString::fromLatin1(backend::testing::TestOffice::accountChannelA))
            ->layoutId.clear();
    }
    // /query requests made while `act` runs and the event loop settles on `until`.
    int queriesUntil(const std::function<bool()>& until) {
        // Counted before the condition first runs, because the condition may itself set off the
        // reload, as closing a dialog inside it does.
        const int before = int(backend->requestsTo(QStringLiteral("/query")).size());
        EXPECT_TRUE(waitUntil(until));
        // The reload's read reaches the backend on a later turn.
        waitUntil([&] { return int(backend->requestsTo(QStringLiteral("/query")).size()) > before; });
        // Gives a second, unwanted reload time to arrive, so that a count of 1 really means one.
        EXPECT_TRUE(settle());
        return int(backend->requestsTo(QStringLiteral("/query")).size()) - before;
    }
};

}  // namespace

// Opening must fill every section without a single write, even though the account has no room
// states of its own and shows defaults. Saving those defaults unasked would show up in the command
// count.
TEST_F(SetupScreenTest, OwnerSeesEveryTabFilledFromTheBackend) {
    screens::SetupScreen* s = open();
    EXPECT_EQ(chipNames(*s),
              (QStringList{"setup-tab-buttons", "setup-tab-rooms", "setup-tab-thisScreen", "setup-tab-start"}));
    EXPECT_TRUE(s->frame().helpSlot()->isVisibleTo(s));
    EXPECT_FALSE(s->findChild<QLabel*>(QStringLiteral("setup-member-note"))->isVisibleTo(s));
    auto& rooms = s->rooms();
    EXPECT_EQ(rooms.states().roomStatesSection(), SectionState::ready);
    // No room states on the account: the theme family's defaults, editable.
    EXPECT_FALSE(rooms.states().roomStates().isEmpty());
    EXPECT_TRUE(rooms.states().roomStatesLoop().isEnabled());
    EXPECT_EQ(rooms.account().roomTimersSection(), SectionState::ready);
    EXPECT_EQ(rooms.account().roomTimers()->size(), 7);
    auto& buttons = s->buttons();
    EXPECT_EQ(buttons.quickRepliesSection(), SectionState::ready);
    EXPECT_FALSE(buttons.quickReplies().isEmpty());
    EXPECT_EQ(buttons.selectedChannelName(), QStringLiteral("Front Desk"));
    // An ASSERT, because the next line dereferences the layout.
    ASSERT_TRUE(buttons.mainLayout());
    EXPECT_EQ(buttons.mainLayout()->layoutId(), kSetupLayoutA);
    EXPECT_EQ(commandCount(), 0) << "opening writes nothing";
}

TEST_F(SetupScreenTest, TheLayoutCardChoosesItsChannelWithTheButtonsTabsChip) {
    screens::SetupScreen* s = open();
    auto& card = s->thisScreen().layoutCard();
    // The search starts at the card, since a selector found elsewhere in the screen would prove
    // nothing about the card.
    ASSERT_TRUE(waitUntil([&] {
        return card.findChild<QWidget*>(QStringLiteral("setup-channel-selector")) != nullptr;
    })) << "the card shows a plain line when no chip is wired";
}

// Two values are followed here: the tab the user chose, tab(), and the tab the frame shows. A role
// change may override what is shown but leaves the choice alone.
TEST_F(SetupScreenTest, RoleDecidesTabsNoteAndHelpBoxAndFollowsChangesWhileOpen) {
    setRole(models::Role::member);
    // The checks concern only what the role decides, so there is no need to wait for the loads.
    screens::SetupScreen* s = open(false);
    auto* note = s->findChild<QLabel*>(QStringLiteral("setup-member-note"));
    EXPECT_TRUE(note->isVisibleTo(s));
    EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("setup-tab-bar"))->isVisibleTo(s));
    EXPECT_FALSE(s->frame().helpSlot()->isVisibleTo(s));
    EXPECT_EQ(s->frame().parts().shown, SetupTab::thisScreen);

    setRole(models::Role::owner);
    s->chooseTab(SetupTab::rooms);
    EXPECT_EQ(s->frame().parts().shown, SetupTab::rooms);
    setRole(models::Role::member);
    // A member sees only This screen, so the frame falls back to it although Rooms is still the
    // chosen tab.
    EXPECT_EQ(s->frame().parts().shown, SetupTab::thisScreen);
    EXPECT_TRUE(note->isVisibleTo(s));
    EXPECT_EQ(s->tab(), SetupTab::rooms) << "the chosen tab survives the demotion";
    setRole(models::Role::admin);
    // No tab was chosen in between: Rooms comes back because the choice was kept.
    EXPECT_EQ(s->frame().parts().shown, SetupTab::rooms);
    EXPECT_FALSE(note->isVisibleTo(s));
    EXPECT_EQ(s->frame().listFor(SetupTab::rooms)->objectName(), QStringLiteral("setup-tab-list-rooms"));
}

TEST_F(SetupScreenTest, GoToTabTakesOnlyVisibleTabsByTheirExactName) {
    setRole(models::Role::member);
    screens::SetupScreen* s = open(false);
    s->goToTabNamed(QStringLiteral("rooms"));
    // A member has no Rooms tab, so the request is ignored and the tab the screen started with
    // stays.
    EXPECT_EQ(s->tab(), SetupTab::buttons);
    setRole(models::Role::owner);
    // The rows build on each other: each starts from the tab the row before left. "Rooms" and the
    // empty name expect thisScreen because they change nothing, so reordering the rows would
    // change what they prove.
    for (const auto& [name, expected] : std::vector<std::pair<QString, SetupTab>>{
             {QStringLiteral("thisScreen"), SetupTab::thisScreen},
             {QStringLiteral("Rooms"), SetupTab::thisScreen},
             {QStringLiteral(""), SetupTab::thisScreen},
             {QStringLiteral("rooms"), SetupTab::rooms},
             {QStringLiteral("start"), SetupTab::start},
         }) {
        s->goToTabNamed(name);
        EXPECT_EQ(s->tab(), expected) << name.toStdString();
    }
}

TEST_F(SetupScreenTest, UnreachableBackendShowsErrorBodiesAndWritesNothing) {
    // Set before the screen opens, so its very first reads fail.
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::forceStatus(500));
    screens::SetupScreen* s = open();
    auto& rooms = s->rooms();
    auto& buttons = s->buttons();
    EXPECT_EQ(rooms.states().roomStatesSection(), SectionState::error);
    EXPECT_EQ(rooms.account().roomTimersSection(), SectionState::error);
    EXPECT_EQ(rooms.whosIn().staffDaysSection(), SectionState::error);
    EXPECT_EQ(buttons.quickRepliesSection(), SectionState::error);
    EXPECT_TRUE(rooms.states().roomStates().isEmpty()) << "no defaults in place of data that was not read";
    // No value at all, not an empty list: the lengths were never read, and an edit must not start
    // from made-up ones.
    EXPECT_FALSE(rooms.account().roomTimers().has_value());
    auto* body = s->findChild<QWidget*>(QStringLiteral("setup-room-states"));
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->findChild<QWidget*>(QStringLiteral("section-error")));

    // The loops are off: an edit that slipped through writes nothing.
    rooms.states().setEditingStates(
        {models::RoomStateButton({.id = QStringLiteral("s1"), .label = QStringLiteral("Ready"), .tone = 0})});
    buttons.setQuickReplies({QStringLiteral("On my way")});
    EXPECT_TRUE(settle());
    EXPECT_FALSE(rooms.states().roomStatesLoop().isRunning());
    EXPECT_EQ(commandCount(), 0);

    backend->clearRouteRules();
    // The rule has to be cleared before the click, or the retry would fail as well. The button is
    // looked up inside the room states' own body, since other sections are in error too.
    body->findChild<QAbstractButton*>(QStringLiteral("section-retry"))->click();
    EXPECT_TRUE(waitUntil([&] { return rooms.states().roomStatesSection() == SectionState::ready; }));
    EXPECT_TRUE(rooms.states().roomStatesLoop().isEnabled());
    // Still no command: the edits made while the loop was off are not written once it turns on.
    EXPECT_EQ(commandCount(), 0);
}

TEST_F(SetupScreenTest, ReloadUnderADialogWaitsForItToCloseThenAppliesOnce) {
    screens::SetupScreen* s = open();
    auto& buttons = s->buttons();
    const QList<models::LayoutItemSet> sets = {
        models::LayoutItemSet(QStringLiteral("Where"), 1, QStringLiteral("white"), QStringLiteral("black"), {},
                              {models::LayoutItem(QStringLiteral("Room 1"), 0)})};
    // Written through the service, past the screen, so the backend now holds a column that the tab
    // does not know about.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), kSetupLayoutA, sets)));
    // The parking counts a dialog as open until this handle is closed; no real dialog is needed.
    auto dialog = s->context().parking().openDialog();
    service->layouts().announceLayoutChanged(kSetupLayoutA);
    EXPECT_TRUE(settle());
    EXPECT_TRUE(buttons.mainReloadParked());
    EXPECT_TRUE(buttons.mainSets().isEmpty()) << "nothing reloads under an open dialog";
    // The dialog closes inside the condition so that the count of reads is taken first and the
    // reload falls within it.
    const int queries = queriesUntil([&] {
        dialog.close();
        return !buttons.mainSets().isEmpty();
    });
    EXPECT_EQ(buttons.mainSets().constFirst().name, QStringLiteral("Where"));
    EXPECT_FALSE(buttons.mainReloadParked());
    EXPECT_EQ(queries, 1) << "one reload";
}

TEST_F(SetupScreenTest, ReloadDuringASaveWaitsUntilTheLoopIsQuiet) {
    unshareBoard();
    screens::SetupScreen* s = open();
    auto& buttons = s->buttons();
    // The tab's columns are edited in place, which saves nothing by itself; scheduleMainPersist()
    // below starts the write.
    buttons.mainSets() << EditSet::blank(QStringLiteral("Who"));
    buttons.scheduleMainPersist();
    // The loop runs from the moment of scheduling, so the announcement that follows is certain to
    // arrive during a save.
    ASSERT_TRUE(buttons.mainLoop().isRunning());
    service->layouts().announceLayoutChanged(kSetupLayoutA);
    EXPECT_TRUE(buttons.mainReloadParked());
    // Both parts are needed: the loop can be quiet while the parked reload has yet to start.
    const int queries = queriesUntil([&] { return buttons.mainLoop().isQuiet() && !buttons.mainReloadParked(); });
    EXPECT_EQ(queries, 1);
    // The save itself is not repeated by the reload that follows it.
    EXPECT_EQ(replaces().size(), 1);
    ASSERT_EQ(buttons.mainSets().size(), 1);
    EXPECT_EQ(buttons.mainSets().constFirst().name, QStringLiteral("Who")) << "the saved columns, reloaded";
}

TEST_F(SetupScreenTest, RefreshThatCrossedAnEditIsParkedAndRunsOnceLater) {
    unshareBoard();
    screens::SetupScreen* s = open();
    auto& buttons = s->buttons();
    bool refreshed = false;
    // The tab and the flag are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures would stay in the lambda object.
    auto refresh = [](screens::setup::ButtonsTab* tab, bool* done) -> QCoro::Task<void> {
        co_await tab->loadMain(true);
        *done = true;
    };
    // The task is kept in a variable for the whole test. It runs up to its first wait and then
    // hands control back, which leaves room for the edit.
    [[maybe_unused]] auto task = refresh(&buttons, &refreshed);
    // The edit lands while the refresh waits for the backend.
    buttons.mainSets() << EditSet::blank(QStringLiteral("What"));
    buttons.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return refreshed; }));
    // The refresh has finished with an answer that lacks the new column. Applying it would have
    // emptied the list and lost the edit.
    ASSERT_EQ(buttons.mainSets().size(), 1) << "the refresh did not replace the unsaved edit";
    const int queries = queriesUntil([&] { return buttons.mainLoop().isQuiet() && !buttons.mainReloadParked(); });
    EXPECT_EQ(queries, 1);
    EXPECT_EQ(buttons.mainSets().constFirst().name, QStringLiteral("What"));
}

// The loop does not queue edits one by one. While a write is out it remembers only that there is
// more to do, and the next pass takes the list as it is then: eleven edits, two passes.
TEST_F(SetupScreenTest, TenEditsDuringOneWriteGiveOneMorePassWithTheLatestList) {
    screens::SetupScreen* s = open();
    auto& rooms = s->rooms();
    const auto base = rooms.states().roomStates();
    rooms.states().setEditingStates(relabelled(base, QStringLiteral("Edit 0")));
    ASSERT_TRUE(rooms.states().roomStatesLoop().isRunning());
    // None of these calls returns to the event loop, so the first write cannot finish between
    // them.
    for (int i = 1; i <= 10; ++i) rooms.states().setEditingStates(relabelled(base, QStringLiteral("Edit %1").arg(i)));
    EXPECT_TRUE(waitUntil([&] { return rooms.states().roomStatesLoop().isQuiet(); }));
    EXPECT_EQ(rooms.states().roomStatesLoop().passes(), 2);
    const auto writes = replaces();
    ASSERT_FALSE(writes.isEmpty());
    EXPECT_TRUE(writes.constLast().body.contains("Edit 10"));
    // The closing quote makes this match the whole label, so it checks that the ninth edit was not
    // what went out last.
    EXPECT_FALSE(writes.constLast().body.contains("Edit 9\""));
}

TEST_F(SetupScreenTest, FailedWriteNotesInRedAndTheNextEditWritesEverything) {
    screens::SetupScreen* s = open();
    auto& rooms = s->rooms();
    const auto base = rooms.states().roomStates();
    // Set after opening, so the reads succeeded and the loop is enabled; only the write fails.
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::forceStatus(500));
    rooms.states().setEditingStates(relabelled(base, QStringLiteral("First try")));
    EXPECT_TRUE(waitUntil([&] { return !rooms.states().roomStatesLoop().isRunning(); }));
    EXPECT_FALSE(rooms.states().roomStatesLoop().lastRunOk());
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Room states were not saved."); }));
    backend->clearRouteRules();
    // Each edit hands over the complete list, so the next successful write makes up for the failed
    // one without a separate retry.
    rooms.states().setEditingStates(relabelled(base, QStringLiteral("Second try")));
    EXPECT_TRUE(waitUntil([&] { return rooms.states().roomStatesLoop().isQuiet(); }));
    EXPECT_TRUE(rooms.states().roomStatesLoop().lastRunOk());
    ASSERT_FALSE(replaces().isEmpty());
    EXPECT_TRUE(replaces().constLast().body.contains("Second try"));
}

TEST_F(SetupScreenTest, BackDuringARunShowsSavingWritesEverythingThenLeaves) {
    screens::SetupScreen* s = open();
    auto& rooms = s->rooms();
    const auto base = rooms.states().roomStates();
    rooms.states().setEditingStates(relabelled(base, QStringLiteral("Before back")));
    ASSERT_TRUE(rooms.states().roomStatesLoop().isRunning());
    // With the button's own handler removed, the call to close() below is the only thing that
    // leaves the screen.
    s->frame().backButton()->setOnPressed(nullptr);
    [[maybe_unused]] auto closing = s->close();
    EXPECT_EQ(s->frame().backButton()->label(), QStringLiteral("Saving…"));
    EXPECT_EQ(navigator->current(), s) << "still shown while saving";
    // The screen still takes edits while it waits, so closing has to wait for the pass that
    // carries this one too.
    rooms.states().setEditingStates(relabelled(base, QStringLiteral("While saving")));
    // The screen is read through the guarded pointer, which turns null on deletion; the plain
    // pointer could dangle by now. Deleted or merely no longer current, both count as having left.
    EXPECT_TRUE(waitUntil([&] { return screen.isNull() || navigator->current() != screen; }));
    const auto writes = replaces();
    ASSERT_FALSE(writes.isEmpty());
    EXPECT_TRUE(writes.constLast().body.contains("While saving")) << "nothing pending was dropped";
}

TEST_F(SetupScreenTest, BackGivesUpAfterItsBoundAndSaysSo) {
    // The write's answer is held past the bound; it still lands before the test ends.
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::parkAnswer());
    // The bound is cut to 50 ms so that the test passes it quickly. The parked route does not
    // hinder opening, which sends no commands.
    screens::SetupScreen* s =
        open(true, [](screens::SetupScreenDeps& deps) { deps.closeBound = std::chrono::milliseconds(50); });
    s->rooms().states().setEditingStates(relabelled(s->rooms().states().roomStates(), QStringLiteral("Stuck")));
    [[maybe_unused]] auto closing = s->close();
    EXPECT_TRUE(waitUntil([&] { return screen.isNull() || navigator->current() != screen; }));
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Some changes are still saving"); }));
    // The rule goes first; otherwise a write sent after the release would be parked in turn.
    backend->clearRouteRules();
    backend->releaseParkedAnswers();
    EXPECT_TRUE(settle());
}

// Every way out of setup: the edit written while one write is out, and the one
// made meanwhile, both reach the account.
struct SetupLeaveTest : SetupScreenTest {
    // A room-state write is out (its answer held) and a second edit waits for it.
    screens::SetupScreen* openWithOneWriteOutAndOneEditWaiting() {
        screens::SetupScreen* s = open();
        auto& rooms = s->rooms();
        const auto base = rooms.states().roomStates();
        backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::parkAnswer());
        rooms.states().setEditingStates(relabelled(base, QStringLiteral("First edit")));
        EXPECT_TRUE(rooms.states().roomStatesLoop().isRunning());
        // Waits until the backend has the first write. An edit made earlier could still have been
        // merged into it, and nothing would be left waiting.
        EXPECT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
        rooms.states().setEditingStates(relabelled(base, QStringLiteral("Second edit")));
        return s;
    }
    // The slide ends and the navigator has dealt with the screen that left (the
    // "Saving…" spinner keeps the loop from ever settling).
    void letTheNavigatorFinish() {
        EXPECT_TRUE(waitUntil([&] { return !navigator->isAnimating(); }));
        // Objects given to deleteLater() are not removed by processEvents() alone when no event
        // loop is running, so those events are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void answerTheWrites() {
        // Cleared before the release, so that the second edit's write is answered normally.
        backend->clearRouteRules();
        backend->releaseParkedAnswers();
    }
    // Looking at the last write is enough, because each one carries the whole list. With no write
    // at all the answer is false.
    bool lastWriteHolds(const char* text) const {
        const auto writes = replaces();
        return !writes.isEmpty() && writes.constLast().body.contains(text);
    }
};

TEST_F(SetupLeaveTest, BackKeyWaitsForTheSavesAsBackDoes) {
    openWithOneWriteOutAndOneEditWaiting();
    // The key goes to the navigator, not to the screen's Back button, so this covers the other way
    // into the same wait.
    QTest::keyClick(navigator, Qt::Key_Left, Qt::AltModifier);
    letTheNavigatorFinish();
    EXPECT_EQ(navigator->current(), screen.data()) << "still shown while saving";
    answerTheWrites();
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
    EXPECT_TRUE(settle());
    EXPECT_TRUE(lastWriteHolds("Second edit")) << "the edit made while the first write was out";
}

TEST_F(SetupLeaveTest, TakeoverLeavesAtOnceAndTheSavesRunToTheirEnd) {
    openWithOneWriteOutAndOneEditWaiting();
    // As an emergency takeover reveals the main screen.
    navigator->popUntil([](QWidget*) { return false; });
    // Checked before anything is answered: the predicate accepts no screen, so the pop goes down
    // to the root while the write is still out.
    EXPECT_NE(navigator->current(), screen.data()) << "the takeover does not wait";
    letTheNavigatorFinish();
    // An ASSERT, because the next line uses the screen.
    ASSERT_FALSE(screen.isNull()) << "kept, hidden, until its saves end";
    EXPECT_FALSE(screen->isVisible());
    answerTheWrites();
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); })) << "and then it goes";
    EXPECT_TRUE(settle());
    EXPECT_TRUE(lastWriteHolds("Second edit"));
}

TEST_F(SetupLeaveTest, BackThatWasOvertakenByATakeoverPopsNoOtherScreen) {
    screens::SetupScreen* s = openWithOneWriteOutAndOneEditWaiting();
    // This close() is still waiting when the takeover removes its screen. It resumes only after
    // the writes are answered, by which time another screen is on top.
    [[maybe_unused]] auto closing = s->close();
    navigator->popUntil([](QWidget*) { return false; });
    letTheNavigatorFinish();
    auto* opened = new QWidget;
    navigator->push(opened);
    letTheNavigatorFinish();
    answerTheWrites();
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
    EXPECT_TRUE(lastWriteHolds("Second edit"));
    // A resumed close() that popped whatever was current would take this screen away.
    EXPECT_EQ(navigator->current(), opened) << "the screen opened since stays";
}

TEST_F(SetupLeaveTest, TakenAwaySetupStopsWhenTheScreenUnderItGoes) {
    openWithOneWriteOutAndOneEditWaiting();
    navigator->popUntil([](QWidget*) { return false; });
    letTheNavigatorFinish();
    // Confirms the starting point: setup is off the navigator but kept alive by its unfinished
    // saves.
    ASSERT_FALSE(screen.isNull());
    // Signing out replaces the screen that lent setup its page service.
    navigator->setRoot(new QWidget);
    // The order matters: the screen must go while its writes are still unanswered. Waiting for
    // them, as after a takeover, would leave it using a service whose owner is gone.
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
    // The late answers now arrive with no screen to receive them, and the event loop must still
    // come to rest.
    answerTheWrites();
    EXPECT_TRUE(settle());
}

TEST_F(SetupLeaveTest, SetupDeletedWhileBackWaitsNeitherSaysClosedNorPops) {
    screens::SetupScreen* s = openWithOneWriteOutAndOneEditWaiting();
    [[maybe_unused]] auto closing = s->close();
    letTheNavigatorFinish();
    // Proves that Back is still waiting, so the deletion below does cut into an unfinished
    // close().
    ASSERT_EQ(navigator->current(), screen.data());
    // The spies are attached only now, after the slide, so they count nothing but what the
    // deletion causes.
    QSignalSpy closed(s, &screens::SetupScreen::closed);
    QSignalSpy popped(navigator, &ui::Navigator::popped);
    // The window going takes the screen with it while Back still waits for the saves.
    delete s;
    EXPECT_EQ(closed.count(), 0) << "the wait ends in the destructor: the screen is gone, not closed";
    EXPECT_EQ(popped.count(), 0) << "nothing is popped for a screen being deleted";
    answerTheWrites();
    EXPECT_TRUE(settle());
}

// The account's switches are saved through their own queue, apart from the room-state loop, and
// closing has to wait for both.
TEST_F(SetupLeaveTest, BackWaitsForTheAccountSettingsQueue) {
    screens::SetupScreen* s = open();
    auto& rooms = s->rooms();
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::parkAnswer());
    rooms.account().savePatientsFromSignals(true);
    // The first change has reached the backend and its answer is held, so the second one has to
    // queue behind it.
    EXPECT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    rooms.account().saveMultipleRooms(true);
    [[maybe_unused]] auto closing = s->close();
    letTheNavigatorFinish();
    EXPECT_EQ(navigator->current(), screen.data()) << "Back waits for the account's changes too";
    answerTheWrites();
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
    EXPECT_TRUE(settle());
    // Reads the settings back from the backend, which shows that both changes were stored and that
    // the second did not overwrite the first.
    const models::AccountSettings stored =
        corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked());
    EXPECT_EQ(stored.pagesPlacePatients(), true);
    EXPECT_EQ(stored.multipleRooms(), true) << "the change queued behind the first";
}

TEST_F(SetupLeaveTest, BackWaitsForAStarterOrSampleOfficeStillWriting) {
    screens::SetupScreen* s = open();
    QPointer<screens::setup::StartTab> start = s->findChild<screens::setup::StartTab*>();
    ASSERT_TRUE(start);
    // Only the flag is set; no sample office is written. That is enough to hold Back, since
    // closing looks at the flag as well as at the save loops.
    start->setApplyingDemo(true);
    [[maybe_unused]] auto closing = s->close();
    letTheNavigatorFinish();
    ASSERT_EQ(navigator->current(), screen.data()) << "the sample office is still being written";
    // Clearing the flag has to wake the waiting close(), as no save ends here that could do it.
    start->setApplyingDemo(false);
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
}

// Account changes made while one read of the settings is out ride on it: against
// a backend that holds every read, N changes cost one wait (and one more for the
// write's own look-up when it answers), and a failure says so once.
struct SilentBackendCase {
    const char* name;
    bool answers;  // the held reads answer in the end, else they fail
};

class QueuedAccountChanges : public SetupScreenTest, public ::testing::WithParamInterface<SilentBackendCase> {};

// The first change starts a read that the backend holds, and the later ones join it. Each release
// is counted until the account is quiet, which gives the number of waits a user would sit through.
TEST_P(QueuedAccountChanges, ShareOneWait) {
    const SilentBackendCase& c = GetParam();
    screens::SetupScreen* s = open();
    auto& rooms = s->rooms();
    EXPECT_TRUE(settle());
    // A baseline, so that the failing case can show that nothing was added to it.
    const int writes = commandCount();
    backend::RouteRule slow = backend::RouteRule::holdRequest();
    // With a status set, the held reads fail once they are released instead of being answered.
    if (!c.answers) slow.status = 503;
    backend->setRouteRule(QStringLiteral("/query"), slow);
    int failNotes = 0;
    QObject counting;  // the count ends with the test
    QObject::connect(messenger, &ui::SnackBarMessenger::shown, &counting, [&] {
        // Other notes may appear as well, so only the failure text is counted.
        if (messenger->currentText() == screens::setup::kSwitchFailed) ++failNotes;
    });
    rooms.account().savePatientsFromSignals(true);
    // The read must be out before the other changes are made; otherwise this would not show that
    // they ride on it.
    ASSERT_TRUE(waitUntil([&] { return backend->heldRequests() == 1; }));
    rooms.account().saveMultipleRooms(true);
    rooms.account().savePatientsFromSignals(false);
    s->buttons().replies().saveOfferReplies(false);
    int waits = 0;
    // Releasing one read can lead to another, the write's look-up, so this repeats until nothing
    // is left. The ASSERT inside ends the test if neither a read nor quiet comes.
    while (!rooms.account().accountQuiet()) {
        ASSERT_TRUE(waitUntil([&] { return backend->heldRequests() > 0 || rooms.account().accountQuiet(); }));
        waits += backend->releaseHeldRequests();
    }
    backend->clearRouteRules();
    EXPECT_TRUE(settle());
    EXPECT_EQ(waits, c.answers ? 2 : 1) << "one read for every change, and the write's look-up";
    if (c.answers) {
        const models::AccountSettings stored =
            corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked());
        // This switch was set to true and then to false within the batch, and the later value
        // wins.
        EXPECT_EQ(stored.pagesPlacePatients(), false);
        EXPECT_EQ(stored.multipleRooms(), true);
        EXPECT_EQ(stored.offerReplies(), false);
    } else {
        EXPECT_EQ(commandCount(), writes);
        EXPECT_TRUE(waitUntil([&] { return failNotes == 1; }));
        // The first note has been seen; settling gives a second one the chance to appear before
        // the final count.
        EXPECT_TRUE(settle());
        EXPECT_EQ(failNotes, 1) << "one note for the whole batch";
    }
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, QueuedAccountChanges,
                         ::testing::Values(SilentBackendCase{"answersLate", true},
                                           SilentBackendCase{"neverAnswers", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A quit gives setup its bound, then takes the screens: every change that had not
// landed by then goes on without the screen, counted among the session's actions,
// and lands once the backend answers; nothing is named as given up.
TEST_F(SetupScreenTest, AQuitKeepsEachChangeUnderWay) {
    // Declared before the screen is opened, because the screen is given only a pointer to it.
    platform::LastWork work;
    screens::SetupScreen* s = open(true, [&](screens::SetupScreenDeps& deps) { deps.lastWork = &work; });
    auto& rooms = s->rooms();
    EXPECT_TRUE(settle());
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::holdRequest());
    rooms.account().savePatientsFromSignals(true);
    rooms.account().saveMultipleRooms(true);
    // The change is a function applied to the settings, not a finished value, so it can be made
    // before they have been read.
    rooms.whosIn().saveStaffDaySettings([](const models::StaffDays& d) { return d.copyWith({.lunchMinutes = 45}); },
                                        QStringLiteral("Lunch length: 45 min"));
    rooms.states().setEditingStates(relabelled(rooms.states().roomStates(), QStringLiteral("Held")));
    // Four changes need only three reads, because the two account switches share one. Going on
    // earlier could delete the screen before every change was under way.
    ASSERT_TRUE(waitUntil([&] { return backend->heldRequests() >= 3; }));
    // While the screen lives, all four changes stand under one name; after the deletion they are
    // counted singly.
    EXPECT_EQ(work.runningNames(), QStringList{QStringLiteral("Setup writes")});
    // Starts collecting before the deletion, so a refusal logged while the changes are handed over
    // is caught too.
    CategoryLines lines("SignalRPageService");
    // What the end of a run does once the screens' bound is out.
    delete s;
    // Read straight after the deletion, with the reads still held: nothing can have finished yet,
    // so a missing name means a dropped change.
    const QStringList counted = service->inFlight().names();
    for (const QString& what : {QStringLiteral("Signals place patients: on"), QStringLiteral("Several rooms: on"),
                                QStringLiteral("Lunch length: 45 min"), QStringLiteral("Room states")})
        EXPECT_TRUE(counted.contains(what)) << what.toStdString() << "\n" << counted.join("\n").toStdString();
    backend->clearRouteRules();
    backend->releaseHeldRequests();
    // The service, not the screen, now says when the changes have landed, and the stored values
    // are checked only after that.
    EXPECT_TRUE(waitUntil([&] { return service->inFlight().empty(); }));
    EXPECT_TRUE(lines.lines().filter(services::SignalRPageService::kRefusedNote).isEmpty())
        << lines.lines().join("\n").toStdString();
    const models::AccountSettings stored =
        corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked());
    EXPECT_EQ(stored.pagesPlacePatients(), true);
    EXPECT_EQ(stored.multipleRooms(), true);
    const std::optional<models::StaffDays> days =
        corvane::testing::awaitTask(service->settingsLayouts().staffDaysChecked());
    ASSERT_TRUE(days);
    EXPECT_EQ(days->lunchMinutes(), 45);
    // Nothing may stay behind in the quit's own list either, or the end of a run would go on
    // waiting for it.
    EXPECT_TRUE(work.settle(std::chrono::milliseconds(5000)));
    EXPECT_TRUE(settle());
}

TEST_F(SetupScreenTest, DeviceOptionsLoadFromThePreferenceStore) {
    services::DeviceStore store(prefs);
    // The values are stored before the screen exists, so it can only have them from the store.
    ASSERT_TRUE(corvane::testing::awaitTask(store.setAlertVolume(0.8)).ok());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setBringToFrontOnSignal(true)).ok());
    ASSERT_TRUE(corvane::testing::awaitTask(store.setSimpleMode(true)).ok());
    screens::SetupScreen* s = open();
    // Needs a wait of its own, because the device options are not among the loads that open()
    // waits for.
    EXPECT_TRUE(waitUntil([&] { return s->thisScreen().settings().options().simpleMode; }));
    EXPECT_DOUBLE_EQ(s->thisScreen().settings().options().alertVolume, 0.8);
    EXPECT_TRUE(s->thisScreen().settings().options().bringToFront);
    // Not set above, so this is the default, still there beside the three stored values.
    EXPECT_TRUE(s->thisScreen().settings().options().screenAwake);
}

}  // namespace corvane::testing
