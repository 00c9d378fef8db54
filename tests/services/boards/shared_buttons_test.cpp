/*
 * Checks how buttons that carry the same bid= id are kept equal on the boards of several channels,
 * and which buttons of other boards are offered to the current one. The sync test follows the full
 * path: load the other channels' boards, find those that hold an id, then push the edited columns
 * to them. Its Backend keeps the boards in a map and supplies BoardOps whose lambdas read and
 * change that map, so results are checked on the stored boards. The bucket test needs no backend
 * and passes its boards in directly.
 */
#include "services/boards/shared_buttons.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace corvane::models;
using namespace corvane::services;

namespace {

LayoutItem sharedButton(const QString& value, qint64 order, const QString& tag = {}) {
    return LayoutItem(value, order, QStringLiteral("none"), tag);
}

LayoutItemSet sharedColumn(const QString& title, QList<LayoutItem> items) {
    return LayoutItemSet(title, 1, QStringLiteral("white"), QStringLiteral("black"), {}, std::move(items));
}

ChannelItem sharedChannel(const QString& id, const QString& name, qint64 type, const QString& layoutId) {
    ChannelItemData d;
    d.channelId = id;
    d.name = name;
    d.type = type;
    d.layoutId = layoutId;
    return ChannelItem(d);
}

Layout sharedBoard(const QString& id, QList<LayoutItemSet> sets) {
    // The id doubles as the board's name, and the account id stays empty.
    return Layout(id, {}, id, false, false, std::move(sets));
}

// Boards by id, as the backend would hold them.
struct Backend {
    QMap<QString, Layout> boards;
    // Ids listed here fail to load; a write to them would still succeed.
    QStringList failing;
    QStringList published;
    // Counts calls to replaceLayoutItemSets over the whole test, so later checks include the
    // earlier writes.
    int writes = 0;

    // The lambdas hold a pointer to this object, so it must outlive the returned ops and stay
    // where it is. The channels are copied in, and later changes to the caller's list have no
    // effect.
    BoardOps ops(QList<ChannelItem> channels) {
        BoardOps o;
        o.channelItems = [channels]() -> QCoro::Task<QList<ChannelItem>> {
            QList<ChannelItem> answer = channels;
            co_return answer;
        };
        o.queryLayoutById = [this](QString id) -> QCoro::Task<std::optional<Layout>> {
            std::optional<Layout> answer;
            // A failing board gives the same empty answer as an unknown one.
            if (boards.contains(id) && !failing.contains(id)) answer = boards.value(id);
            co_return answer;
        };
        o.replaceLayoutItemSets = [this](QString id, QList<LayoutItemSet> sets) -> QCoro::Task<bool> {
            ++writes;
            const Layout old = boards.value(id);
            // The columns are replaced as a whole, while account, name and flags are carried over
            // from the stored board.
            boards.insert(
                id, Layout(id, old.accountId(), old.name(), old.isDefault(), old.horizontalControlButtons(), sets));
            co_return true;
        };
        o.publishLayoutUpdate = [this](QString id) { published.append(id); };
        return o;
    }
};

TEST(SharedButtonsTest, AnEditedButtonIsKeptInStepAcrossTwoChannels) {
    Backend backend;
    const QString shared = QStringLiteral("bid=b1;");
    backend.boards.insert(
        "LA", sharedBoard("LA", {sharedColumn("What", {sharedButton("Coffee", 0, shared), sharedButton("Help", 1)})}));
    backend.boards.insert(
        "LB", sharedBoard("LB", {sharedColumn("What", {sharedButton("Help", 0), sharedButton("Coffee", 1, shared)}),
                                 sharedColumn("Where", {sharedButton("Room 1", 0)})}));
    // Here b1 is labelled Tea while the other boards call it Coffee, so it can be found by its id
    // alone.
    backend.boards.insert(
        "LC", sharedBoard("LC", {sharedColumn("What", {sharedButton("Tea", 0, shared), sharedButton("Cocoa", 1)})}));
    const QList<ChannelItem> channels{sharedChannel("m", "Master", ChannelItem::kMasterType, "LA"),
                                      sharedChannel("e", "Emergency", ChannelItem::kEmergencyType, "LE"),
                                      sharedChannel("u1", "Front", ChannelItem::kUserType, "LB"),
                                      sharedChannel("u2", "Back", ChannelItem::kUserType, "LB"),
                                      sharedChannel("u3", "Spa", ChannelItem::kUserType, "LC")};
    BoardOps ops = backend.ops(channels);

    // Editing the master board: the others are loaded once each.
    const QList<ChannelBoard> others = corvane::testing::awaitTask(otherChannelLayouts(ops, QStringLiteral("LA")));
    // Five channels come down to two boards: LA is the one being edited, LE is not stored, and LB
    // is used by both Front and Back but appears once, under the first of them.
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others.at(0).channel.name(), QStringLiteral("Front"));
    EXPECT_EQ(sharedIdsIn(others).value("b1"), (QStringList{"Front", "Spa"}));
    const QStringList holding = layoutsHolding(others, {QStringLiteral("b1")});
    EXPECT_EQ(holding, (QStringList{"LB", "LC"}));

    const QList<LayoutItemSet> edited{
        sharedColumn("What", {sharedButton("Cocoa", 0, shared), sharedButton("Help", 1)})};
    const SharedSyncResult result = corvane::testing::awaitTask(syncSharedButtons(ops, edited, holding));
    EXPECT_TRUE(result.ok);
    // LC already has a Cocoa button in that column: reported and left alone.
    EXPECT_EQ(result.conflicts, QStringList{"\"Cocoa\" in \"What\""});
    // One write, for LB. The conflict on LC is found before anything is stored there.
    EXPECT_EQ(backend.writes, 1);
    EXPECT_EQ(backend.published, QStringList{"LB"});
    const auto& b = backend.boards.value("LB").itemSets().at(0).items();
    EXPECT_EQ(b.at(1).value(), QStringLiteral("Cocoa"));
    // The order is LB's own; the edited column has the button at 0.
    EXPECT_EQ(b.at(1).sortOrder(), 1);
    EXPECT_EQ(backend.boards.value("LC").itemSets().at(0).items().at(0).value(), QStringLiteral("Tea"));

    // A board that no longer loads makes the answer false; the others still sync.
    backend.failing = {"LB"};
    const QList<LayoutItemSet> again{sharedColumn("What", {sharedButton("Chai", 0, shared)})};
    // LC is listed twice, yet the total rises just from 1 to 2 writes: the repeat causes no second
    // write, and LB is not written because it does not load.
    const QStringList ids{"LB", "LC", "LC"};
    const SharedSyncResult second = corvane::testing::awaitTask(syncSharedButtons(ops, again, ids));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(backend.boards.value("LC").itemSets().at(0).items().at(0).value(), QStringLiteral("Chai"));
    EXPECT_EQ(backend.writes, 2);
}

// Ann and Water stand on both boards and are merged into one entry each, with both channel names
// and the first board as source. The hidden button and the blank one are left out in both modes.
TEST(SharedButtonsTest, TheBucketListsWhatThisBoardLacks) {
    const ChannelBoard front{
        sharedChannel("u1", "Front", ChannelItem::kUserType, "LB"),
        sharedBoard("LB", {sharedColumn("Who", {sharedButton("Ann", 0)}),
                           sharedColumn("What", {sharedButton("Coffee", 0, "bid=b1;"), sharedButton("Water", 1),
                                                 sharedButton("Secret", 2, "hidden;"), sharedButton(" ", 3)})})};
    const ChannelBoard back{
        sharedChannel("u2", "Back", ChannelItem::kUserType, "LC"),
        sharedBoard("LC", {sharedColumn("Who", {sharedButton("Ann", 0)}),
                           sharedColumn("What", {sharedButton("Water", 0), sharedButton("Help", 1, "bid=b2;")})})};
    const QList<LayoutItemSet> here{
        sharedColumn("Who", {sharedButton("Bob", 0)}),
        sharedColumn("What", {sharedButton("Coffee ", 0, "bid=b1;"), sharedButton("Help", 1)})};
    const QList<ChannelBoard> boards{front, back};

    QStringList listed;
    // Packs an entry into one string to compare: label, purpose, channels, column index, source
    // channel. Ann gives "Ann/who/Front+Back/0/Front".
    for (const auto& b : bucketFor(boards, here, std::nullopt))
        listed.append(b.item.value() + "/" + buttonPurposeName(b.purpose) + "/" + b.channels.join("+") + "/" +
                      QString::number(b.setIndex) + "/" + b.source.channel.name());
    EXPECT_EQ(listed, (QStringList{"Ann/who/Front+Back/0/Front", "Water/what/Front+Back/1/Front"}));

    QStringList all;
    // The false lets a button through although its label is already here: Help with id b2 now
    // appears next to the local Help without an id. Coffee stays out, because its id b1 is on this
    // board.
    for (const auto& b : bucketFor(boards, here, std::nullopt, false)) all.append(b.item.value());
    EXPECT_EQ(all, (QStringList{"Ann", "Water", "Help"}));
}

}  // namespace
