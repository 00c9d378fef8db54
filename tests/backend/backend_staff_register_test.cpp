// The staff register is the one board a member writes: it may hold only the register's own
// sets, tagged for it, and stay small, so that no member's write is read as the office's
// settings by another computer or takes the room of the owner's boards.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

// Sends tables of item sets as a member, through both CreateLayout and ReplaceLayoutItemSets, and
// checks that the two ways give the same answer and that a refusal leaves the boards as they were.
// The tests call start() themselves instead of using SetUp, because the table test needs a fresh
// office for each row: a register left by one row would spoil the creation check of the next. The
// owner's settings board, created in start(), is the witness that a member's write stays out of
// other boards.
const QString kRegisterAccount = QString::fromLatin1(TestOffice::accountA);

// Builds a set with one item. The tag is Json and not a string so that a row can pass a number,
// and the value can be replaced by a long text to reach a size bound.
Json registerSet(const char* name, const Json& tag, const std::string& value = "Anna") {
    return Json{{"Name", name}, {"Tag", tag}, {"Items", Json::array({Json{{"Value", value}, {"Tag", "day=here"}}})}};
}

// The full register, with both kinds of set the backend accepts from a member. The tests also use
// it as known good content when something else is to be the cause of a refusal.
Json registerSets() {
    return Json::array(
        {registerSet("Staff", "staffday;on=1;announce=1;lunch=30"), registerSet("Reasons", "staffreasons")});
}

// The sets are sent unchanged, valid or not, and want is the status expected from creating the
// board and from replacing its sets alike.
struct RegisterRow {
    const char* what;
    Json sets;
    int want;
};

class BackendStaffRegisterTest : public BackendClientTest {
protected:
    void start() {
        // Room for the owner's boards beside the largest register a member may write.
        BackendSettings settings;
        settings.setupLimits.maxLayoutBytes = 400 * 1024;
        ASSERT_TRUE(startOffice(settings));
        owner =
            backend->issueAccessToken(TestOffice::ownerA, kRegisterAccount, std::nullopt, QStringLiteral("owner-pc"));
        member =
            backend->issueAccessToken(TestOffice::memberA, kRegisterAccount, std::nullopt, QStringLiteral("desk-pc"));
        // The owner writes this board, tagged as account settings, so that the tests can compare
        // it after a member's writes.
        ASSERT_EQ(send(owner, QStringLiteral("owner-pc"),
                       {{"MessageName", "CreateLayout"},
                        {"LayoutId", "settings"},
                        {"Name", "Corvane Account Settings"},
                        {"ItemSets", Json::array({registerSet("Settings", "accountsettings;v=1", "owner's")})}})
                      .status,
                  200);
    }
    HttpResult send(const QString& token, const QString& device, const Json& own) {
        return sendCommand(kRegisterAccount, device, token, own);
    }
    // Both forms address the board who-is-in, but the sets travel under different keys: ItemSets
    // when creating, LayoutItemSets when replacing.
    HttpResult memberWrites(bool create, const Json& sets) {
        if (create)
            return send(member, QStringLiteral("desk-pc"),
                        {{"MessageName", "CreateLayout"},
                         {"LayoutId", "who-is-in"},
                         {"Name", "Corvane Who Is In"},
                         {"ItemSets", sets}});
        return send(member, QStringLiteral("desk-pc"),
                    {{"MessageName", "ReplaceLayoutItemSets"}, {"LayoutId", "who-is-in"}, {"LayoutItemSets", sets}});
    }
    // The owner's settings board as stored.
    QByteArray settingsBoard() {
        // A missing board gives an empty array, which the table test rules out before it compares.
        Layout* board = backend->state().account(kRegisterAccount)->layout(QStringLiteral("settings"));
        return board ? dumpJson(board->toJson(kRegisterAccount)) : QByteArray();
    }

    QString owner, member;
};

TEST_F(BackendStaffRegisterTest, AMemberWritesOnlyTheRegistersOwnSetsWithinItsBound) {
    // 130 KiB is well below the 400 KiB set in start(), so the 413 expected for this row comes
    // from a smaller bound on the member's register and not from the general one.
    const std::string large(130 * 1024, 'x');
    // The refused rows vary one thing at a time. "staffday;x=floorplan" starts with the right tag
    // and is still refused, so a matching start is not enough, and a second key "tag" beside a
    // valid "Tag" is refused as well. Three sets fail even though their tags are the register's
    // own.
    const RegisterRow rows[] = {
        {"the application's own register", registerSets(), 200},
        {"its staff set alone", Json::array({registerSet("Staff", "staffday;on=0")}), 200},
        {"a set tagged for account settings",
         Json::array({registerSet("Staff", "staffday"), registerSet("Settings", "accountsettings;v=9")}), 403},
        {"the staff tag carrying a floor plan's word", Json::array({registerSet("Staff", "staffday;x=floorplan")}),
         403},
        {"the reasons tag carrying quick replies", Json::array({registerSet("Reasons", "staffreasons quickreplies")}),
         403},
        {"a room states tag under a key in other letter case",
         Json::array({Json{{"Name", "Staff"}, {"Tag", "staffday"}, {"tag", "roomstates"}, {"Items", Json::array()}}}),
         403},
        {"a status list tag", Json::array({registerSet("Lists", "statuslist;id=people")}), 403},
        {"an untagged set", Json::array({Json{{"Name", "Staff"}, {"Items", Json::array()}}}), 403},
        {"a tag that is no text", Json::array({registerSet("Staff", 5)}), 403},
        {"a third set",
         Json::array({registerSet("Staff", "staffday"), registerSet("Reasons", "staffreasons"),
                      registerSet("More", "staffday")}),
         403},
        {"a set that is no object", Json::array({"staffday"}), 403},
        {"a register past its bound", Json::array({registerSet("Staff", "staffday", large)}), 413},
    };
    for (const RegisterRow& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        const QByteArray settings = settingsBoard();
        // Without this check, a settings board that was never created would compare equal to
        // itself as empty later on.
        ASSERT_FALSE(settings.isEmpty());
        // Started by the member with these sets, or by the owner when refused, then replaced by the member.
        EXPECT_EQ(memberWrites(true, row.sets).status, row.want);
        Layout* created = backend->state().account(kRegisterAccount)->layout(QStringLiteral("who-is-in"));
        EXPECT_EQ(created != nullptr, row.want == 200);
        // A refused creation leaves no board, so the owner makes one with good sets. The member's
        // replacement then has a target, and its refusal speaks of the sets and not of a missing
        // board.
        if (!created) {
            ASSERT_EQ(send(owner, QStringLiteral("owner-pc"),
                           {{"MessageName", "CreateLayout"},
                            {"LayoutId", "who-is-in"},
                            {"Name", "Corvane Who Is In"},
                            {"ItemSets", registerSets()}})
                          .status,
                      200);
        }
        const QByteArray before =
            dumpJson(backend->state().account(kRegisterAccount)->layout(QStringLiteral("who-is-in"))->itemSets);
        EXPECT_EQ(memberWrites(false, row.sets).status, row.want);
        const QByteArray after =
            dumpJson(backend->state().account(kRegisterAccount)->layout(QStringLiteral("who-is-in"))->itemSets);
        // An accepted write is stored just as it was sent; after a refusal the owner's sets from
        // above are still there.
        EXPECT_EQ(after, row.want == 200 ? dumpJson(row.sets) : before);
        // The owner's settings are as they were, and the owner's next large board still fits.
        EXPECT_EQ(settingsBoard(), settings);
        // The 200 KiB text fits under the 400 KiB limit beside the register and the settings
        // board, whichever way the row went.
        EXPECT_EQ(send(owner, QStringLiteral("owner-pc"),
                       {{"MessageName", "CreateLayout"},
                        {"LayoutId", "owner-board"},
                        {"Name", "Owner's board"},
                        {"ItemSets", Json::array({registerSet("Big", "board", std::string(200 * 1024, 'o'))})}})
                      .status,
                  200);
    }
}

TEST_F(BackendStaffRegisterTest, AMemberNeitherMakesTheRegisterTheDefaultBoardNorWritesIntoAnother) {
    start();
    // Apart from IsDefault, this is the creation the table test sees accepted, so that flag is the
    // cause of the 403.
    EXPECT_EQ(send(member, QStringLiteral("desk-pc"),
                   {{"MessageName", "CreateLayout"},
                    {"LayoutId", "who-is-in"},
                    {"Name", "Corvane Who Is In"},
                    {"IsDefault", true},
                    {"ItemSets", registerSets()}})
                  .status,
              403);
    // The command is refused as a whole; the board is not created with the flag left out.
    EXPECT_FALSE(backend->state().account(kRegisterAccount)->layout(QStringLiteral("who-is-in")));
    const QByteArray settings = settingsBoard();
    // These sets are valid for the register, so the refusal here depends on the board they are
    // aimed at.
    EXPECT_EQ(
        send(member, QStringLiteral("desk-pc"),
             {{"MessageName", "ReplaceLayoutItemSets"}, {"LayoutId", "settings"}, {"LayoutItemSets", registerSets()}})
            .status,
        403);
    EXPECT_EQ(settingsBoard(), settings);
}

}  // namespace
}  // namespace corvane::backend::testing
