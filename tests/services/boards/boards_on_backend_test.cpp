// The board editors through the page service against the local backend: the
// main board's room buttons, and a shared button kept in step on the boards of
// two other channels.

#include "services/boards/room_buttons.h"
#include "services/boards/shared_buttons.h"
#include "services/page/page_fixture.h"
#include "services/page/page_ops.h"
#include "support/await_task.h"
#include "support/board_button.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using namespace corvane::models;
using namespace corvane::services;
using corvane::testing::boardButton;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

const QString kBoardA = QString::fromLatin1(TestOffice::layoutA);
const QString kBoardB = QStringLiteral("10000000-0000-4000-8000-0000000000b1");
const QString kBoardC = QStringLiteral("10000000-0000-4000-8000-0000000000c1");
const QString kSpaChannel = QStringLiteral("c0000000-0000-4000-8000-0000000000a6");
// The bid= part carries the id b1, which ties buttons on separate boards together even where their
// labels or positions differ.
const QString kShared = QStringLiteral("bid=b1;");

LayoutItemSet backendColumn(const QString& title, QList<LayoutItem> items) {
    // Taken before the move: the arguments of one call have no fixed order of evaluation, so
    // items.size() next to std::move(items) could read a list already emptied.
    const auto size = items.size();
    return LayoutItemSet(title, size, QStringLiteral("white"), QStringLiteral("black"), {}, std::move(items));
}

QStringList boardLabelsOf(const LayoutItemSet& set) {
    QStringList out;
    for (const auto& item : set.items()) out.append(item.value());
    return out;
}

using BoardsOnBackendTest = PageFixture;

// The last argument of setRoomButtons picks the mode: true makes the given names the whole set of
// rooms, false adds the names still missing. The second call starts from the board the first one
// stored.
TEST_F(BoardsOnBackendTest, RoomButtonsFollowThePlanOnTheMainBoard) {
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), kBoardA,
        {backendColumn("Who", {boardButton("Ann", 0)}), backendColumn("What", {boardButton("Help", 0)}),
         backendColumn("Where",
                       {boardButton("Room A", 0), boardButton("Lobby", 1, "is=what;"), boardButton("Room C", 2)})})));
    EXPECT_TRUE(corvane::testing::awaitTask(setRoomButtons(
        corvane::testing::noAction(), boardOpsOf(*service, corvane::testing::testPass()), {"Room A", "Room B"}, true)));
    auto board = corvane::testing::awaitTask(service->layouts().queryLayoutById(kBoardA));
    ASSERT_TRUE(board);
    // Room C is dropped, Room B is new, and Lobby stays because its is=what; tag makes it no room
    // although it sits in this column. It moves from order 1 to the front, and the rooms follow in
    // the order of the names as 1 and 2.
    EXPECT_EQ(boardLabelsOf(board->itemSets().at(2)), (QStringList{"Lobby", "Room A", "Room B"}));
    EXPECT_EQ(board->itemSets().at(2).items().at(2).sortOrder(), 2);

    EXPECT_TRUE(corvane::testing::awaitTask(setRoomButtons(corvane::testing::noAction(),
                                                           boardOpsOf(*service, corvane::testing::testPass()),
                                                           {"Room B", "Room D"}, false)));
    board = corvane::testing::awaitTask(service->layouts().queryLayoutById(kBoardA));
    ASSERT_TRUE(board);
    // Room B is already there and is not doubled, Room D goes to the end, and Room A stays
    // although this call did not name it.
    EXPECT_EQ(boardLabelsOf(board->itemSets().at(2)), (QStringList{"Lobby", "Room A", "Room B", "Room D"}));
}

TEST_F(BoardsOnBackendTest, ASharedButtonIsKeptInStepOnTwoOtherChannels) {
    // The master board (being edited), the Hygiene board and the Spa board each hold button b1.
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), kBoardA,
        {backendColumn("What", {boardButton("Coffee", 0, kShared), boardButton("Help", 1)})})));
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().createLayout(
        corvane::testing::testPass(), kBoardB, QStringLiteral("Hygiene board"),
        {backendColumn("What", {boardButton("Help", 0), boardButton("Coffee", 1, kShared)}),
         backendColumn("Where", {boardButton("Room 1", 0)})})));
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().createLayout(
        corvane::testing::testPass(), kBoardC, QStringLiteral("Spa board"),
        {backendColumn("What", {boardButton("Coffee", 0, kShared), boardButton("Tea", 1)})})));
    // These edits go straight into the backend's state, past the page service, so the cached
    // channels have to be dropped afterwards. Otherwise the lookup below could work from a list
    // that lacks the Spa channel.
    corvane::backend::Account* account = backend->state().account(TestOffice::accountA);
    account->channel(TestOffice::userChannelA)->layoutId = kBoardB;
    corvane::backend::Channel spa;
    spa.id = kSpaChannel;
    spa.name = QStringLiteral("Spa");
    spa.type = 5;
    spa.layoutId = kBoardC;
    account->channels.append(spa);
    service->layouts().invalidateChannelCache();

    const BoardOps ops = boardOpsOf(*service, corvane::testing::testPass());
    const QList<ChannelBoard> others = corvane::testing::awaitTask(otherChannelLayouts(ops, kBoardA));
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(sharedIdsIn(others).value("b1"), (QStringList{"Hygiene", "Spa"}));
    // sharedIdsIn answers with channel names, while this gives the board ids that the sync takes.
    // The list serves both syncs below, since b1 stays on both boards throughout.
    const QStringList holding = layoutsHolding(others, {QStringLiteral("b1")});
    EXPECT_EQ(holding, (QStringList{kBoardB, kBoardC}));

    // The master board saved with b1 renamed to Tea: the Spa board already has a Tea in that column.
    const QList<LayoutItemSet> edited{backendColumn("What", {boardButton("Tea", 0, kShared), boardButton("Help", 1)})};
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), kBoardA, edited)));
    // Created after the master board's own write, so the count below covers the sync alone.
    QSignalSpy updates(&service->events(), &corvane::services::PageEvents::layoutUpdates);
    const SharedSyncResult result = corvane::testing::awaitTask(syncSharedButtons(ops, edited, holding));
    // A conflict is not a failure: the Spa board is skipped, named in conflicts and not announced,
    // while ok stays true.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.conflicts, QStringList{"\"Tea\" in \"What\""});
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.at(0).at(0).toString(), kBoardB);

    const auto hygiene = corvane::testing::awaitTask(service->layouts().queryLayoutById(kBoardB));
    ASSERT_TRUE(hygiene);
    // The label changes in place: the button keeps index 1 and sort order 1 of its own board,
    // although the edited master board has it at 0.
    EXPECT_EQ(boardLabelsOf(hygiene->itemSets().at(0)), (QStringList{"Help", "Tea"}));
    EXPECT_EQ(hygiene->itemSets().at(0).items().at(1).sortOrder(), 1);
    EXPECT_EQ(boardLabelsOf(hygiene->itemSets().at(1)), QStringList{"Room 1"});
    const auto spaBoard = corvane::testing::awaitTask(service->layouts().queryLayoutById(kBoardC));
    ASSERT_TRUE(spaBoard);
    EXPECT_EQ(boardLabelsOf(spaBoard->itemSets().at(0)), (QStringList{"Coffee", "Tea"}));

    // A board whose write the backend refuses makes the answer false; the other still syncs.
    const QList<LayoutItemSet> again{backendColumn("What", {boardButton("Chai", 0, kShared)})};
    // holding lists the Hygiene board first, so the single refused write falls on it and the Spa
    // board's write goes through.
    failCommand("ReplaceLayoutItemSets", 1);
    const SharedSyncResult second = corvane::testing::awaitTask(syncSharedButtons(ops, again, holding));
    EXPECT_FALSE(second.ok);
    EXPECT_TRUE(second.conflicts.isEmpty());
    EXPECT_EQ(boardLabelsOf(corvane::testing::awaitTask(service->layouts().queryLayoutById(kBoardB))->itemSets().at(0)),
              (QStringList{"Help", "Tea"}));
    // No other button here is called Chai, so the rename goes through this time. Tea stays
    // although the edited column lacks it: the sync does not remove a board's own buttons.
    EXPECT_EQ(boardLabelsOf(corvane::testing::awaitTask(service->layouts().queryLayoutById(kBoardC))->itemSets().at(0)),
              (QStringList{"Chai", "Tea"}));
}

}  // namespace

// An account whose boards reached the backend's bounds: a new board or a grown one is
// refused with a 413, which the page service reports as a failed write (the board editor
// then notes "Could not save changes"), and the boards already kept stay as they were.
TEST_F(BoardsOnBackendTest, BoardsOverTheBackendsBoundsAreAFailedWriteAndNothingIsLost) {
    corvane::backend::Account* account = backend->state().account(QString::fromLatin1(TestOffice::accountA));
    ASSERT_NE(account, nullptr);
    const corvane::backend::SetupLimits limits;
    corvane::backend::Layout filler;
    filler.id = QStringLiteral("filler");
    // Uses up the byte allowance except for the last 64 KiB, less the filler's own JSON overhead.
    // This needs a limit above 64 KiB and a backend that runs with the default limits.
    filler.itemSets = corvane::backend::Json::array(
        {corvane::backend::Json{{"Name", std::string(size_t(limits.maxLayoutBytes - 64 * 1024), 'f')}}});
    filler.measure();
    account->layouts << filler;
    // 128 * 1024 letters take 128 KiB as UTF-8, twice what the filler leaves, so the grown board
    // and the new one both go over.
    const QList<LayoutItemSet> big = {backendColumn("Who", {boardButton(QString(128 * 1024, u'a'), 0)})};
    const QList<LayoutItemSet> small = {backendColumn("Who", {boardButton("Ann", 0)})};
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), kBoardA, big)));
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->layouts().createLayout(corvane::testing::testPass(), kBoardB, "Spa Main", big)));
    EXPECT_TRUE(corvane::testing::awaitTask(
        service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), kBoardA, small)));

    while (account->layouts.size() < limits.maxLayouts) {
        corvane::backend::Layout tiny;
        // The id is built from the current count, which grows with each append, so no two of these
        // ids are equal.
        tiny.id = QStringLiteral("tiny-%1").arg(account->layouts.size());
        account->layouts << tiny;
    }
    // A column this small was accepted a moment ago, so here it is the number of boards that
    // refuses it, not their size.
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->layouts().createLayout(corvane::testing::testPass(), kBoardC, "Spa Main", small)));
    const auto board = corvane::testing::awaitTask(service->layouts().queryLayoutById(kBoardA));
    ASSERT_TRUE(board);
    EXPECT_EQ(boardLabelsOf(board->itemSets().at(0)), QStringList{"Ann"});
    EXPECT_EQ(account->layout(kBoardB), nullptr);
    EXPECT_EQ(account->layout(kBoardC), nullptr);
}
