// The Buttons tab against the local backend's recorder: the board's save loop
// (coalescing, duplicate refusal, ids, the fork of a shared board, failures),
// shared buttons, the emergency buttons and the quick replies.

#include "screens/setup/buttons/buttons_tab.h"
#include "backend/backend_test_support.h"
#include "models/layout/layout.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/buttons/board_section.h"
#include "screens/setup/buttons/emergency_editor.h"
#include "screens/setup/buttons/quick_replies_editor.h"
#include "screens/setup/buttons/shared_button_editor.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace corvane::testing {

namespace {

using backend::testing::TestOffice;
using models::LayoutItem;
using screens::setup::BoardEditor;
using screens::setup::EditSet;
using screens::setup::SectionState;

// Id of the board that Front Desk and the account channel both carry when a test starts, so saving
// it forks it unless boardNotShared() ran first.
const QString kLayoutA = QString::fromLatin1(TestOffice::layoutA);
// Boards for a second channel and for the emergency channel. A test stores them with setBoard()
// and hangs them on a channel through layoutId, both before open(), so that the screen finds them
// on its first read.
const QString kHygieneBoard = QStringLiteral("20000000-0000-4000-8000-0000000000b0");
const QString kEmergencyBoard = QStringLiteral("30000000-0000-4000-8000-0000000000e0");

// Parses the raw JSON columns of a board as the office holds it, so that tests can compare names,
// labels and button ids. It reads the backend's copy, not the editor's, and so shows what was
// really written.
QList<models::LayoutItemSet> setsOf(const backend::Layout& layout) {
    QList<models::LayoutItemSet> sets;
    for (const auto& set : layout.itemSets) sets << models::LayoutItemSet::fromJson(set);
    return sets;
}

// Shared helpers of the screen tests below. A test arranges the office first, then calls open(),
// and only then reaches for the editors.
struct ButtonsTabTest : SetupFixture {
    // Front Desk alone carries the main board (the account channel carries none).
    void boardNotShared() { office().channel(QString::fromLatin1(TestOffice::accountChannelA))->layoutId.clear(); }

    // Looked up anew on each call because the editor belongs to the screen. Use it only after
    // open() and not after the screen has closed, when the screen pointer turns null.
    BoardEditor& board() { return screen->buttons().board(); }

    bool settled(BoardEditor& editor) {
        return waitUntil([&] { return editor.loop().isQuiet() || !editor.loop().isRunning(); });
    }

    // Dialogs open from coroutines, so the widget may not exist yet when a test asks for it. The
    // wait polls until one is found and visible.
    template <typename Dialog>
    Dialog* waitForDialog() {
        // After a timeout this holds whatever the last lookup found, null if there was nothing, so
        // callers assert on the result before using it. findChild gives a single match, which is
        // not enough while an earlier dialog of the same type may still be around.
        Dialog* found = nullptr;
        waitUntil([&] {
            found = window->findChild<Dialog*>();
            return found && found->isVisible();
        });
        return found;
    }

    // Returns void because ASSERT_TRUE needs that. A missing button ends only this helper and
    // marks the test as failed; the calling test runs on. The click is a real mouse event in the
    // middle of the button, found by its object name.
    static void press(QWidget* dialog, const char* key) {
        auto* button = dialog->findChild<widgets::CorvButton*>(QString::fromLatin1(key));
        ASSERT_TRUE(button) << key;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }
};

}  // namespace

// A label is refused when it occurs more than once now but was not already doubled at load. Boards
// that came with duplicates can therefore still be saved, and even a third copy passes. Labels
// compare exactly: "room 1" and "Room 1 " both differ from "Room 1".
TEST(BoardDuplicatesTest, OnlyNewExactDuplicatesRefuseASave) {
    // The list size before each append serves as the position, so labels a, b, c get positions 0,
    // 1, 2.
    const auto items = [](QStringList labels) {
        QList<LayoutItem> out;
        for (const QString& label : labels) out << LayoutItem(label, out.size());
        return out;
    };
    // The lists loaded and edited are the column at load and at save; refused is the expected
    // answer, with each label once and in sorted order, so {"b", "B", "b", "B"} gives {"B", "b"}.
    struct Case {
        const char* name;
        QStringList loaded;
        QStringList edited;
        QStringList refused;
    };
    const Case cases[] = {
        {"a second Room 1", {"Room 1"}, {"Room 1", "Room 1"}, {"Room 1"}},
        {"other letter case", {"Room 1"}, {"Room 1", "room 1"}, {}},
        {"trailing space", {"Room 1"}, {"Room 1", "Room 1 "}, {}},
        {"duplicates present at load", {"Room 1", "Room 1"}, {"Room 1", "Room 1"}, {}},
        {"a third one after a loaded pair", {"Room 1", "Room 1"}, {"Room 1", "Room 1", "Room 1"}, {}},
        {"two new ones, sorted", {}, {"b", "B", "b", "B"}, {"B", "b"}},
    };
    // The edited list goes first and the loaded one second. Swapped, the "second Room 1" case
    // would find no new duplicate.
    for (const Case& c : cases)
        EXPECT_EQ(screens::setup::newDuplicateLabels(items(c.edited), items(c.loaded)), c.refused) << c.name;
    EXPECT_EQ(screens::setup::duplicateRefusalText({"\"Room 1\" in \"Where\""}),
              QStringLiteral("Not saved: \"Room 1\" in \"Where\" is a duplicate. Two buttons in one column cannot "
                             "share a name. The server keeps only one. Rename or remove one, and your changes will "
                             "save."));
    // Two entries switch the sentence to the plural and are joined with a comma.
    EXPECT_TRUE(screens::setup::duplicateRefusalText({"a", "b"}).contains(QStringLiteral("a, b are duplicates.")));
}

// Column names are trimmed and compared without regard to case, which is looser than the exact
// match used for button labels. A name of spaces only counts as empty.
TEST(BoardColumnNamesTest, ValidationTable) {
    const QList<EditSet> columns = {EditSet::blank(QStringLiteral("Who")), EditSet::blank(QStringLiteral("Main")),
                                    EditSet::blank(QStringLiteral("Where"))};
    // The field renaming is the index of the column being renamed, or nullopt for a new column. An
    // error of nullopt means that the name is accepted.
    struct Case {
        QString typed;
        std::optional<int> renaming;
        std::optional<QString> error;
    };
    // With renaming set to 1, "MAIN" is compared with the other columns only, so a column may
    // change the case of its own name. "who" still clashes with column 0, and the message quotes
    // the existing spelling, "Who".
    const Case cases[] = {
        {QStringLiteral("   "), std::nullopt, QStringLiteral("Enter a column name")},
        {QStringLiteral("main"), std::nullopt, QStringLiteral("A column named \"Main\" already exists")},
        {QStringLiteral(" Rooms "), std::nullopt, std::nullopt},
        {QStringLiteral("MAIN"), 1, std::nullopt},
        {QStringLiteral("who"), 1, QStringLiteral("A column named \"Who\" already exists")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screens::setup::validateColumnName(c.typed, columns, c.renaming), c.error) << c.typed.toStdString();
}

// Edits made while a write is out are not queued one by one. The run notes that something changed
// and writes once more with whatever the columns hold by then, so eleven schedules give two
// writes.
TEST_F(ButtonsTabTest, TenEditsDuringOneWriteGiveOneMoreWriteWithTheLatestColumns) {
    boardNotShared();
    open();
    BoardEditor& editor = board();
    editor.mainSets() << EditSet::blank(QStringLiteral("Edit 0"));
    editor.scheduleMainPersist();
    // The run has to start inside scheduleMainPersist(). The loop below never returns to the event
    // loop, so all ten edits fall within the first write.
    ASSERT_TRUE(editor.loop().isRunning());
    for (int i = 1; i <= 10; ++i) {
        editor.mainSets().last().name = QStringLiteral("Edit %1").arg(i);
        editor.scheduleMainPersist();
    }
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    const auto writes = replaces();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_TRUE(writes[0].body.contains("Edit 0"));
    // The quotes pin the whole name. Without the closing quote a search for a shorter name such as
    // "Edit 1" would match "Edit 10" as well.
    EXPECT_TRUE(writes[1].body.contains("\"Edit 10\""));
    EXPECT_TRUE(commandsNamed(QStringLiteral("CreateLayout")).isEmpty()) << "a board of one channel is not forked";
}

// The loaded column holds one "Room 1", so the second copy is new and the whole pass is refused.
// The edit stays in the editor as unsaved until a later pass is accepted.
TEST_F(ButtonsTabTest, NewDuplicateIsRefusedWithAPersistentBarAndNothingWritten) {
    boardNotShared();
    setBoard(kLayoutA,
             models::Json::array({column(QStringLiteral("Where"), models::Json::array({item("Room 1", 0)}))}));
    open();
    BoardEditor& editor = board();
    ASSERT_EQ(editor.mainSets().size(), 1);
    editor.mainSets()[0].items << LayoutItem(QStringLiteral("Room 1"), 1);
    editor.scheduleMainPersist();
    // A refused pass ends the run with the edit still unsaved, so the wait is for the run to stop
    // rather than for a finished save.
    EXPECT_TRUE(waitUntil([&] { return !editor.loop().isRunning(); }));
    EXPECT_TRUE(replaces().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Not saved: \"Room 1\" in \"Where\""); }));
    EXPECT_FALSE(messenger->isCounting()) << "the bar stays until dismissed";
    EXPECT_TRUE(editor.unsaved());

    // Renamed with a trailing space it is another label: saved.
    editor.mainSets()[0].items[1] = LayoutItem(QStringLiteral("Room 1 "), 1);
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_EQ(replaces().size(), 1);
    EXPECT_FALSE(editor.unsaved());
    // Neither button had an id when the test began. Saving assigns the ids and puts them back into
    // the editor's own columns, so later saves keep the same ones.
    for (const auto& set : editor.mainSets())
        for (const auto& written : set.items) EXPECT_TRUE(written.buttonId().has_value()) << "every button has an id";
}

// Repeating the same refusal must not pile up bars, and the lasting refusal bar must not hide
// short notes from other sections. The list of shown texts lets the test check what appeared in
// between, not just what is visible at the end.
TEST_F(ButtonsTabTest, RefusedPassesGiveOneBarAndLaterNotesShowOverIt) {
    boardNotShared();
    setBoard(kLayoutA,
             models::Json::array({column(QStringLiteral("Where"), models::Json::array({item("Room 1", 0)}))}));
    open();
    BoardEditor& editor = board();
    editor.mainSets()[0].items << LayoutItem(QStringLiteral("Room 1"), 1);
    QStringList seen;
    // The messenger is also the context object of the connection. The lambda refers to the local
    // list, which gathers the text of every bar shown from here on.
    QObject::connect(messenger, &ui::SnackBarMessenger::shown, messenger, [&] { seen << messenger->currentText(); });
    // Three refused passes: each edit of the column while the duplicate stays.
    for (int i = 0; i < 3; ++i) {
        // Each pass has to end before the next is scheduled; otherwise the three would merge and
        // the test would not see repeated refusals.
        editor.scheduleMainPersist();
        EXPECT_TRUE(waitUntil([&] { return !editor.loop().isRunning(); }));
    }
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Not saved: \"Room 1\""); }));
    EXPECT_EQ(messenger->queued(), 0) << "a refusal is not a connection failure, and one bar says it";

    // Another section's failure shows at once, over the bar, and the bar comes back after it.
    const QString failure = QStringLiteral("Room states were not saved. Try again.");
    // The same note is sent twice and may appear once only. Its short time of 50 ms lets the
    // refusal bar return within the wait.
    screen->context().note(failure, std::chrono::milliseconds(50), true);
    screen->context().note(failure, std::chrono::milliseconds(50), true);
    EXPECT_TRUE(waitUntil([&] { return seen.contains(failure); }));
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Not saved:") && messenger->isInPlace(); }));
    EXPECT_EQ(seen.count(failure), 1) << "one note per cause";
    // A refusal must not be reported with the text used for failed writes, because trying again
    // would not help while the duplicate stays.
    for (const QString& text : std::as_const(seen))
        EXPECT_FALSE(text.startsWith("Could not save changes")) << text.toStdString();
}

// Saving a board that another channel also carries creates a copy, assigns it to the selected
// channel and leaves the original alone. Ids that also occur on another board go along, so Anna
// remains one button across channels; the rest get fresh ids, so Ben on the copy is no longer tied
// to Ben on the original.
TEST_F(ButtonsTabTest, SharedBoardForksIntoTheChannelsOwnKeepingSharedIdsOnly) {
    // The main board is carried by Front Desk and the account channel; Hygiene's
    // board holds Anna too, so Anna's id is shared.
    const models::Json mainSets = models::Json::array({column(
        QStringLiteral("Who"),
        models::Json::array({item("Anna", 0, "bid=shr00001;"), item("Ben", 1, "bid=own00001;"), item("Cara", 2)}))});
    setBoard(kLayoutA, mainSets);
    setBoard(
        kHygieneBoard,
        models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0, "bid=shr00001;")}))}));
    office().channel(QString::fromLatin1(TestOffice::userChannelA))->layoutId = kHygieneBoard;
    open();
    BoardEditor& editor = board();
    // The shared ids are gathered after open(), so the edit waits for them. Whether Anna keeps her
    // id in the copy depends on that set.
    EXPECT_TRUE(waitUntil([&] { return editor.sharedIds().contains(QStringLiteral("shr00001")); }));
    editor.mainSets()[0].items << LayoutItem(QStringLiteral("Dan"), 3);
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_TRUE(editor.loop().lastRunOk());

    const auto creates = commandsNamed(QStringLiteral("CreateLayout"));
    ASSERT_EQ(creates.size(), 1);
    const QString forked = office().channel(QString::fromLatin1(TestOffice::masterA))->layoutId;
    EXPECT_NE(forked, kLayoutA) << "assigned to the selected channel";
    EXPECT_EQ(office().channel(QString::fromLatin1(TestOffice::accountChannelA))->layoutId, kLayoutA)
        << "the other channel keeps its board";
    // The comparison is with the full JSON the test stored, so even ids written into the original
    // would show up here: Cara had none and must still have none.
    EXPECT_EQ(office().layout(kLayoutA)->itemSets, mainSets) << "the shared board is untouched";
    const backend::Layout* made = office().layout(forked);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, QStringLiteral("Front Desk Main"));
    const auto sets = setsOf(*made);
    ASSERT_EQ(sets.size(), 1);
    ASSERT_EQ(sets[0].items().size(), 4);
    EXPECT_EQ(sets[0].items()[0].buttonId(), std::optional<QString>(QStringLiteral("shr00001")));
    // An absent id would pass this check too; the loop below it makes sure that every button, Ben
    // included, does have one.
    EXPECT_NE(sets[0].items()[1].buttonId(), std::optional<QString>(QStringLiteral("own00001")));
    for (const auto& written : sets[0].items()) EXPECT_TRUE(written.buttonId().has_value());
    // The editor now works on the copy, so the next save goes there and needs no second fork.
    ASSERT_TRUE(editor.mainLayout());
    EXPECT_EQ(editor.mainLayout()->layoutId(), forked);
}

// A fork takes two commands, create and assign, and either can fail alone. The test walks through
// a failed create, a create without its assignment, one more failed assignment and finally
// success, and counts that the board is not created again once it exists.
TEST_F(ButtonsTabTest, FailedCreateThenFailedAssignEndWithRetryAndNoHang) {
    open();
    BoardEditor& editor = board();
    // The part after the hash limits the rule to one command name, so other commands are still
    // answered as usual.
    backend->setRouteRule(QStringLiteral("/command#CreateLayout"), backend::RouteRule::forceStatus(500));
    editor.mainSets() << EditSet::blank(QStringLiteral("Who"));
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return !editor.loop().isRunning(); }));
    EXPECT_FALSE(editor.loop().lastRunOk());
    EXPECT_TRUE(editor.unsaved());
    bool settledNow = false;
    // The lambda is a temporary that is gone after this statement, so a capture would dangle once
    // the coroutine suspends. Pointers passed as parameters are kept in the coroutine's own frame.
    // The same form is used for the other coroutines started in these tests.
    [[maybe_unused]] auto waiting = [](BoardEditor* e, bool* done) -> QCoro::Task<void> {
        co_await e->whenMainSettled();
        *done = true;
    }(&editor, &settledNow);
    // Checked without turning the event loop: a QCoro task runs at once up to its first real
    // suspension, and with no run in progress there is nothing to suspend on.
    EXPECT_TRUE(settledNow) << "nothing runs: the channel chooser does not wait";
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Could not save changes."); }));
    auto* retry = screen->findChild<QAbstractButton*>(QStringLiteral("setup-board-retry"));
    ASSERT_TRUE(retry);
    EXPECT_TRUE(waitUntil([&] { return retry->isVisibleTo(screen); }));

    // The create lands, the assignment does not: the device shows the new board,
    // the run reports failure, and the next pass tries the assignment again.
    backend->clearRouteRules();
    // The earlier rule is cleared first, so the create now succeeds and only the assignment fails.
    backend->setRouteRule(QStringLiteral("/command#AssignLayoutToChannel"), backend::RouteRule::forceStatus(500));
    retry->click();
    EXPECT_TRUE(waitUntil([&] { return !editor.loop().isRunning(); }));
    EXPECT_FALSE(editor.loop().lastRunOk());
    ASSERT_TRUE(editor.mainLayout());
    const QString forked = editor.mainLayout()->layoutId();
    EXPECT_NE(forked, kLayoutA);
    // The editor already holds the new board while the office still has the old one on the
    // channel. That gap is why the run may not report success.
    EXPECT_EQ(office().channel(QString::fromLatin1(TestOffice::masterA))->layoutId, kLayoutA);

    editor.mainSets()[0].name = QStringLiteral("Who else");
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return !editor.loop().isRunning(); }));
    EXPECT_FALSE(editor.loop().lastRunOk()) << "no success while the channel does not carry the board";

    backend->clearRouteRules();
    // Nothing is edited before this call. Scheduling alone must make the pass try the outstanding
    // assignment again.
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_TRUE(editor.loop().lastRunOk());
    EXPECT_EQ(office().channel(QString::fromLatin1(TestOffice::masterA))->layoutId, forked);
    // The refused command is counted as well: one from the first attempt and one from the retry.
    // The two later passes reuse the board that was made.
    EXPECT_EQ(commandsNamed(QStringLiteral("CreateLayout")).size(), 2) << "one failed fork, one that landed";
}

// Sharing a button means that both boards hold the same id. Eve has none at first, so her own
// board must be given one before this board takes the button; the other order could leave a button
// here whose id exists nowhere else.
TEST_F(ButtonsTabTest, AddingAButtonWithoutAnIdWritesTheSourceBoardFirst) {
    boardNotShared();
    setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0)}))}));
    setBoard(
        kHygieneBoard,
        models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Eve", 0), item("Eve", 1)}))}));
    office().channel(QString::fromLatin1(TestOffice::userChannelA))->layoutId = kHygieneBoard;
    open();
    BoardEditor& editor = board();
    // Hygiene's two Eves have the same label in the same column and no id, so the bucket lists
    // them as one entry.
    const auto bucket = corvane::testing::awaitTask(editor.sharing().loadBucket(false));
    ASSERT_EQ(bucket.size(), 1);
    EXPECT_EQ(bucket[0].channels, QStringList{QStringLiteral("Hygiene")});
    // Forgets the requests made so far, so that the order checked below starts with the source
    // board's write.
    backend->clearRequests();
    const std::optional<LayoutItem> placed = corvane::testing::awaitTask(editor.sharing().addShared(bucket[0], 0));
    ASSERT_TRUE(placed && placed->buttonId());
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    const auto writes = replaces();
    ASSERT_GE(writes.size(), 2);
    EXPECT_TRUE(writes[0].body.contains(kHygieneBoard.toUtf8())) << "the source board is written first";
    const QList<models::LayoutItemSet> source = setsOf(*office().layout(kHygieneBoard));
    ASSERT_EQ(source.size(), 1);
    const QList<LayoutItem> eves = source[0].items();
    // Both Eves receive the id, since nothing tells them apart and the bucket offered them as one
    // button.
    for (const auto& eve : eves)
        EXPECT_EQ(eve.buttonId(), placed->buttonId()) << "every id-less Eve of that column gets the id";
    EXPECT_EQ(editor.mainSets()[0].items.last().buttonId(), placed->buttonId());
    EXPECT_TRUE(editor.sharedIds().contains(*placed->buttonId()));
}

// A button taken from another channel just before Back: Back waits until the
// source board has its id and this board holds the button, written.
TEST_F(ButtonsTabTest, BackWaitsForAButtonTakenFromAnotherChannel) {
    // Keeps the save to a plain write of each board, without a fork in between, so that the held
    // answer belongs to the source board.
    boardNotShared();
    setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0)}))}));
    setBoard(kHygieneBoard,
             models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Eve", 0)}))}));
    office().channel(QString::fromLatin1(TestOffice::userChannelA))->layoutId = kHygieneBoard;
    open();
    const auto bucket = corvane::testing::awaitTask(board().sharing().loadBucket(false));
    ASSERT_EQ(bucket.size(), 1);
    // The source board's write is out, its answer held.
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::parkAnswer());
    [[maybe_unused]] auto taking = board().sharing().addShared(bucket[0], 0);
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    // Started while the first write is still unanswered. The task is kept in a variable because it
    // finishes only after the answer is released below.
    [[maybe_unused]] auto closing = screen->close();
    EXPECT_TRUE(waitUntil([&] { return !navigator->isAnimating(); }));
    // Deferred deletions are carried out by hand here, so a screen that had already been closed
    // would really be gone and the next check could not pass by luck.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(navigator->current(), screen.data()) << "Back waits for the button being taken";
    // The rule goes before the answers are released. In the other order this board's own write,
    // which follows, would be held as well and Back would never finish.
    backend->clearRouteRules();
    backend->releaseParkedAnswers();
    // The screen is destroyed at this point, so the checks below read the office's boards and not
    // the editor.
    EXPECT_TRUE(waitUntil([&] { return screen.isNull(); }));
    EXPECT_TRUE(settle());
    const QList<LayoutItem> source = setsOf(*office().layout(kHygieneBoard))[0].items();
    ASSERT_TRUE(source[0].buttonId());
    const QList<LayoutItem> here = setsOf(*office().layout(kLayoutA))[0].items();
    ASSERT_EQ(here.size(), 2) << "this board holds the button taken";
    EXPECT_EQ(here[1].value(), QStringLiteral("Eve"));
    EXPECT_EQ(here[1].buttonId(), source[0].buttonId()) << "one button on both channels";
}

// The question names the channel that loses the button and the ones that keep it, found through
// the shared id. Cancel leaves the column as it was; OK removes the button from this board only.
TEST_F(ButtonsTabTest, RemovingASharedButtonNamesTheChannelsThatKeepIt) {
    boardNotShared();
    setBoard(kLayoutA, models::Json::array(
                           {column(QStringLiteral("Who"), models::Json::array({item("Anna", 0, "bid=shr00001;")}))}));
    setBoard(
        kHygieneBoard,
        models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0, "bid=shr00001;")}))}));
    office().channel(QString::fromLatin1(TestOffice::userChannelA))->layoutId = kHygieneBoard;
    open();
    BoardEditor& editor = board();
    EXPECT_TRUE(waitUntil([&] { return editor.sharedIds().contains(QStringLiteral("shr00001")); }));
    // A copy, not a reference: the coroutines hold a pointer to it across the dialog, and the list
    // it came from loses the item in the second round.
    const LayoutItem anna = editor.mainSets()[0].items[0];

    std::optional<bool> removed;
    [[maybe_unused]] auto asking = [](BoardEditor* e, const LayoutItem* item,
                                      std::optional<bool>* out) -> QCoro::Task<void> {
        *out = co_await e->sharing().removeFromChannel(*item);
    }(&editor, &anna, &removed);
    auto* dialog = waitForDialog<screens::setup::ConfirmDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("setup-confirm-message"))->text(),
              QStringLiteral("It is removed from Front Desk on every device. It stays on Hygiene."));
    press(dialog, "setup-confirm-cancel");
    EXPECT_TRUE(waitUntil([&] { return removed.has_value(); }));
    EXPECT_FALSE(*removed);
    EXPECT_EQ(editor.mainSets()[0].items.size(), 1) << "cancelling changes nothing";

    removed.reset();
    [[maybe_unused]] auto again = [](BoardEditor* e, const LayoutItem* item,
                                     std::optional<bool>* out) -> QCoro::Task<void> {
        *out = co_await e->sharing().removeFromChannel(*item);
    }(&editor, &anna, &removed);
    dialog = nullptr;
    // The cancelled dialog may still exist as a hidden child, and a plain findChild could return
    // that one. So all dialogs are looked through and a visible one is taken.
    EXPECT_TRUE(waitUntil([&] {
        for (auto* d : window->findChildren<screens::setup::ConfirmDialog*>())
            if (d->isVisible()) dialog = d;
        return dialog != nullptr;
    }));
    press(dialog, "setup-confirm-ok");
    // The answer and the write finish separately, so both are awaited before the boards are
    // compared.
    EXPECT_TRUE(waitUntil([&] { return removed.has_value() && editor.loop().isQuiet(); }));
    EXPECT_TRUE(*removed);
    EXPECT_TRUE(editor.mainSets()[0].items.isEmpty());
    EXPECT_EQ(setsOf(*office().layout(kHygieneBoard))[0].items().size(), 1) << "the other board keeps it";
}

// Switching channels replaces the columns being edited. It waits for the current run, because
// otherwise the pending edit could be lost or end up on the new channel's board.
TEST_F(ButtonsTabTest, ChannelSwitchWaitsForTheRunSoEditsReachTheOldChannelsBoard) {
    boardNotShared();
    setBoard(kHygieneBoard,
             models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Eve", 0)}))}));
    office().channel(QString::fromLatin1(TestOffice::userChannelA))->layoutId = kHygieneBoard;
    open();
    BoardEditor& editor = board();
    auto* chip = screen->buttons().channelSelector();
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->chipText(), QStringLiteral("Editing: Front Desk"));
    // The write's answer is held until the test lets it go, however slow the machine.
    backend->setRouteRule(QStringLiteral("/command"), backend::RouteRule::parkAnswer());
    editor.mainSets() << EditSet::blank(QStringLiteral("Before the switch"));
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return chip->isBusy(); })) << "the chip is dimmed while the board saves";
    bool switched = false;
    [[maybe_unused]] auto switching = [](BoardEditor* e, bool* done) -> QCoro::Task<void> {
        const QString hygiene = QString::fromLatin1(TestOffice::userChannelA);
        co_await e->selectChannel(hygiene);
        *done = true;
    }(&editor, &switched);
    // The coroutine has already run up to its wait, so an early switch would be visible here.
    EXPECT_EQ(editor.selectedChannelId(), std::optional<QString>(QString::fromLatin1(TestOffice::masterA)))
        << "no switch while the run writes";
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    EXPECT_FALSE(switched) << "no switch while the run writes";
    // Cleared before the release, so that any command after the held one is answered straight
    // away.
    backend->clearRouteRules();
    EXPECT_EQ(backend->releaseParkedAnswers(), 1);
    EXPECT_TRUE(waitUntil([&] { return switched; }));
    // The editor is now on the other board, whereas the last write still carries the edit made
    // before the switch.
    EXPECT_EQ(editor.selectedChannelName(), QStringLiteral("Hygiene"));
    ASSERT_TRUE(editor.mainLayout());
    EXPECT_EQ(editor.mainLayout()->layoutId(), kHygieneBoard);
    EXPECT_TRUE(QJsonDocument::fromJson(replaces().constLast().body).toJson().contains("Before the switch"));
    EXPECT_EQ(setsOf(*office().layout(kLayoutA)).size(), 1) << "the edit landed on the old channel's board";
    EXPECT_TRUE(waitUntil([&] { return chip->chipText() == QStringLiteral("Editing: Hygiene") && !chip->isBusy(); }));
}

// A reload under an open dialog would replace the columns that its name check and its answer refer
// to. It is held back while the dialog is open and carried out once the dialog has closed and the
// save is through.
TEST_F(ButtonsTabTest, AddColumnThroughItsDialogParksAReloadUntilItCloses) {
    boardNotShared();
    setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0)})),
                                            column(QStringLiteral("What"), models::Json::array()),
                                            column(QStringLiteral("Where"), models::Json::array())}));
    open();
    [[maybe_unused]] auto adding = screen->buttons().boardSection().addColumn();
    auto* dialog = waitForDialog<screens::setup::ColumnNameDialog>();
    ASSERT_TRUE(dialog);
    // The suggested name counts on from the columns present: three exist, so it proposes the
    // fourth.
    EXPECT_EQ(dialog->field()->text(), QStringLiteral("Column 4"));
    // Plays the part of a change to this board announced from elsewhere while the dialog is open.
    service->layouts().announceLayoutChanged(kLayoutA);
    EXPECT_TRUE(settle());
    EXPECT_TRUE(board().mainReloadParked()) << "no reload under the open dialog";
    // After trimming, "where" equals "Where" apart from case, so it is refused. The dialog stays
    // open with the error and takes a second attempt.
    dialog->field()->setText(QStringLiteral("  where "));
    dialog->submit();
    EXPECT_EQ(dialog->errorShown(), QStringLiteral("A column named \"Where\" already exists"));
    dialog->field()->setText(QStringLiteral(" Rooms "));
    dialog->submit();
    // Both conditions are needed: the save has to be done and the parked reload has to have run,
    // so the names below are those that survive the reload.
    EXPECT_TRUE(waitUntil([&] { return board().loop().isQuiet() && !board().mainReloadParked(); }));
    ASSERT_EQ(board().mainSets().size(), 4);
    EXPECT_EQ(board().mainSets().last().name, QStringLiteral("Rooms"));
    EXPECT_EQ(setsOf(*office().layout(kLayoutA)).last().name(), QStringLiteral("Rooms"));
}

// Both columns already hold "Exam 1", so the move would create a duplicate of the kind a save
// refuses. It is stopped before either column changes.
TEST_F(ButtonsTabTest, MoveOntoAnEqualLabelIsRefused) {
    boardNotShared();
    setBoard(kLayoutA,
             models::Json::array({column(QStringLiteral("What"), models::Json::array({item("Exam 1", 0)})),
                                  column(QStringLiteral("Where"), models::Json::array({item("Exam 1", 0)}))}));
    open();
    auto& section = screen->buttons().boardSection();
    [[maybe_unused]] auto moving = section.moveItem(0, 0);
    auto* dialog = waitForDialog<screens::setup::MoveTargetDialog>();
    ASSERT_TRUE(dialog);
    // The buttons are numbered by the targets offered, not by column index: number 0 here is
    // "Where", which is column 1.
    dialog->findChild<QAbstractButton*>(QStringLiteral("setup-move-0"))->click();
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Can't move \"Exam 1\" to \"Where\"."); }));
    EXPECT_EQ(board().mainSets()[0].items.size(), 1);
    EXPECT_EQ(board().mainSets()[1].items.size(), 1);
    // The generation would rise with a scheduled save. Zero shows that the refusal came before
    // scheduling and not from a refused pass.
    EXPECT_EQ(board().loop().generation(), 0) << "nothing scheduled";
}

// When the board could not be read, its real contents are unknown, and a write would replace them
// with what little the editor holds. Scheduling therefore sends nothing, and the emergency section
// ignores additions while in its error state.
TEST_F(ButtonsTabTest, FailedBoardReadShowsTheErrorAndNeverWrites) {
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), backend::RouteRule::forceStatus(500));
    open();
    BoardEditor& editor = board();
    EXPECT_TRUE(editor.mainMissing());
    EXPECT_EQ(screen->buttons().emergency().state(), SectionState::error);
    // The list itself still takes the column; it is the save that must be held back.
    editor.mainSets() << EditSet::blank(QStringLiteral("Who"));
    editor.scheduleMainPersist();
    screen->buttons().emergency().add(QStringLiteral("Fire"));
    EXPECT_TRUE(settle());
    EXPECT_EQ(commandCount(), 0);
    EXPECT_TRUE(screen->buttons().emergency().items().isEmpty()) << "no editing without a board";
}

// The emergency section merges edits as the board does. The first add starts a write with "Fire"
// alone; "Flood" and "Medical" arrive while it is out and go together in the second.
TEST_F(ButtonsTabTest, ThreeEmergencyAddsDuringOneWriteGiveTwoWrites) {
    setBoard(kEmergencyBoard, models::Json::array());
    office().channel(QString::fromLatin1(TestOffice::emergencyA))->layoutId = kEmergencyBoard;
    open();
    auto& emergency = screen->buttons().emergency();
    ASSERT_EQ(emergency.state(), SectionState::ready);
    // There is no wait between the adds, so the second and third fall within the first write.
    for (const char* label : {"Fire", "Flood", "Medical"}) emergency.add(QString::fromLatin1(label));
    EXPECT_TRUE(waitUntil([&] { return emergency.loop().isQuiet(); }));
    const auto writes = replaces();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_TRUE(writes[0].body.contains("Fire"));
    EXPECT_FALSE(writes[0].body.contains("Flood"));
    EXPECT_TRUE(writes[1].body.contains("Medical"));
    const auto sets = setsOf(*office().layout(kEmergencyBoard));
    ASSERT_EQ(sets.size(), 1);
    // The stored board had no columns at all, so the first add also has to create the set that
    // holds the buttons.
    EXPECT_EQ(sets[0].name(), QStringLiteral("Messages")) << "the default first set";
    EXPECT_EQ(sets[0].tag(), QStringLiteral("immediate"));
    EXPECT_EQ(sets[0].items().size(), 3);
}

// Each call replaces the whole list and schedules a save. The first list and the last are written,
// and the middle one is skipped because the third call comes before the second pass.
TEST_F(ButtonsTabTest, ThreeQuickReplyEditsDuringOneWriteGiveTwoWritesAndTheLatestStays) {
    open();
    auto& tab = screen->buttons();
    tab.setQuickReplies({QStringLiteral(" On my way ")});
    tab.setQuickReplies({QStringLiteral(" On my way "), QStringLiteral("Two minutes")});
    tab.setQuickReplies({QStringLiteral(" On my way "), QStringLiteral("Two minutes"), QStringLiteral("Coming")});
    EXPECT_TRUE(waitUntil([&] { return tab.quickRepliesLoop().isQuiet(); }));
    EXPECT_EQ(tab.quickRepliesLoop().passes(), 2);
    // Cleaning trims " On my way ". The cleaned list may replace the screen's only if no newer
    // edit exists; after the first pass there were newer ones, so the replacement waits for the
    // second.
    EXPECT_EQ(tab.quickReplies(), (QStringList{"On my way", "Two minutes", "Coming"}))
        << "the cleaned list replaces the screen's once nothing was edited since";
    // Read back through the service, so the check covers what was stored and not only what the
    // screen shows.
    const auto stored = corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->replies(), (QStringList{"On my way", "Two minutes", "Coming"}));
}

// A quick-reply dialog answered after the list was read again with a reply put
// before the one it was opened for: the answer goes to that reply, by its words and,
// of equal replies, by which copy it is.
struct ReplyDialogCase {
    const char* name;
    bool remove;  // the delete's confirmation, else the edit dialog
    // The list before the dialog opens, and the list expected after both the other computer's
    // "Busy" and the dialog's answer have been applied.
    QStringList replies;
    QStringList expected;
};

// Joins the tab's fixture with the case table, so that each row runs against a newly opened
// screen.
class ReplyDialogOverAReload : public ButtonsTabTest, public ::testing::WithParamInterface<ReplyDialogCase> {};

// The dialog is opened for index 1, then "Busy" moves everything down by one. Going by the index,
// the answer would hit "On my way"; the reply meant is now at index 2.
TEST_P(ReplyDialogOverAReload, AnswersTheReplyItWasOpenedFor) {
    const ReplyDialogCase& c = GetParam();
    open();
    auto& tab = screen->buttons();
    tab.setQuickReplies(c.replies);
    ASSERT_TRUE(waitUntil([&] { return tab.quickRepliesLoop().isQuiet(); }));
    // The task stays unfinished while its dialog is open, so it is kept here and awaited after the
    // answer.
    auto dialogTask = c.remove ? tab.replies().remove(1) : tab.replies().openDialog(1);
    // The two dialogs have different types, so both are held as a plain QWidget; the cast further
    // down follows the same flag.
    QWidget* dialog = c.remove ? static_cast<QWidget*>(waitForDialog<screens::setup::ConfirmDialog>())
                               : static_cast<QWidget*>(waitForDialog<screens::setup::LabelDialog>());
    ASSERT_TRUE(dialog);
    // Another computer puts a reply first; this one reads the list again under the dialog.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), QStringList{"Busy"} + c.replies)));
    corvane::testing::awaitTask(tab.replies().load());
    // Every case starts with three replies, so four proves that the reload took in "Busy" while
    // the dialog was still open.
    ASSERT_EQ(tab.quickReplies().size(), 4);
    if (c.remove) {
        press(dialog, "setup-confirm-ok");
    } else {
        auto* label = static_cast<screens::setup::LabelDialog*>(dialog);
        label->findChild<QLineEdit*>(QStringLiteral("label-dialog-label"))->setText(QStringLiteral("Five minutes"));
        label->submit();
    }
    // Waits until the answer has been applied. Only then has the save been scheduled, and a quiet
    // loop means that it is finished.
    corvane::testing::awaitTask(std::move(dialogTask));
    EXPECT_TRUE(waitUntil([&] { return tab.quickRepliesLoop().isQuiet(); }));
    EXPECT_EQ(tab.quickReplies(), c.expected);
    const auto stored = corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->replies(), c.expected);
}

// The last argument turns the name of each row into the test's suffix. GoogleTest accepts only
// letters, digits and underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(
    Table, ReplyDialogOverAReload,
    ::testing::Values(
        ReplyDialogCase{
            "edit", false, {"On my way", "Two minutes", "Coming"}, {"Busy", "On my way", "Five minutes", "Coming"}},
        ReplyDialogCase{"remove", true, {"On my way", "Two minutes", "Coming"}, {"Busy", "On my way", "Coming"}},
        // The second of two equal replies: the answer stays on the second.
        ReplyDialogCase{"editTheSecondOfTwoEqual",
                        false,
                        {"On my way", "On my way", "Coming"},
                        {"Busy", "On my way", "Five minutes", "Coming"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The footer text changes at seven replies. Cleaning trims and drops blank entries but keeps equal
// ones, unlike board columns, which is why a dialog has to know which copy it was opened for.
TEST(QuickRepliesTextTest, FooterChangesBetweenSixAndSeven) {
    EXPECT_TRUE(screens::setup::quickRepliesFooter(6).startsWith(QStringLiteral("Add as many as you need.")));
    EXPECT_TRUE(screens::setup::quickRepliesFooter(7).startsWith(QStringLiteral("The buttons resize to fit")));
    EXPECT_EQ(screens::setup::cleanedReplies({" a ", "  ", "b", "b"}), (QStringList{"a", "b", "b"}));
}

}  // namespace corvane::testing
