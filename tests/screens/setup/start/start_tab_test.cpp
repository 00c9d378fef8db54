// The Get started tab's starter card over the local backend: the apply in add
// and replace mode with its refusals and notes, the confirmation's texts, and
// that a replace leaves the other tabs holding the starter's lists.

#include "screens/setup/start/start_tab.h"
#include "backend/backend_test_support.h"
#include "models/board/quick_reply_set.h"
#include "models/layout/starter_merge.h"
#include "models/rooms/room_state.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/start/demo_apply.h"
#include "screens/setup/start/draft_review_dialog.h"
#include "screens/setup/start/start_apply.h"
#include "screens/setup/start/starter_copy.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace corvane::testing {

namespace {

using backend::testing::TestOffice;
using models::StarterKind;
using models::StarterMode;
using screens::setup::StartTab;

// The board's layout; boardWrites looks for this id in the recorded requests, and boardColumn
// reads the layout back by it.
const QString kStartLayoutA = QString::fromLatin1(TestOffice::layoutA);
const QString kStartEmergencyLayout = QStringLiteral("10000000-0000-4000-8000-0000000000e0");

// One column with its items numbered from 0 in the order of the labels. The name matters, as the
// board's columns are Who, What and Where.
models::LayoutItemSet setOf(const QString& name, const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < labels.size(); ++i) items.append(models::LayoutItem(labels[i], i, QStringLiteral("none")));
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

// A finished small office with one button in each column, none of it taken from a starter.
QList<models::LayoutItemSet> officeBoard() {
    return {setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Lee")}),
            setOf(QStringLiteral("What"), {QStringLiteral("Please come")}),
            setOf(QStringLiteral("Where"), {QStringLiteral("Room 1")})};
}

// The starter's own board, less the last label of each column when `partial`.
QList<models::LayoutItemSet> starterBoard(StarterKind kind, bool partial = false) {
    // The cut works on its own copy of the labels, so the shared starter set stays whole. A
    // partial board lacks one label in each of three columns, which is where "Added 3 buttons." in
    // the table comes from. Cutting needs a column with at least one label.
    const models::StarterSet& set = models::starterSetFor(kind);
    const auto cut = [partial](QStringList labels) {
        if (partial) labels.removeLast();
        return labels;
    };
    return {setOf(QStringLiteral("Who"), cut(set.who())), setOf(QStringLiteral("What"), cut(set.what())),
            setOf(QStringLiteral("Where"), cut(set.where()))};
}

// The board an apply starts from: an office of its own, the dental starter with one label missing
// per column, or that starter complete.
enum class Start { office, partial, starter };

// The switch covers the three values; the empty list after it is for a value outside the enum.
QList<models::LayoutItemSet> boardOf(Start start) {
    switch (start) {
        case Start::office: return officeBoard();
        case Start::partial: return starterBoard(StarterKind::dentalOffice, true);
        case Start::starter: return starterBoard(StarterKind::dentalOffice);
    }
    return {};
}

// Finds the button by object name and clicks its middle. A missing button fails the test with the
// key in the message, and the helper returns before it would use the null pointer.
void tapCorv(QWidget* root, const QString& key) {
    auto* button = root->findChild<widgets::CorvButton*>(key);
    ASSERT_NE(button, nullptr) << key.toStdString();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Collects the text of the labels below a widget, one per line, so a search finds a phrase within
// one label but not one that runs across two.
QString allText(QWidget* widget) {
    QStringList texts;
    for (QLabel* label : widget->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QLatin1Char('\n'));
}

// Opens the setup screen on a chosen board and gives the tests the tab, the confirmation, a count
// of board writes and the stored columns. Many tests start an apply without awaiting it, act while
// its dialog shows, and await the task at the end.
struct StartTabTest : SetupFixture {
    StartTab* start = nullptr;

    // The emergency buttons on their own layout, or on the board's.
    void openOn(const QList<models::LayoutItemSet>& board, bool sharedEmergency = false) {
        // Board and emergency assignment are stored before the screen opens, so the tabs load them
        // as their first state.
        ASSERT_TRUE(corvane::testing::awaitTask(
            service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), kStartLayoutA, board)));
        // When shared, the emergency channel points at the board's own layout, so replacing the
        // board would change the emergency buttons too. The starter refuses that case.
        const QString emergency = sharedEmergency ? kStartLayoutA : kStartEmergencyLayout;
        // An emergency layout of its own has to be created before the channel can be assigned to
        // it.
        if (!sharedEmergency) {
            ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().createLayout(
                corvane::testing::testPass(), kStartEmergencyLayout, QStringLiteral("Emergency"),
                {setOf(QStringLiteral("Emergency"), {QStringLiteral("Fire")})})));
        }
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().assignLayoutToChannel(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::emergencyA), emergency)));
        // Channel data cached before the assignment would still name the old layout, so it is
        // dropped before the screen opens.
        service->layouts().invalidateChannelCache();
        open();
        start = screen->findChild<StartTab*>();
        ASSERT_NE(start, nullptr);
        // An apply started while the tab is still loading would be refused, so the tests begin
        // from an idle tab.
        ASSERT_TRUE(waitUntil([&] { return start->idle(); }));
    }

    // Waits for a confirmation that is visible, as a dialog may exist without showing. Gives null
    // after the wait runs out, which the tests assert on.
    screens::setup::ConfirmDialog* confirmation() {
        screens::setup::ConfirmDialog* dialog = nullptr;
        waitUntil([&] {
            dialog = window->findChild<screens::setup::ConfirmDialog*>();
            return dialog && dialog->isVisible();
        });
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Writes of the board's own layout (the extras write other layouts).
    int boardWrites() const {
        // Counts the replace requests whose body holds the board's id. Tests compare it with an
        // earlier count, so writes from setting up the office do not matter.
        int count = 0;
        for (const auto& request : replaces())
            if (request.body.contains(kStartLayoutA.toUtf8())) ++count;
        return count;
    }

    // Reads the stored layout through the service, so it can differ from what the Buttons tab
    // holds. Empty when the layout cannot be read or has no such column.
    QStringList boardColumn(int column) {
        const auto layout = corvane::testing::awaitTask(service->layouts().queryLayoutById(kStartLayoutA));
        QStringList labels;
        if (layout && layout->itemSets().size() > column)
            for (const auto& item : layout->itemSets()[column].items()) labels << item.value();
        return labels;
    }
};

// One apply of the dental starter and its outcome. `confirm` picks the button pressed and has no
// effect when no dialog is expected; `writes` counts board writes alone, not those of the extras.
struct ApplyCase {
    const char* name;
    bool sharedEmergency;
    Start start;  // else the dental starter's own board
    StarterMode mode;
    bool confirm;
    bool dialogShown;
    int writes;
    const char* noteStart;  // empty: no note
};

class StarterApply : public StartTabTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(StarterApply, NotesAndWritesFollowTheModeAndTheBoard) {
    const ApplyCase& c = GetParam();
    openOn(boardOf(c.start), c.sharedEmergency);
    // Taken after opening, so the difference below is what the apply itself wrote.
    const int before = boardWrites();
    start->setStarterMode(c.mode);
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    // The dialog is waited for in the rows that expect one. In the others the wait would run to
    // its end, and a dialog that did open would leave the task unfinished.
    screens::setup::ConfirmDialog* dialog = c.dialogShown ? confirmation() : nullptr;
    if (c.dialogShown) {
        ASSERT_NE(dialog, nullptr);
        tapCorv(dialog, c.confirm ? QStringLiteral("setup-confirm-ok") : QStringLiteral("setup-confirm-cancel"));
    }
    corvane::testing::awaitTask(std::move(task));
    EXPECT_FALSE(start->applyingStarter());
    EXPECT_EQ(boardWrites() - before, c.writes);
    const QString note = messenger->currentText();
    // An empty expectation needs its own branch, because any note starts with the empty text and
    // the other check would pass for it.
    if (QString::fromLatin1(c.noteStart).isEmpty())
        EXPECT_TRUE(note.isEmpty()) << note.toStdString();
    else
        EXPECT_TRUE(note.startsWith(QString::fromLatin1(c.noteStart))) << note.toStdString();
}

// Adding to the partial board takes one write for all three columns. Replacing a board that
// already equals the starter writes no board, yet still reports the account as set up, because the
// extras are written. The overfull, nothing new and shared emergency rows end with a note before
// any dialog.
INSTANTIATE_TEST_SUITE_P(
    Table, StarterApply,
    ::testing::Values(ApplyCase{"addToPartial", false, Start::partial, StarterMode::add, true, true, 1,
                                "Added 3 buttons."},
                      ApplyCase{"addOverfills", false, Start::office, StarterMode::add, true, false, 0,
                                "Your columns are already full"},
                      ApplyCase{"addNothingNew", false, Start::starter, StarterMode::add, true, false, 0,
                                "You already have all of these buttons."},
                      ApplyCase{"replaceOffice", false, Start::office, StarterMode::replace, true, true, 1,
                                "This account is now set up as a Dental office"},
                      ApplyCase{"replaceEqualWritesOnlyExtras", false, Start::starter, StarterMode::replace, true, true,
                                0, "This account is now set up as a Dental office"},
                      ApplyCase{"cancelled", false, Start::office, StarterMode::replace, false, true, 0, ""},
                      ApplyCase{"sharedWithEmergency", true, Start::office, StarterMode::replace, true, false, 0,
                                "These buttons share a layout with your emergency buttons"}),
    [](const auto& info) { return std::string(info.param.name); });

// Add mode is the default here. The starter's first column must be complete both in storage and in
// the Buttons tab, as the tab saves the board it holds.
TEST_F(StartTabTest, AddCompletesTheColumnsAndTheTabAdoptsTheBoardReadAfter) {
    openOn(starterBoard(StarterKind::dentalOffice, true));
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    auto* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(allText(dialog).contains(QStringLiteral("and removes nothing"))) << allText(dialog).toStdString();
    tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
    corvane::testing::awaitTask(std::move(task));
    EXPECT_EQ(boardColumn(0), models::starterSetFor(StarterKind::dentalOffice).who());
    // The Buttons tab holds the board as written, so its next save keeps the new buttons.
    auto* buttons = screen->findChild<screens::setup::ButtonsTab*>();
    ASSERT_NE(buttons, nullptr);
    // Three columns are asserted before the first one is indexed.
    ASSERT_EQ(buttons->mainSets().size(), 3);
    EXPECT_EQ(buttons->mainSets()[0].items.size(), models::starterSetFor(StarterKind::dentalOffice).who().size());
}

// With two columns in place of three the tab shows a line of text and offers no starter, so the
// dental button must not exist at all.
TEST_F(StartTabTest, ABoardOfTwoColumnsShowsTheHandEditLineAndNoKinds) {
    openOn({setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Lee")}),
            setOf(QStringLiteral("What"), {QStringLiteral("Call")})});
    EXPECT_NE(start->findChild<QLabel*>(QStringLiteral("setup-starter-shape")), nullptr);
    EXPECT_EQ(start->findChild<widgets::CorvButton*>(QStringLiteral("setup-starter-dentalOffice")), nullptr);
}

// A sample office running keeps the starter away, and the other way round.
TEST_F(StartTabTest, AStarterWaitsWhileTheSampleOfficeApplies) {
    openOn(officeBoard());
    // Sets the flag directly, without running a sample office, so the refusal can be checked on
    // its own.
    start->setApplyingDemo(true);
    EXPECT_FALSE(start->idle());
    const int before = int(replaces().size());
    // Awaited at once, which works because the refused apply opens no dialog. The count covers
    // replaces of any layout, not just the board's.
    corvane::testing::awaitTask(start->starterApply().apply(StarterKind::dentalOffice));
    EXPECT_EQ(window->findChild<screens::setup::ConfirmDialog*>(), nullptr);
    EXPECT_EQ(int(replaces().size()), before);
    start->setApplyingDemo(false);
    // Clearing the flag makes the tab idle again, which shows that nothing else was holding it.
    EXPECT_TRUE(start->idle());
}

// After a replace the rooms tab holds the starter's room states, so its next
// save does not write the old ones back.
TEST_F(StartTabTest, AfterAReplaceTheRoomStatesAreTheStartersOwn) {
    openOn(officeBoard());
    // Replace mode is needed, since it is the mode that also swaps the room states.
    start->setStarterMode(StarterMode::replace);
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    auto* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
    corvane::testing::awaitTask(std::move(task));
    auto* rooms = screen->findChild<screens::setup::RoomsTab*>();
    ASSERT_NE(rooms, nullptr);
    QStringList labels;
    for (const auto& button : rooms->states().roomStates()) labels << button.label();
    const QStringList want = models::starterSetFor(StarterKind::dentalOffice).roomStates();
    // Each of the starter's states must be there; further ones are allowed, and so is another
    // order.
    for (const QString& label : want) EXPECT_TRUE(labels.contains(label)) << label.toStdString();
}

// A drafted set is reviewed, then applied in replace mode whatever the switch shows.
TEST_F(StartTabTest, ADraftIsReviewedThenReplacesAfterItsConfirmation) {
    openOn(officeBoard());
    // Guards the point of the test: with the switch on add, the replace wording below can come
    // from the draft alone.
    ASSERT_EQ(start->starterMode(), StarterMode::add);
    // Changes a copy of the Med spa set, so the kind and its label stay while the first column,
    // Who, becomes a single drafted name.
    models::StarterSetData data = models::starterSetFor(StarterKind::medSpa).data();
    data.columns[0] = QStringList{QStringLiteral("Nurse Ana")};
    auto task = start->starterApply().offerDraft(models::StarterSet(data));
    screens::setup::DraftReviewDialog* review = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        review = window->findChild<screens::setup::DraftReviewDialog*>();
        return review && review->isVisible();
    }));
    // Accepting the draft does not apply it yet. It leads to the usual confirmation, so two
    // dialogs are answered before the task can end.
    review->findChild<QPushButton*>(QStringLiteral("setup-draft-use"))->click();
    auto* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    const QString text = allText(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("Replace your buttons with Med spa?"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Who: Nurse Ana"))) << text.toStdString();
    tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
    corvane::testing::awaitTask(std::move(task));
    // The stored column equals the drafted name alone; "Dr. Lee" is gone, as a replace removes
    // what the set does not contain.
    EXPECT_EQ(boardColumn(0), QStringList{QStringLiteral("Nurse Ana")});
}

// The board write lands but its read-back fails: the note says so, and the
// Buttons tab no longer holds the old board for its next edit to write back.
TEST_F(StartTabTest, AFailedReadBackLeavesNoOldBoardToWriteBack) {
    openOn(starterBoard(StarterKind::dentalOffice, true));
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    auto* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    // Set once the confirmation shows, because the reads before it must work. From here on reading
    // a layout fails while writing it still succeeds.
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), backend::RouteRule::forceStatus(500));
    tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
    corvane::testing::awaitTask(std::move(task));
    EXPECT_TRUE(messenger->currentText().startsWith(QStringLiteral("The buttons were written, but could not be read")))
        << messenger->currentText().toStdString();
    // The backend answers again, so the save below could really overwrite the board.
    backend->clearRouteRules();
    auto& buttons = screen->buttons();
    // Plays the user's next edit: a column is added to whatever the tab now holds, and a save is
    // scheduled.
    buttons.mainSets().append(screens::setup::EditSet::blank(QStringLiteral("Extra")));
    buttons.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return buttons.mainLoop().isQuiet(); }));
    // If the tab still held the board from before the apply, that save would have stored a first
    // column with one label missing.
    EXPECT_EQ(boardColumn(0), models::starterSetFor(StarterKind::dentalOffice).who()) << "the starter's buttons stay";
}

// Another channel is chosen while the read-back is out: the read-back is not
// taken for that channel's board.
TEST_F(StartTabTest, AReadBackIsNotAdoptedUnderAnotherChannel) {
    // A second channel with a board of its own, created before openOn so the screen finds it when
    // it loads.
    const QString hygieneBoard = QStringLiteral("20000000-0000-4000-8000-0000000000b0");
    const QString hygiene = QString::fromLatin1(TestOffice::userChannelA);
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().createLayout(corvane::testing::testPass(), hygieneBoard, QStringLiteral("Hygiene"),
                                        {setOf(QStringLiteral("Who"), {QStringLiteral("Eve")})})));
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().assignLayoutToChannel(corvane::testing::testPass(), hygiene, hygieneBoard)));
    openOn(starterBoard(StarterKind::dentalOffice, true));
    auto& editor = screen->buttons().board();
    // Finished before answers are parked, so the one parked answer waited for below is not from
    // this read.
    corvane::testing::awaitTask(editor.otherLayouts());
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    auto* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    // The backend takes the request but keeps its answer back, which stops the apply between its
    // write and the end of its read-back.
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), backend::RouteRule::parkAnswer());
    tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    // New reads are answered again, so the other channel can load its board while the first answer
    // stays parked.
    backend->clearRouteRules();
    corvane::testing::awaitTask(editor.selectChannel(hygiene));
    ASSERT_EQ(editor.selectedChannelId(), std::optional<QString>(hygiene));
    // The old answer arrives now, after the channel has changed, which is the order of events
    // under test.
    backend->releaseParkedAnswers();
    corvane::testing::awaitTask(std::move(task));
    ASSERT_TRUE(editor.mainLayout());
    // The editor must still hold the Hygiene layout with its one button, Eve, and not the dental
    // board from the late answer.
    EXPECT_EQ(editor.mainLayout()->layoutId(), hygieneBoard);
    ASSERT_FALSE(editor.mainSets().isEmpty());
    EXPECT_EQ(editor.mainSets()[0].items.size(), 1) << "Hygiene's own board";
}

// A reload parked while the confirmation shows runs after the apply, so an
// older read never replaces the board read back after the write.
TEST_F(StartTabTest, AReloadParkedUnderTheConfirmationWaitsForTheApply) {
    openOn(starterBoard(StarterKind::dentalOffice, true));
    auto& buttons = screen->buttons();
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    auto* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    // Announces a change to the board while the confirmation is open. The reload it asks for is
    // parked, not run, which the next assert makes sure of.
    service->layouts().announceLayoutChanged(kStartLayoutA);
    EXPECT_TRUE(settle());
    ASSERT_TRUE(buttons.mainReloadParked());
    // Board reads are held, so the apply waits at its read-back after the write.
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), backend::RouteRule::parkAnswer());
    const int before = boardWrites();
    tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
    // Both conditions together place the apply between its two halves: the board write has gone
    // out, and the answer to a board read is being held.
    ASSERT_TRUE(waitUntil([&] { return boardWrites() > before && backend->parkedAnswers() > 0; }));
    EXPECT_TRUE(buttons.mainReloadParked()) << "no reload while the apply runs";
    EXPECT_TRUE(start->applyingStarter());
    // The rule is cleared before the release, so reads that start afterwards are not parked in
    // turn.
    backend->clearRouteRules();
    backend->releaseParkedAnswers();
    corvane::testing::awaitTask(std::move(task));
    // The parked reload runs after the apply. Answers are released again on each poll, so one that
    // was still held back cannot keep the loop from becoming quiet.
    EXPECT_TRUE(waitUntil([&] {
        backend->releaseParkedAnswers();
        return !buttons.mainReloadParked() && buttons.mainLoop().isQuiet() && backend->parkedAnswers() == 0;
    }));
    EXPECT_TRUE(settle());
    // The partial board had one label less in this column, so the size alone tells the new board
    // from the old one.
    const int full = int(models::starterSetFor(StarterKind::dentalOffice).who().size());
    ASSERT_FALSE(buttons.mainSets().isEmpty());
    EXPECT_EQ(buttons.mainSets()[0].items.size(), full) << "the board as written, not as read before";
}

// Edits a failed run left unsaved are not thrown away by a starter's read-back.
TEST_F(StartTabTest, UnsavedEditsKeepTheStarterAway) {
    openOn(officeBoard());
    auto& buttons = screen->buttons();
    // The rule names no command, unlike those aimed at a single one, so the save below fails
    // whichever command it sends.
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::forceStatus(500));
    buttons.mainSets()[0].items << models::LayoutItem(QStringLiteral("Dr. Kim"), 1);
    buttons.scheduleMainPersist();
    // Waits for the run to end, not for it to succeed; the edit stays unsaved, as the assert below
    // checks.
    EXPECT_TRUE(waitUntil([&] { return !buttons.mainLoop().isRunning(); }));
    // Writes would work again from here, so it is the unsaved edit that keeps the starter away and
    // not a failing backend.
    backend->clearRouteRules();
    ASSERT_TRUE(buttons.board().unsaved());
    EXPECT_FALSE(start->idle());
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    EXPECT_TRUE(settle());
    // Answers a confirmation if one shows, so the task can end and the checks below decide the
    // test instead of a wait without end.
    if (auto* dialog = window->findChild<screens::setup::ConfirmDialog*>(); dialog && dialog->isVisible())
        tapCorv(dialog, QStringLiteral("setup-confirm-cancel"));
    corvane::testing::awaitTask(std::move(task));
    QStringList who;
    for (const auto& one : buttons.mainSets()[0].items) who << one.value();
    // The name exists in the tab alone, as its save failed, so reading the board again would have
    // lost it.
    EXPECT_TRUE(who.contains(QStringLiteral("Dr. Kim")));
}

// Edits of the shared lists that a failed save left: the lists are read again
// after a starter or a sample office, so neither starts over them.
struct UnsavedListCase {
    const char* name;
    bool demo;     // the sample office, else a starter replacing the buttons
    bool replies;  // a quick reply edited, else a room state
};

class UnsavedListEdits : public StartTabTest, public ::testing::WithParamInterface<UnsavedListCase> {
protected:
    // What the tab holds in memory, not what is stored, because the edit in question never reached
    // the account.
    QStringList shownList() {
        if (GetParam().replies) return screen->buttons().quickReplies();
        QStringList labels;
        for (const auto& state : screen->rooms().states().roomStates()) labels << state.label();
        return labels;
    }
};

TEST_P(UnsavedListEdits, KeepTheAppliesAway) {
    const UnsavedListCase& c = GetParam();
    openOn(officeBoard());
    // Replace mode, as this is the one that swaps the shared lists as well as the buttons.
    start->setStarterMode(StarterMode::replace);
    const QString edited = QStringLiteral("Back in five");
    // Quick replies and room states are saved by separate loops, so the test follows the loop of
    // the list it edits.
    screens::setup::SaveLoop& loop =
        c.replies ? screen->buttons().quickRepliesLoop() : screen->rooms().states().roomStatesLoop();
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::forceStatus(500));
    if (c.replies) {
        screen->buttons().setQuickReplies(screen->buttons().quickReplies() + QStringList{edited});
    } else {
        QList<models::RoomStateButton> states = screen->rooms().states().roomStates();
        ASSERT_FALSE(states.isEmpty());
        const models::RoomStateButton& one = states[0];
        // `with` gives a changed copy, which is put back in the same place. The other states keep
        // their values and order, and the whole list is then handed to the section as an edit.
        states[0] = one.with([&](models::RoomStateButtonData& d) { d.label = edited; });
        screen->rooms().states().setEditingStates(states);
    }
    ASSERT_TRUE(waitUntil([&] { return !loop.isRunning(); }));
    // Makes sure the save has really failed before the backend is repaired; otherwise the rest
    // would test a list with nothing unsaved.
    ASSERT_FALSE(loop.lastRunOk());
    backend->clearRouteRules();
    EXPECT_FALSE(start->idle());

    // The sample office is called directly and needs no answer. A starter might show its
    // confirmation, and this test accepts it, so an apply that got that far would change the board
    // and fail the last check.
    if (c.demo) {
        corvane::testing::awaitTask(start->demoApply().apply(models::StarterKind::daySpa, std::nullopt));
    } else {
        auto task = start->starterApply().apply(StarterKind::dentalOffice);
        EXPECT_TRUE(settle());
        if (auto* dialog = window->findChild<screens::setup::ConfirmDialog*>(); dialog && dialog->isVisible())
            tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
        corvane::testing::awaitTask(std::move(task));
    }
    EXPECT_TRUE(settle());
    EXPECT_TRUE(shownList().contains(edited)) << "the edit a failed save left still shows";
    // The board still has its first name, so the refusal covers the whole apply and not just the
    // edited list.
    EXPECT_EQ(boardColumn(0), QStringList{QStringLiteral("Dr. Lee")}) << "nothing was applied";
}

// Both kinds of apply against both lists, four rows in all.
INSTANTIATE_TEST_SUITE_P(Table, UnsavedListEdits,
                         ::testing::Values(UnsavedListCase{"starterOverAReply", false, true},
                                           UnsavedListCase{"starterOverARoomState", false, false},
                                           UnsavedListCase{"sampleOfficeOverAReply", true, true},
                                           UnsavedListCase{"sampleOfficeOverARoomState", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list edited while a starter replaces everything: the edit waits for the
// apply, then lands on top of the starter's list; the account holds both, and
// the note says so.
struct ListEditCase {
    const char* name;
    bool replies;  // a quick reply added, else a room state
};

class ListEditDuringAStarter : public StartTabTest, public ::testing::WithParamInterface<ListEditCase> {
protected:
    // Reads the list from the account through the checked queries, since the test is about what
    // was saved. A missing value gives an empty list, which then fails the checks for the labels.
    QStringList storedList() {
        if (GetParam().replies) {
            const std::optional<models::QuickReplySet> stored =
                corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
            return stored ? stored->replies() : QStringList{};
        }
        const std::optional<models::RoomStateConfig> config =
            corvane::testing::awaitTask(service->settingsLayouts().roomStateConfigChecked());
        QStringList labels;
        if (config)
            for (const auto& state : config->buttons()) labels << state.label();
        return labels;
    }
};

TEST_P(ListEditDuringAStarter, BothLand) {
    const ListEditCase& c = GetParam();
    openOn(officeBoard());
    start->setStarterMode(StarterMode::replace);
    auto task = start->starterApply().apply(StarterKind::dentalOffice);
    auto* dialog = confirmation();
    ASSERT_NE(dialog, nullptr);
    // The board's write is held, as a slow backend would hold it.
    backend::RouteRule held = backend::RouteRule::holdRequest();
    // One request is held, the first command after the confirmation; later commands pass.
    held.times = 1;
    backend->setRouteRule(QStringLiteral("/command"), held);
    tapCorv(dialog, QStringLiteral("setup-confirm-ok"));
    // The apply has now begun and cannot go on, so the edit below falls in the middle of it.
    ASSERT_TRUE(waitUntil([&] { return backend->heldRequests() == 1; }));
    const QString edited = QStringLiteral("Back in five");
    screens::setup::SaveLoop& loop =
        c.replies ? screen->buttons().quickRepliesLoop() : screen->rooms().states().roomStatesLoop();
    if (c.replies) {
        // The edit is added to the list from before the starter, as a user would see it at that
        // moment.
        screen->buttons().setQuickReplies(screen->buttons().quickReplies() + QStringList{edited});
    } else {
        QList<models::RoomStateButton> states = screen->rooms().states().roomStates();
        // A new state with an id of its own, so it is an addition and not a change to one of the
        // states already there.
        states << models::RoomStateButton({.id = QStringLiteral("edit-1"), .label = edited, .tone = 0});
        screen->rooms().states().setEditingStates(states);
    }
    // The save must not start yet: it would write the old list while the starter is about to
    // replace it.
    EXPECT_FALSE(loop.isRunning()) << "the edit waits for the apply";
    backend->clearRouteRules();
    // The count returned confirms that the held write was still waiting when the edit was made.
    EXPECT_EQ(backend->releaseHeldRequests(), 1);
    corvane::testing::awaitTask(std::move(task));
    // The delayed save runs after the apply has ended, so the stored list is read once its loop is
    // quiet.
    EXPECT_TRUE(waitUntil([&] { return loop.isQuiet(); }));
    EXPECT_TRUE(settle());

    const models::StarterSet& set = models::starterSetFor(StarterKind::dentalOffice);
    const QStringList stored = storedList();
    EXPECT_TRUE(stored.contains(edited)) << stored.join(", ").toStdString();
    // The edit and the starter's own entries must both be stored. Were the edited list saved as it
    // stood, the starter's entries would be lost; were the edit dropped, the check before this
    // would fail.
    for (const QString& label : c.replies ? set.quickReplies() : set.roomStates())
        EXPECT_TRUE(stored.contains(label)) << "the starter's " << label.toStdString();
    // The sentence names the list that was edited and begins with a space, as it is joined
    // directly to the end of the usual note.
    const QString kept = c.replies
                             ? QStringLiteral(" Your changes to the quick replies made meanwhile are kept on top.")
                             : QStringLiteral(" Your changes to the room states made meanwhile are kept on top.");
    EXPECT_TRUE(messenger->hasBar(
        QStringLiteral("This account is now set up as a ") + models::StarterKindInfo::label(StarterKind::dentalOffice) +
        QStringLiteral(": buttons, room states, lists, quick replies and a new floor plan.") + kept))
        << messenger->currentText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ListEditDuringAStarter,
                         ::testing::Values(ListEditCase{"quickReply", true}, ListEditCase{"roomState", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A set small enough to write its texts out in full. The columns have one, two and one labels, so
// both a single name and a list with a comma appear.
models::StarterSet smallSet() {
    models::StarterSetData data;
    data.kind = StarterKind::dentalOffice;
    data.columns = {QStringList{QStringLiteral("Dr. A")}, QStringList{QStringLiteral("Come"), QStringLiteral("Call")},
                    QStringList{QStringLiteral("Op 1")}};
    return models::StarterSet(data);
}

TEST(StarterCopy, GoldenTexts) {
    models::StarterMerge one;
    // One added button gives the singular "1 button". Without other devices and without a theme,
    // the text has no sentence about either.
    one.added = 1;
    EXPECT_EQ(screens::setup::starterConfirmCopy(smallSet(), one, StarterMode::add, {}, std::nullopt),
              QStringLiteral("This adds 1 button and removes nothing. Buttons you already have are left alone.\n\n"
                             "Who: Dr. A\nWhat: Come, Call\nWhere: Op 1\n\nThis applies to all devices on this "
                             "account."));
    models::StarterMerge deleting;
    // Two removed labels give both the number in "DELETES 2" and the list after "Deleted:". The
    // two device names and the theme each add their own sentence.
    deleting.removed = {QStringLiteral("Old"), QStringLiteral("Older")};
    EXPECT_EQ(screens::setup::starterConfirmCopy(smallSet(), deleting, StarterMode::replace,
                                                 {QStringLiteral("Front"), QStringLiteral("Back")},
                                                 models::ThemePack::classicDaylight),
              QStringLiteral("This DELETES 2 of your buttons and cannot be undone.\n\nDeleted: Old, Older\n\n"
                             "Kept instead:\nWho: Dr. A\nWhat: Come, Call\nWhere: Op 1\n\nRoom states, lists, quick "
                             "replies and the floor plan are replaced too, and this screen switches to Classic "
                             "Daylight.\n\nThis applies to all devices on this account. They will also change on: "
                             "Front, Back."));
    // A merge with nothing removed opens with the line that the buttons already match, even in
    // replace mode, and still lists the set.
    EXPECT_TRUE(
        screens::setup::starterConfirmCopy(smallSet(), models::StarterMerge{}, StarterMode::replace, {}, std::nullopt)
            .startsWith(QStringLiteral("Your buttons already match this set.\n\nKept instead:")));
}

TEST(StarterCopy, LandedCountCountsExactLabelsInTheTargetColumns) {
    const models::Layout layout(kStartLayoutA, QString(), QStringLiteral("Main"), false, false,
                                {setOf(QStringLiteral("Who"), {QStringLiteral("Dr. A")}),
                                 setOf(QStringLiteral("What"), {QStringLiteral("come")}),
                                 setOf(QStringLiteral("Where"), {QStringLiteral("Op 1")})});
    // "Dr. A" and "Op 1" count. "come" differs from "Come" in its first letter and "Call" is not
    // on the board, so 2 of the set's 4 labels have landed.
    EXPECT_EQ(screens::setup::starterLandedCount(layout, smallSet()), 2);
}

}  // namespace

}  // namespace corvane::testing
