// The local backend decides what a login may change, not the application that hides the
// controls: a member sends and acknowledges pages and sets up its own device only, and a
// device command acts for the device its token belongs to (or one of the same login).

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

// Drives a running backend with tokens of an owner, an admin and a member, and checks the HTTP
// status of a command together with the office it leaves behind. SetUp starts the office and
// issues the tokens, then registers two devices and sends one page with them, so its steps depend
// on their order. The tests run tables of command bodies through send() and, for refusals, compare
// stored() before and after, so a 403 that still changed something fails. The last test gets its
// tokens from the login and refresh endpoints instead and follows the device named at sign-in into
// both tokens and the hub connection.
const QString kRolesAccount = QString::fromLatin1(TestOffice::accountA);
const QString kRolesOwnerDevice = QStringLiteral("dev-owner");
const QString kRolesMemberDevice = QStringLiteral("dev-member");

class BackendRolesTest : public BackendClientTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(startOffice());
        // The last argument binds a token to a device. The owner and member tokens carry one,
        // while admin and memberUnbound are issued without, which is what lets the tests tell a
        // refusal by the token's device from a refusal by the device's login.
        owner = backend->issueAccessToken(TestOffice::ownerA, kRolesAccount, std::nullopt, kRolesOwnerDevice);
        admin = backend->issueAccessToken(TestOffice::both, kRolesAccount);
        member = backend->issueAccessToken(TestOffice::memberA, kRolesAccount, std::nullopt, kRolesMemberDevice);
        memberUnbound = backend->issueAccessToken(TestOffice::memberA, kRolesAccount);
        // Both devices have to be on record before a test body runs: the refusal of memberUnbound
        // rests on dev-owner already belonging to the owner's login, and later checks read the
        // names given here back.
        ASSERT_EQ(send({{"MessageName", "RegisterDevice"}, {"Name", "Owner PC"}}, owner, kRolesOwnerDevice).status,
                  200);
        ASSERT_EQ(send({{"MessageName", "RegisterDevice"}, {"Name", "Desk PC"}}, member, kRolesMemberDevice).status,
                  200);
        // This page gives the acknowledge commands of the tests a real target. It comes from the
        // owner's device, so the single acknowledgement found later can be told from the sender.
        ASSERT_EQ(send({{"MessageName", "BroadcastSignal"},
                        {"SignalId", "page-1"},
                        {"Message", "Room 2"},
                        {"ChannelIds", Json::array({TestOffice::masterA})}},
                       owner, kRolesOwnerDevice)
                      .status,
                  200);
    }

    // The device is passed apart from the token so that a test can name a device other than the
    // one the token is bound to.
    HttpResult send(const Json& own, const QString& token, const QString& device) {
        return sendCommand(kRolesAccount, device, token, own);
    }
    // The whole office as stored, activity aside: what a refused command must leave as it was.
    QByteArray stored() const { return dumpJson(backend->state().toJson(false)); }

    // memberUnbound is the same login as member, without a device.
    QString owner, admin, member, memberUnbound;
};

// The body holds the command's own fields; account and device are supplied by send(). The name
// serves as the trace label when a row fails.
struct Command {
    const char* name;
    Json body;
};

// The rows share one office, and the admin's accepted commands add up from row to row. Deleting
// the user channel therefore comes last: the assign and rename rows above it still need that
// channel.
TEST_F(BackendRolesTest, AMembersSetupCommandsAreRefusedAndAnAdminsTaken) {
    const Command commands[] = {
        {"create a board", {{"MessageName", "CreateLayout"}, {"LayoutId", "new-board"}, {"Name", "N"}}},
        {"empty a board",
         {{"MessageName", "ReplaceLayoutItemSets"},
          {"LayoutId", TestOffice::layoutA},
          {"LayoutItemSets", Json::array({Json{{"Name", "Who"}, {"Items", Json::array()}}})}}},
        {"assign a board",
         {{"MessageName", "AssignLayoutToChannel"},
          {"ChannelId", TestOffice::userChannelA},
          {"LayoutId", TestOffice::layoutA}}},
        {"create a channel",
         {{"MessageName", "CreateChannel"}, {"ChannelId", "new-channel"}, {"ChannelName", "New"}, {"Type", 5}}},
        {"rename a channel",
         {{"MessageName", "RenameChannel"}, {"ChannelId", TestOffice::userChannelA}, {"NewChannelName", "Renamed"}}},
        {"turn the emergency channel off",
         {{"MessageName", "SetChannelPreferences"},
          {"ChannelId", TestOffice::emergencyA},
          {"Active", false},
          {"EmergencySound", 1},
          {"SignalExpirationInMinutes", 1},
          {"SignalSound", 1},
          {"ReadOnlySignals", false}}},
        {"delete a channel", {{"MessageName", "DeleteChannel"}, {"ChannelId", TestOffice::userChannelA}}},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, because the admin's command in the previous row has changed the
        // office since.
        const QByteArray before = stored();
        const HttpResult refused = send(c.body, member, kRolesMemberDevice);
        EXPECT_EQ(refused.status, 403);
        ASSERT_TRUE(refused.json());
        EXPECT_EQ(textOf(*refused.json(), "error"), u"owners and admins only");
        EXPECT_EQ(stored(), before);
        // The same body is now sent by an admin. Its success shows the command itself is valid, so
        // the 403 before it came from the member's role and not from a malformed request.
        EXPECT_EQ(send(c.body, admin, QStringLiteral("dev-admin")).status, 200);
        // Shows that the command has a visible effect on the stored office; without this, the
        // equality after the refusal could hold for a command that changes nothing.
        EXPECT_NE(stored(), before);
    }
}

// The commands here are ones a member may send for its own device, as SetUp and the next test
// show, so a 403 can't be put down to the role. Two callers times eight commands give 16 refusals,
// and dev-owner is the device named in all of them.
TEST_F(BackendRolesTest, ADeviceCommandNamingAnotherDeviceIsRefusedAndChangesNothing) {
    const Command commands[] = {
        {"register", {{"MessageName", "RegisterDevice"}, {"Name", "Taken"}, {"SelectedChannels", Json::array()}}},
        {"sign in", {{"MessageName", "SignInDevice"}, {"ConnectionId", "other-connection"}}},
        {"log", {{"MessageName", "LogMessage"}, {"Message", "forged"}}},
        {"clear its channels", {{"MessageName", "SelectDeviceChannels"}, {"Channels", Json::array()}}},
        {"move its send channel", {{"MessageName", "SetActiveChannel"}, {"NewChannel", TestOffice::userChannelA}}},
        {"mute it",
         {{"MessageName", "SetDevicePreferences"},
          {"DeviceName", "Muted"},
          {"MuteAllSoundsOnDevice", true},
          {"UseDeviceLayout", false},
          {"LayoutId", ""}}},
        {"acknowledge in its name",
         {{"MessageName", "AcknowledgeSignal"}, {"SignalId", "page-1"}, {"ChannelId", TestOffice::masterA}}},
        {"page in its name",
         {{"MessageName", "BroadcastSignal"},
          {"SignalId", "forged-page"},
          {"Message", "x"},
          {"ChannelIds", Json::array({TestOffice::masterA})}}},
    };
    struct Caller {
        const char* name;
        QString token;
        const char* reason;
    };
    // The callers fail on different rules. The first token is bound to dev-member and names
    // dev-owner, so the mismatch with the token decides. The second has no device to compare, so
    // the login that owns dev-owner decides. The expected text tells the two apart, since both
    // answer 403.
    const Caller callers[] = {
        {"a token of another device", member, "the token belongs to another device"},
        {"a token of no device, of another login", memberUnbound, "the device belongs to another login"},
    };
    for (const Caller& caller : callers)
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(caller.name) + ": " + c.name);
            const QByteArray before = stored();
            const HttpResult refused = send(c.body, caller.token, kRolesOwnerDevice);
            EXPECT_EQ(refused.status, 403);
            ASSERT_TRUE(refused.json());
            EXPECT_EQ(textOf(*refused.json(), "error"), QLatin1String(caller.reason));
            EXPECT_EQ(stored(), before);
        }
}

// The rows run in order against one office: the staff register has to be created before its sets
// can be replaced, and the checks after the loop read what the rows have left together.
TEST_F(BackendRolesTest, TheMembersOwnDeviceFlowsAreTaken) {
    // What the application lets a member do: send, acknowledge, choose its channels, set its preferences.
    const Command commands[] = {
        {"send",
         {{"MessageName", "BroadcastSignal"},
          {"SignalId", "member-page"},
          {"Message", "Front desk"},
          {"ChannelIds", Json::array({TestOffice::masterA})}}},
        {"acknowledge",
         {{"MessageName", "AcknowledgeSignal"}, {"SignalId", "page-1"}, {"ChannelId", TestOffice::masterA}}},
        {"listen",
         {{"MessageName", "SelectDeviceChannels"},
          {"Channels", Json::array({TestOffice::masterA, TestOffice::userChannelA})}}},
        {"send to", {{"MessageName", "SetActiveChannel"}, {"NewChannel", TestOffice::userChannelA}}},
        {"preferences",
         {{"MessageName", "SetDevicePreferences"},
          {"DeviceName", "Front Desk PC"},
          {"MuteAllSoundsOnDevice", true},
          {"UseDeviceLayout", false},
          {"LayoutId", ""}}},
        {"sign in", {{"MessageName", "SignInDevice"}, {"ConnectionId", "desk-connection"}}},
        {"log", {{"MessageName", "LogMessage"}, {"Message", "telemetry"}}},
        // Anyone marks a staff member in on the register of who is in today.
        {"start the staff register",
         {{"MessageName", "CreateLayout"}, {"LayoutId", "who-is-in"}, {"Name", "Corvane Who Is In"}}},
        {"mark someone in",
         {{"MessageName", "ReplaceLayoutItemSets"},
          {"LayoutId", "who-is-in"},
          {"LayoutItemSets",
           Json::array({Json{{"Name", "Staff"}, {"Tag", "staffday;on=1"}, {"Items", Json::array()}}})}}},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.body, member, kRolesMemberDevice).status, 200);
    }
    // A second register, or any other board under its name, is still the owner's to make.
    EXPECT_EQ(send({{"MessageName", "CreateLayout"}, {"LayoutId", "who-is-in-2"}, {"Name", "Corvane Who Is In"}},
                   member, kRolesMemberDevice)
                  .status,
              403);
    // A 200 alone would not show that a command took effect, so the results are read from the
    // backend's own state.
    Account* account = backend->state().account(kRolesAccount);
    const Device* desk = account->device(kRolesMemberDevice);
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->name, u"Front Desk PC");
    EXPECT_TRUE(desk->muteAllSounds);
    EXPECT_EQ(desk->activeChannelId, QLatin1String(TestOffice::userChannelA));
    EXPECT_TRUE(account->hasPage(QStringLiteral("member-page")));
    // The size is asserted first because first() needs a non-empty list. Exactly one entry is
    // expected: page-1 was sent in SetUp and acknowledged once, by the member's device.
    ASSERT_EQ(account->signal(QStringLiteral("page-1"))->acks.size(), 1);
    EXPECT_EQ(account->signal(QStringLiteral("page-1"))->acks.first().deviceId, kRolesMemberDevice);
    // The owner's device kept its own.
    EXPECT_EQ(account->device(kRolesOwnerDevice)->name, u"Owner PC");
    // The member's preferences row set mute to true, so false here shows that it reached the
    // member's device and not the owner's.
    EXPECT_FALSE(account->device(kRolesOwnerDevice)->muteAllSounds);
}

// The refresh request carries nothing but the refresh token, so the device in the new access token
// has to come from the sign-in that the refresh token continues. SetUp registers neither desk-2
// nor desk-3.
TEST_F(BackendRolesTest, ASignInNamingADeviceGivesTokensOfThatDeviceThroughEveryRefresh) {
    Json login{{"email", TestOffice::memberA},
               {"password", TestOffice::password},
               {"refreshable", true},
               {"deviceId", "desk-2"}};
    const HttpResult signedIn = http->postJson(QStringLiteral("/v1/login"), login);
    ASSERT_EQ(signedIn.status, 200);
    const HttpResult refreshed = http->postJson(
        QStringLiteral("/v1/token/refresh"), Json{{"refreshToken", toStd(textOf(*signedIn.json(), "refreshToken"))}});
    ASSERT_EQ(refreshed.status, 200);
    // Both tokens go through the same checks: desk-2 is accepted and desk-3 refused. A refresh
    // that dropped the device would pass the first answer and fail on the second.
    for (const HttpResult* answer : {&signedIn, &refreshed}) {
        const QString token = textOf(*answer->json(), "accessToken");
        EXPECT_EQ(backend->tokens().verify(token)->deviceId, u"desk-2");
        EXPECT_EQ(send({{"MessageName", "LogMessage"}, {"Message", "x"}}, token, QStringLiteral("desk-2")).status, 200);
        EXPECT_EQ(send({{"MessageName", "LogMessage"}, {"Message", "x"}}, token, QStringLiteral("desk-3")).status, 403);
    }
    // Its hub connection is that device's too.
    HubClient other(backend->baseUrl(), textOf(*refreshed.json(), "accessToken"),
                    identityFor(QLatin1String(TestOffice::memberA), kRolesAccount, QStringLiteral("desk-3")));
    QString why;
    // The refreshed token belongs to desk-2 while the identity names desk-3, so the connection has
    // to fail already at the negotiate step, which the text in why confirms.
    EXPECT_FALSE(other.connectToHub(&why));
    EXPECT_EQ(why, u"negotiate HTTP 403");
}

}  // namespace
}  // namespace corvane::backend::testing
