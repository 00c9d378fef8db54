// Computers change hands as in an office: a sign-in at the computer itself (it shows the key it
// keeps beside its id) always gets it, whatever became of the former session; a sign-in, an
// exchange, a command or a negotiation that only knows the id takes nothing and locks nothing.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace corvane::backend::testing {
namespace {

const QString kHandoverAccount = QString::fromLatin1(TestOffice::accountA);
// Three different keys: the one the front desk's computer keeps, the one it has after losing that,
// and one of a computer that never was front-pc. The tests tell their cases apart by which of them
// is shown with an id.
const QString kHandoverFrontKey = QStringLiteral("front-desk-computer-key-0123456789abcdefghij");
const QString kHandoverResetKey = QStringLiteral("made-after-the-keyring-was-reset-0123456789ab");
const QString kHandoverStrangerKey = QStringLiteral("a-key-of-some-other-computer-0123456789abcdefg");

// What became of the owner's session on the front desk's computer before someone else signs in there.
enum class Fate { lapsed, keyringReset, revokeLost };

class BackendDeviceHandoverTest : public BackendClientTest {
public:
    // Removing the file first makes the new backend start without the state of an earlier row. The
    // settings stay in the fixture so that restart() uses the same path.
    void start() {
        settings = {};
        settings.statePath = dir.filePath(QStringLiteral("state.json"));
        QFile::remove(settings.statePath);
        ASSERT_TRUE(startOffice(settings));
    }
    // The backend stops (its state written) and starts again from its state file.
    void restart() {
        // The old backend has to go first: its state must be on disk before the next one reads the
        // file. startOffice then also makes a new HTTP client for the new backend's address.
        backend.reset();
        ASSERT_TRUE(startOffice(settings));
    }
    HttpResult signIn(const char* email, const char* device, const QString& key) {
        return postLogin(email, QString::fromLatin1(device), key);
    }
    HttpResult send(const QString& token, const char* device, const Json& own) {
        return sendCommand(kHandoverAccount, QString::fromLatin1(device), token, own);
    }
    // Signs in at the computer, registers it there and listens on the master channel.
    QString setUpComputer(const char* email, const char* device, const QString& key, QString* refresh = nullptr) {
        const HttpResult answer = signIn(email, device, key);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        const QString token = textOf(answer.json().value_or(Json::object()), "accessToken");
        if (refresh) *refresh = textOf(answer.json().value_or(Json::object()), "refreshToken");
        EXPECT_EQ(send(token, device, {{"MessageName", "RegisterDevice"}, {"Name", device}}).status, 200);
        // Gives the row a channel choice, which the handover test later expects unchanged under
        // the new holder.
        EXPECT_EQ(send(token, device,
                       {{"MessageName", "SelectDeviceChannels"}, {"Channels", Json::array({TestOffice::masterA})}})
                      .status,
                  200);
        return token;
    }
    // The row belongs to the running backend, so look it up again after start() or restart()
    // instead of keeping the pointer. Null when the id has no row.
    const Device* device(const char* id) {
        return backend->state().account(kHandoverAccount)->device(QString::fromLatin1(id));
    }
    // The whole row as text, for comparing before and after; being a copy, it outlives the
    // backend. Empty when there is no row.
    QByteArray stored(const char* id) {
        const Device* d = device(id);
        return d ? dumpJson(d->toJson()) : QByteArray();
    }
    // Empty both when no row exists and when nobody holds it, so an empty result alone does not
    // prove a release.
    QString holder(const char* id) {
        const Device* d = device(id);
        return d ? d->ownerLogin : QString();
    }
    // A token of that login bound to the computer, as its sign-in there had given it.
    QString tokenOf(const char* email, const char* device) {
        // Issued by the backend directly, with no login request and no key shown, so a test can
        // have a token for a computer that someone else holds.
        return backend->issueAccessToken(QString::fromLatin1(email), kHandoverAccount, std::nullopt,
                                         QString::fromLatin1(device));
    }
    int refresh(const QString& token) {
        return http->postJson(QStringLiteral("/v1/token/refresh"), Json{{"refreshToken", toStd(token)}}).status;
    }
    int setActive(const QString& token, const char* device) {
        return send(token, device, {{"MessageName", "SetActiveChannel"}, {"NewChannel", TestOffice::masterA}}).status;
    }
    bool negotiates(const QString& token, const char* email, const char* device) {
        HubClient hub(backend->baseUrl(), token, identityFor(QString::fromLatin1(email), kHandoverAccount, device));
        return hub.connectToHub();
    }

    QTemporaryDir dir;
    BackendSettings settings;
    QString frontRefresh;  // the owner's, from its sign-in at the front desk's computer
};

TEST_F(BackendDeviceHandoverTest, AnyLoginSigningInAtTheComputerGetsItWhateverBecameOfTheFormerSession) {
    struct Row {
        Fate fate;
        const char* signer;
        bool restart;
    };
    // Indexed by the value of Fate, so the order must match the enumerators.
    const char* fates[] = {"the owner's session lapsed", "the keyring was reset", "the sign-out's revoke was lost"};
    QList<Row> rows;
    // Crosses restart, fate and signer: 2 × 3 × 3 = 18 rows.
    for (const bool restart : {false, true})
        for (const Fate fate : {Fate::lapsed, Fate::keyringReset, Fate::revokeLost})
            for (const char* signer : {TestOffice::memberA, TestOffice::both, TestOffice::otherMemberA})
                rows << Row{fate, signer, restart};
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1; %2 signs in%3")
                         .arg(QLatin1String(fates[int(row.fate)]), QLatin1String(row.signer),
                              row.restart ? QStringLiteral(" after a restart with --state") : QString())
                         .toStdString());
        start();
        QString ownerRefresh;
        setUpComputer(TestOffice::ownerA, "front-pc", kHandoverFrontKey, &ownerRefresh);
        setUpComputer(TestOffice::ownerA, "back-pc", QStringLiteral("back-office-computer-key-0123456789abcdef"));
        // Lapsing is done by the clock, set to a fixed moment 60 seconds past the lifetime of a
        // token issued now. The lost revoke has no step here, because a revoke that never arrived
        // leaves the owner's session as it was.
        if (row.fate == Fate::lapsed) {
            const qint64 later = QDateTime::currentSecsSinceEpoch() + backend->tokens().accessTtlSeconds() + 60;
            backend->tokens().setClock([later] { return later; });
        }
        if (row.restart) restart();
        // Taken after a possible restart, so the comparisons below show changes made by the
        // sign-ins, not by saving and loading.
        const QByteArray frontPc = stored("front-pc");
        // Another computer of the office hears who holds the front desk's computer now.
        HubClient back(backend->baseUrl(), tokenOf(TestOffice::ownerA, "back-pc"),
                       identityFor(QString::fromLatin1(TestOffice::ownerA), kHandoverAccount, "back-pc"));
        // It must listen before the sign-in, or the notice could be missed. Its token is newly
        // issued, since the one from the set-up may have expired or come from the backend before
        // the restart.
        ASSERT_TRUE(back.connectToHub());

        const char* computer = "front-pc";
        if (row.fate == Fate::keyringReset) {
            // The computer lost its key: its id is taken, so it signs in as a new computer.
            const HttpResult taken = signIn(row.signer, "front-pc", kHandoverResetKey);
            EXPECT_EQ(taken.status, 409);
            EXPECT_EQ(textOf(taken.json().value_or(Json::object()), "error"), u"device_id_taken");
            EXPECT_EQ(stored("front-pc"), frontPc) << "the old id is left as it was";
            computer = "front-pc-renewed";
        }
        // After a reset, the key just refused for front-pc is accepted with the new id. Otherwise
        // the computer shows the key it was set up with, which must pass for a login that did not
        // hold it.
        const HttpResult answer =
            signIn(row.signer, computer, row.fate == Fate::keyringReset ? kHandoverResetKey : kHandoverFrontKey);
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        const QString token = textOf(*answer.json(), "accessToken");
        // A 200 is not enough: the token must name the computer, the row its new holder, and both
        // a command and a hub connection must work.
        EXPECT_EQ(backend->tokens().verify(token)->deviceId, QString::fromLatin1(computer));
        EXPECT_EQ(holder(computer), QString::fromLatin1(row.signer));
        EXPECT_EQ(setActive(token, computer), 200) << "the new holder acts for the computer";
        EXPECT_TRUE(negotiates(token, row.signer, computer));
        // Here the old id was not handed over, so its row must be untouched and the handover
        // checks below do not apply.
        if (row.fate == Fate::keyringReset) {
            EXPECT_EQ(stored("front-pc"), frontPc);
            continue;
        }
        const auto told = back.waitForMessage(QStringLiteral("NotifyDeviceSignedIn"));
        ASSERT_TRUE(told) << "every computer of the office is told";
        EXPECT_EQ(textOf(*told, "OriginDeviceId"), u"front-pc");
        // The one sitting at it keeps hearing what it heard.
        EXPECT_EQ(device("front-pc")->selected, QStringList{QString::fromLatin1(TestOffice::masterA)});
        // The owner's session there has ended: its tokens of the computer are refused.
        const QString former = tokenOf(TestOffice::ownerA, "front-pc");
        EXPECT_EQ(setActive(former, "front-pc"), 403);
        EXPECT_FALSE(negotiates(former, TestOffice::ownerA, "front-pc"));
        EXPECT_EQ(refresh(ownerRefresh), 401);
        // ... and the change survives a restart.
        restart();
        // Read from the state file by a new backend, so a holder kept just in memory would fail
        // here.
        EXPECT_EQ(holder("front-pc"), QString::fromLatin1(row.signer));
        EXPECT_EQ(setActive(tokenOf(row.signer, "front-pc"), "front-pc"), 200);
    }
}

TEST_F(BackendDeviceHandoverTest, KnowingAComputersIdTakesNothingAndLocksNothing) {
    struct Row {
        const char* what;
        // Returns a status to compare with want, and gets the fixture as an argument to act on the
        // backend of its own row.
        std::function<int(BackendDeviceHandoverTest&)> act;
        int want;
    };
    const auto memberToken = [](BackendDeviceHandoverTest& t) {
        return t.backend->issueAccessToken(QString::fromLatin1(TestOffice::memberA), kHandoverAccount);
    };
    // Ends the owner's session with its own refresh token. The rows that use it show that a
    // computer its holder has left is still not taken by a command or an exchange.
    const auto signOutFront = [](BackendDeviceHandoverTest& t) {
        EXPECT_EQ(
            t.http->postJson(QStringLiteral("/v1/token/revoke"), Json{{"refreshToken", toStd(t.frontRefresh)}}).status,
            200);
    };
    const Row rows[] = {
        {"a member signing in as it without a key",
         [](BackendDeviceHandoverTest& t) { return t.signIn(TestOffice::memberA, "front-pc", QString()).status; }, 409},
        {"a member signing in as it with a key of its own",
         [](BackendDeviceHandoverTest& t) {
             // Written in capitals to show that ids are matched without regard to case: this must
             // meet the row of front-pc, not make a second computer.
             return t.signIn(TestOffice::memberA, "FRONT-PC", kHandoverStrangerKey).status;
         },
         409},
        {"an admin signing in as it with a key of its own",
         [](BackendDeviceHandoverTest& t) {
             return t.signIn(TestOffice::both, "front-pc", kHandoverStrangerKey).status;
         },
         409},
        {"its own login signing in elsewhere under its id",
         [](BackendDeviceHandoverTest& t) {
             // Right login and password, wrong key: the refusal shows that the key decides, not
             // the login holding the row.
             return t.signIn(TestOffice::ownerA, "front-pc", kHandoverStrangerKey).status;
         },
         409},
        {"the owner signing in as the front desk's second computer",
         [](BackendDeviceHandoverTest& t) {
             return t.signIn(TestOffice::ownerA, "desk-pc", kHandoverStrangerKey).status;
         },
         409},
        {"a member's command naming it",
         [&](BackendDeviceHandoverTest& t) {
             return t
                 .send(memberToken(t), "front-pc",
                       {{"MessageName", "SetDevicePreferences"},
                        {"DeviceName", "Muted"},
                        {"MuteAllSoundsOnDevice", true},
                        {"UseDeviceLayout", false},
                        {"LayoutId", ""}})
                 .status;
         },
         403},
        {"a member's token exchanged onto it",
         [&](BackendDeviceHandoverTest& t) {
             return t.http
                 ->postJson(QStringLiteral("/v1/token/exchange"), Json{{"deviceId", "front-pc"}}, memberToken(t))
                 .status;
         },
         403},
        {"a member negotiating its hub identity",
         [&](BackendDeviceHandoverTest& t) {
             // connectToHub gives a bool, so a refused connection is written as 403 to fit the
             // table; it is not a status read from the answer.
             return t.negotiates(memberToken(t), TestOffice::memberA, "front-pc") ? 200 : 403;
         },
         403},
        {"a member's command naming it once the owner signed out there",
         [&](BackendDeviceHandoverTest& t) {
             signOutFront(t);
             return t.send(memberToken(t), "front-pc", {{"MessageName", "LogMessage"}, {"Message", "mine now"}}).status;
         },
         403},
        {"a member's exchange onto it once the owner signed out there",
         [&](BackendDeviceHandoverTest& t) {
             signOutFront(t);
             return t.http
                 ->postJson(QStringLiteral("/v1/token/exchange"), Json{{"deviceId", "front-pc"}}, memberToken(t))
                 .status;
         },
         403},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        // Refilled for each row, because signOutFront revokes the session on the current backend.
        setUpComputer(TestOffice::ownerA, "front-pc", kHandoverFrontKey, &frontRefresh);
        setUpComputer(TestOffice::memberA, "desk-pc", QStringLiteral("front-desk-second-computer-key-0123456789"));
        const QByteArray deskPc = stored("desk-pc");
        EXPECT_EQ(row.act(*this), row.want);
        EXPECT_EQ(stored("desk-pc"), deskPc);
        // Looks for the traces the rows could leave: the muted sounds of SetDevicePreferences, a
        // new holder, the text of LogMessage. An empty holder is allowed because two rows sign the
        // owner out first.
        const Device* front = device("front-pc");
        ASSERT_NE(front, nullptr);
        EXPECT_FALSE(front->muteAllSounds);
        EXPECT_TRUE(front->ownerLogin.isEmpty() || front->ownerLogin == QLatin1String(TestOffice::ownerA));
        EXPECT_EQ(front->telemetry, QString());
        // Nothing is locked: the computer itself still signs in, with any login of the office.
        const HttpResult itself = signIn(TestOffice::memberA, "front-pc", kHandoverFrontKey);
        EXPECT_EQ(itself.status, 200);
        EXPECT_EQ(holder("front-pc"), QString::fromLatin1(TestOffice::memberA));
    }
}

// The application's sign-out does not wait for its revoke: one that lands after the same login
// signed in there again ends the old session only, and the computer stays with its login.
TEST_F(BackendDeviceHandoverTest, ARevokeLandingAfterTheNextSignInThereLetsNothingGo) {
    start();
    QString first;
    setUpComputer(TestOffice::ownerA, "front-pc", kHandoverFrontKey, &first);
    const HttpResult again = signIn(TestOffice::ownerA, "front-pc", kHandoverFrontKey);
    ASSERT_EQ(again.status, 200);
    // The first session's refresh token, sent after the second sign-in, plays the late revoke.
    // Both sessions have the same login, so releasing the computer by login alone would free it
    // here.
    ASSERT_EQ(http->postJson(QStringLiteral("/v1/token/revoke"), Json{{"refreshToken", toStd(first)}}).status, 200);
    EXPECT_EQ(holder("front-pc"), QString::fromLatin1(TestOffice::ownerA));
    EXPECT_EQ(setActive(textOf(*again.json(), "accessToken"), "front-pc"), 200);
    // The last session's own sign-out lets it go.
    ASSERT_EQ(http->postJson(QStringLiteral("/v1/token/revoke"),
                             Json{{"refreshToken", toStd(textOf(*again.json(), "refreshToken"))}})
                  .status,
              200);
    EXPECT_EQ(holder("front-pc"), QString());
}

TEST_F(BackendDeviceHandoverTest, AComputerNoKeyWasShownForPassesAsBeforeAndKeepsTheFirstKeyShown) {
    struct Row {
        const char* what;
        const char* email;
        const QString key;
        int want;
        const char* holderAfter;
    };
    // With no key stored, the holder's login and the owner may sign in and leave theirs. Another
    // member is refused, with 409 when showing a key and 403 when showing none.
    const Row rows[] = {
        {"its own login, showing a key", TestOffice::memberA, kHandoverFrontKey, 200, TestOffice::memberA},
        {"the owner, showing a key", TestOffice::ownerA, kHandoverFrontKey, 200, TestOffice::ownerA},
        {"another member, showing a key", TestOffice::otherMemberA, kHandoverFrontKey, 409, TestOffice::memberA},
        {"another member of an older client, showing none", TestOffice::otherMemberA, QString(), 403,
         TestOffice::memberA},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        // A row a command made, as older clients and state files have them.
        const QString bound = tokenOf(TestOffice::memberA, "old-pc");
        ASSERT_EQ(send(bound, "old-pc", {{"MessageName", "RegisterDevice"}, {"Name", "Old PC"}}).status, 200);
        // The rows depend on this: had registering stored a key, they would test the ordinary key
        // check instead.
        ASSERT_TRUE(device("old-pc")->keyHash.isEmpty());
        EXPECT_EQ(signIn(row.email, "old-pc", row.key).status, row.want);
        EXPECT_EQ(holder("old-pc"), QString::fromLatin1(row.holderAfter));
        // Refused sign-ins end here, since no key was accepted that the next checks could rely on.
        if (row.want != 200) continue;
        // The key shown first is the computer's from then on.
        EXPECT_EQ(signIn(TestOffice::otherMemberA, "old-pc", kHandoverStrangerKey).status, 409);
        // The member refused in the third row gets in now, because this key is the stored one.
        EXPECT_EQ(signIn(TestOffice::otherMemberA, "old-pc", kHandoverFrontKey).status, 200);
    }
}

}  // namespace
}  // namespace corvane::backend::testing
