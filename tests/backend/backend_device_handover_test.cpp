// A computer's id is in every push, so knowing it proves nothing: a sign-in or a token
// exchange naming a computer another login holds is refused, unless a password sign-in of a
// higher role takes it (the owner at the front desk) or its holder signed out there.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

const QString kHandoverAccount = QString::fromLatin1(TestOffice::accountA);

enum class Way { signIn, exchangeUnbound, exchangeBound };

struct HandoverRow {
    const char* what;
    const char* email;
    Way way;
    const char* device;
    bool ownerSignedOut;
    int want;
    const char* holderAfter;  // the login holding `device` afterwards
};

class BackendDeviceHandoverTest : public BackendClientTest {
protected:
    void SetUp() override { ASSERT_TRUE(startOffice()); }

    HttpResult signIn(const char* email, const char* device) { return postLogin(email, QString::fromLatin1(device)); }
    HttpResult send(const QString& token, const QString& device, const Json& own) {
        return sendCommand(kHandoverAccount, device, token, own);
    }
    // Signs in on the computer and registers it there, listening on the master channel.
    QString setUpComputer(const char* email, const char* device, QString* refresh = nullptr) {
        const HttpResult answer = signIn(email, device);
        EXPECT_EQ(answer.status, 200);
        const QString token = textOf(*answer.json(), "accessToken");
        if (refresh) *refresh = textOf(*answer.json(), "refreshToken");
        const QString id = QString::fromLatin1(device);
        EXPECT_EQ(send(token, id, {{"MessageName", "RegisterDevice"}, {"Name", device}}).status, 200);
        EXPECT_EQ(
            send(token, id, {{"MessageName", "SelectDeviceChannels"}, {"Channels", Json::array({TestOffice::masterA})}})
                .status,
            200);
        return token;
    }
    const Device* device(const char* id) {
        return backend->state().account(kHandoverAccount)->device(QString::fromLatin1(id));
    }
    QByteArray stored(const char* id) {
        const Device* d = device(id);
        return d ? dumpJson(d->toJson()) : QByteArray();
    }
};

TEST_F(BackendDeviceHandoverTest, NoLoginTakesAComputerItDoesNotHoldExceptAsTheProtocolAllows) {
    const HandoverRow rows[] = {
        {"a member signing in as the owner's computer", TestOffice::memberA, Way::signIn, "owner-pc", false, 403,
         TestOffice::ownerA},
        {"the same in other letter case", TestOffice::memberA, Way::signIn, "OWNER-PC", false, 403, TestOffice::ownerA},
        {"a member's unbound token exchanged onto it", TestOffice::memberA, Way::exchangeUnbound, "owner-pc", false,
         403, TestOffice::ownerA},
        {"a member's token of its computer exchanged onto it", TestOffice::memberA, Way::exchangeBound, "owner-pc",
         false, 200, TestOffice::ownerA},
        {"an admin signing in as the owner's computer", TestOffice::both, Way::signIn, "owner-pc", false, 403,
         TestOffice::ownerA},
        {"an admin exchanging onto the front desk's computer", TestOffice::both, Way::exchangeUnbound, "desk-pc", false,
         403, TestOffice::memberA},
        {"an admin signing in at the front desk", TestOffice::both, Way::signIn, "desk-pc", false, 200,
         TestOffice::both},
        {"the owner signing in at the front desk", TestOffice::ownerA, Way::signIn, "desk-pc", false, 200,
         TestOffice::ownerA},
        {"a member signing in as a new computer", TestOffice::memberA, Way::signIn, "new-pc", false, 200, ""},
        {"a member at the owner's computer after the owner signed out there", TestOffice::memberA, Way::signIn,
         "owner-pc", true, 200, TestOffice::memberA},
    };
    for (const HandoverRow& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        QString ownerRefresh;
        const QString ownerToken = setUpComputer(TestOffice::ownerA, "owner-pc", &ownerRefresh);
        const QString deskToken = setUpComputer(TestOffice::memberA, "desk-pc");
        if (row.ownerSignedOut) {
            ASSERT_EQ(
                http->postJson(QStringLiteral("/v1/token/revoke"), Json{{"refreshToken", toStd(ownerRefresh)}}).status,
                200);
        }
        const QByteArray ownerPc = stored("owner-pc");
        const QByteArray deskPc = stored("desk-pc");

        HttpResult answer;
        if (row.way == Way::signIn) {
            answer = signIn(row.email, row.device);
        } else {
            const QString token = row.way == Way::exchangeBound
                                      ? deskToken
                                      : backend->issueAccessToken(QString::fromLatin1(row.email), kHandoverAccount);
            answer = http->postJson(QStringLiteral("/v1/token/exchange"), Json{{"deviceId", row.device}}, token);
        }
        EXPECT_EQ(answer.status, row.want);
        if (row.want == 200) {
            // The tokens belong to the computer named, or, bound already, to their own.
            const QString token = textOf(*answer.json(), "accessToken");
            const QString bound = backend->tokens().verify(token)->deviceId;
            EXPECT_EQ(bound,
                      row.way == Way::exchangeBound ? QStringLiteral("desk-pc") : QString::fromLatin1(row.device));
        }
        const Device* named = device(row.device);
        EXPECT_EQ(named ? named->ownerLogin : QString(), QString::fromLatin1(row.holderAfter));
        // A computer that did not change hands is as it was, and its own login still sets it up.
        const bool ownerPcMoved = QString::fromLatin1(row.holderAfter) != QString::fromLatin1(TestOffice::ownerA) &&
                                  QString::fromLatin1(row.device).compare(u"owner-pc", Qt::CaseInsensitive) == 0;
        const bool deskPcMoved = QString::fromLatin1(row.device) == u"desk-pc" && row.want == 200;
        if (!ownerPcMoved) {
            EXPECT_EQ(stored("owner-pc"), ownerPc);
            EXPECT_EQ(send(ownerToken, QStringLiteral("owner-pc"),
                           {{"MessageName", "SetActiveChannel"}, {"NewChannel", TestOffice::masterA}})
                          .status,
                      200);
        }
        if (!deskPcMoved) {
            EXPECT_EQ(stored("desk-pc"), deskPc);
        }
        // The login it passed from no longer sets it up, even with a token of it.
        const HttpResult mute = send(deskToken, QStringLiteral("desk-pc"),
                                     {{"MessageName", "SetDevicePreferences"},
                                      {"DeviceName", "Muted"},
                                      {"MuteAllSoundsOnDevice", true},
                                      {"UseDeviceLayout", false},
                                      {"LayoutId", ""}});
        EXPECT_EQ(mute.status, deskPcMoved ? 403 : 200);
        if (deskPcMoved) {
            EXPECT_FALSE(device("desk-pc")->muteAllSounds);
        }
    }
}

TEST_F(BackendDeviceHandoverTest, AComputerChangingHandsIsToldToEveryComputerOfTheOffice) {
    setUpComputer(TestOffice::memberA, "desk-pc");
    const QString ownerToken = setUpComputer(TestOffice::ownerA, "owner-pc");
    HubClient owner(backend->baseUrl(), ownerToken, identityFor(TestOffice::ownerA, kHandoverAccount, "owner-pc"));
    ASSERT_TRUE(owner.connectToHub());
    ASSERT_EQ(signIn(TestOffice::ownerA, "desk-pc").status, 200);
    const auto told = owner.waitForMessage(QStringLiteral("NotifyDeviceSignedIn"));
    ASSERT_TRUE(told);
    EXPECT_EQ(textOf(*told, "OriginDeviceId"), u"desk-pc");
    // Its choices stay with the computer: the one sitting at it keeps hearing what it heard.
    EXPECT_EQ(device("desk-pc")->selected, QStringList{QString::fromLatin1(TestOffice::masterA)});
}

}  // namespace
}  // namespace corvane::backend::testing
