// What a login keeps (activity, acknowledgements, refresh tokens, device rows) is bounded per
// computer (a device a token of its own uses) and shared per login, so ids a member makes up
// use only that member's share: the owner's computer keeps its events, its acknowledgement,
// its sign-in and its row whatever the member does.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::backend::testing {
namespace {

const QString kSharesAccount = QString::fromLatin1(TestOffice::accountA);
// Device rows one login may have in these tests. The loops below run well past it, and
// madeUpOfOwner derives the status it expects from it.
constexpr int kSharesPerLogin = 6;

// Ids are the prefix plus an index, so callers pass a prefix of their own to keep events apart.
// Times lie in the past, one millisecond apart, newest first: "owner-" with 300 gives owner-0 to
// owner-299, 1000 to 1299 ms old.
Json eventsOf(const QString& prefix, int count) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    Json out = Json::array();
    for (int i = 0; i < count; ++i)
        out.push_back(Json{
            {"id", toStd(prefix + QString::number(i))}, {"t", now - 1000 - i}, {"typed", false}, {"ack", nullptr}});
    return out;
}

struct ShareRow {
    const char* what;
    // Runs after start() has set up its row. The lambdas capture by reference, so they use the
    // tokens and backend of that moment, not those from when the table was built.
    std::function<void()> attack;
};

class BackendComputerSharesTest : public BackendClientTest {
protected:
    // Builds the state that runRows checks later: the owner's computer signed in and registered, a
    // page it can acknowledge and 300 uploaded events. It returns void because the ASSERT macros
    // need that.
    void start() {
        BackendSettings settings;
        // The uploads are meant to break the account's cap: 12 computers with 150 events each make
        // 1800, over 1000, while each stays below the 500 of one device. The owner's 300 fit under
        // both, so a lower count afterwards means the attack pushed some out.
        settings.activityLimits.maxEventsPerAccount = 1000;
        settings.activityLimits.maxEventsPerDevice = 500;
        settings.setupLimits.maxDevicesPerLogin = kSharesPerLogin;
        ASSERT_TRUE(startOffice(settings));
        const Json signedIn = signIn(TestOffice::ownerA, "owner-pc");
        owner = textOf(signedIn, "accessToken");
        ownerRefresh = textOf(signedIn, "refreshToken");
        ASSERT_EQ(
            send(owner, QStringLiteral("owner-pc"), {{"MessageName", "RegisterDevice"}, {"Name", "Owner PC"}}).status,
            200);
        // The page whose acknowledgements some rows flood; the owner does not acknowledge it until
        // the attack is over.
        ASSERT_EQ(send(owner, QStringLiteral("owner-pc"),
                       {{"MessageName", "BroadcastSignal"},
                        {"SignalId", "urgent"},
                        {"Message", "Room 3"},
                        {"ChannelIds", Json::array({TestOffice::emergencyA})}})
                      .status,
                  200);
        ASSERT_EQ(upload(owner, "owner-hash", eventsOf(QStringLiteral("owner-"), 300)).status, 200);
        // Bound to no computer, so its commands can name device ids that never signed in.
        memberUnbound = backend->issueAccessToken(TestOffice::memberA, kSharesAccount);
    }
    Json signIn(const char* email, const QString& device) {
        const HttpResult r = postLogin(email, device);
        EXPECT_EQ(r.status, 200);
        return r.json().value_or(Json::object());
    }
    HttpResult send(const QString& token, const QString& device, const Json& own) {
        return sendCommand(kSharesAccount, device, token, own);
    }
    // The hash is a field of the body, chosen apart from the token, so several made-up computers
    // can upload under one "fake-hash".
    HttpResult upload(const QString& token, const char* hash, const Json& events) {
        return http->postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", hash}, {"events", events}},
                              token, kSharesAccount);
    }
    HttpResult acknowledge(const QString& token, const QString& device) {
        return send(token, device, {{"MessageName", "AcknowledgeSignal"}, {"SignalId", "urgent"}});
    }
    // Looked up anew at each call because start() replaces the backend. The account must exist, as
    // the pointer is dereferenced at once.
    Account& account() { return *backend->state().account(kSharesAccount); }
    // A made-up computer of the member: signed in under its own id.
    QString madeUp(int i) {
        return textOf(signIn(TestOffice::memberA, QStringLiteral("fake-%1").arg(i)), "accessToken");
    }
    // A made-up computer of the owner's own login, signed in as the application signs in; empty
    // once the login's rows are all taken: each was heard from lately, so none makes room.
    QString madeUpOfOwner(int i) {
        // Call it with i counting up from 0 on a fresh backend, because the expected status
        // follows from the index: with 6 rows, 0 to 4 sign in and 5 onwards get 413.
        const HttpResult r = postLogin(TestOffice::ownerA, QStringLiteral("owner-fake-%1").arg(i),
                                       QStringLiteral("made-up-key-%1-0123456789abcdefghijklmnop").arg(i));
        // The owner's computer holds one of them.
        EXPECT_EQ(r.status, i < kSharesPerLogin - 1 ? 200 : 413);
        return textOf(r.json().value_or(Json::object()), "accessToken");
    }

    // Each row on a fresh backend: the attack, then the owner's computer keeps its share.
    void runRows(const ShareRow* begin, const ShareRow* end);
    template <size_t N>
    void runRows(const ShareRow (&rows)[N]) {
        runRows(rows, rows + N);
    }

    QString owner, ownerRefresh, memberUnbound;
};

TEST_F(BackendComputerSharesTest, IdsAMemberMakesUpUseOnlyItsOwnShare) {
    const ShareRow rows[] = {
        {"made-up computers each uploading activity",
         [&] {
             for (int i = 0; i < 12; ++i)
                 EXPECT_EQ(upload(madeUp(i), "fake-hash", eventsOf(QStringLiteral("fake-%1-").arg(i), 150)).status,
                           200);
         }},
        {"acknowledgements of ids a token of no device makes up",
         [&] {
             for (int i = 0; i < 60; ++i)
                 EXPECT_EQ(acknowledge(memberUnbound, QStringLiteral("made-up-%1").arg(i)).status, 200);
         }},
        {"acknowledgements of made-up computers",
         [&] {
             for (int i = 0; i < 12; ++i)
                 EXPECT_EQ(acknowledge(madeUp(i), QStringLiteral("fake-%1").arg(i)).status, 200);
         }},
        {"acknowledgements with an empty DeviceId",
         [&] {
             const QString desk = textOf(signIn(TestOffice::memberA, QStringLiteral("desk")), "accessToken");
             // Tried with an unbound token and with one bound to a computer. The page is compared
             // as text, so a refused acknowledgement that still left an entry behind would show.
             for (const QString& token : {memberUnbound, desk}) {
                 const QByteArray before = dumpJson(account().signal(QStringLiteral("urgent"))->toJson());
                 EXPECT_EQ(acknowledge(token, QString()).status, 400);
                 EXPECT_EQ(dumpJson(account().signal(QStringLiteral("urgent"))->toJson()), before);
             }
         }},
        {"sign-ins on many made-up computers",
         [&] {
             for (int i = 0; i < 80; ++i) madeUp(i);
         }},
        {"another computer of the owner's login exchanging without end",
         [&] {
             const QString laptop = textOf(signIn(TestOffice::ownerA, QStringLiteral("owner-laptop")), "accessToken");
             // One session asks for 40 tokens; runRows then checks that the owner's other computer
             // can still refresh its own.
             for (int i = 0; i < 40; ++i)
                 EXPECT_EQ(http->postJson(QStringLiteral("/v1/token/exchange"), Json::object(), laptop).status, 200);
         }},
        {"made-up ids filling the member's device rows before its new computer signs in",
         [&] {
             int last = 0;
             // Eight ids against a cap of six: the early commands may pass, so just the last
             // status is kept and must be a refusal.
             for (int i = 0; i < 8; ++i)
                 last = send(memberUnbound, QStringLiteral("made-up-%1").arg(i),
                             {{"MessageName", "LogMessage"}, {"Message", "x"}})
                            .status;
             EXPECT_EQ(last, 413) << "ids of no token's own fill only the member's share";
             const QString desk = textOf(signIn(TestOffice::memberA, QStringLiteral("new-desk")), "accessToken");
             EXPECT_EQ(
                 send(desk, QStringLiteral("new-desk"), {{"MessageName", "RegisterDevice"}, {"Name", "Desk"}}).status,
                 200);
             EXPECT_TRUE(account().device(QStringLiteral("new-desk")));
         }},
    };
    runRows(rows);
}

// Within one shared login: sign-ins of the owner's own login under made-up ids.
TEST_F(BackendComputerSharesTest, SignInsOfItsOwnLoginUnderMadeUpIdsPushOutNoneOfAComputersShare) {
    const ShareRow rows[] = {
        {"80 sign-ins under made-up ids, each showing a key of its own",
         [&] {
             for (int i = 0; i < 80; ++i) madeUpOfOwner(i);
         }},
        {"made-up computers acknowledging the page",
         [&] {
             // The first five sign-ins yield a token. For 5 to 11 madeUpOfOwner checks the 413 and
             // returns an empty one, and the acknowledgement is skipped.
             for (int i = 0; i < 12; ++i)
                 if (const QString token = madeUpOfOwner(i); !token.isEmpty()) {
                     EXPECT_EQ(acknowledge(token, QStringLiteral("owner-fake-%1").arg(i)).status, 200);
                 }
         }},
        {"made-up computers uploading activity",
         [&] {
             // Five computers get through, adding 5 × 40 = 200 events to the owner's 300.
             for (int i = 0; i < 30; ++i)
                 if (const QString token = madeUpOfOwner(i); !token.isEmpty()) {
                     EXPECT_EQ(upload(token, "fake-hash", eventsOf(QStringLiteral("owner-fake-%1-").arg(i), 40)).status,
                               200);
                 }
         }},
    };
    runRows(rows);
}

void BackendComputerSharesTest::runRows(const ShareRow* begin, const ShareRow* end) {
    for (const ShareRow* at = begin; at != end; ++at) {
        const ShareRow& row = *at;
        SCOPED_TRACE(row.what);
        start();
        // Taken after start() and compared before the hub connects or the owner acknowledges, so
        // that the attack alone lies between the two.
        const QByteArray ownerPc = dumpJson(account().device(QStringLiteral("owner-pc"))->toJson());
        row.attack();
        // The owner's computer: its events, its row, its acknowledgement and its sign-in.
        EXPECT_EQ(account().activity.countOf(QStringLiteral("owner-hash")), 300);
        EXPECT_EQ(dumpJson(account().device(QStringLiteral("owner-pc"))->toJson()), ownerPc);
        // The hub must be connected before the acknowledgement below, or the push could go out
        // with nobody listening.
        HubClient hub(backend->baseUrl(), owner, identityFor(TestOffice::ownerA, kSharesAccount, "owner-pc"));
        ASSERT_TRUE(hub.connectToHub());
        EXPECT_EQ(acknowledge(owner, QStringLiteral("owner-pc")).status, 200);
        const auto told = hub.waitForMessage(QStringLiteral("NotifySignalAcknowledged"));
        ASSERT_TRUE(told) << "the owner's acknowledgement was pushed";
        // The push does not prove that the acknowledgement was kept, so the stored list is
        // searched too.
        const Signal* urgent = account().signal(QStringLiteral("urgent"));
        EXPECT_TRUE(std::any_of(urgent->acks.begin(), urgent->acks.end(),
                                [](const Ack& a) { return a.deviceId == u"owner-pc"; }));
        // This refresh token dates from start(), before the attack's sign-ins, so a limit that
        // dropped the oldest across the login would lose it first.
        EXPECT_EQ(
            http->postJson(QStringLiteral("/v1/token/refresh"), Json{{"refreshToken", toStd(ownerRefresh)}}).status,
            200);
    }
}

}  // namespace
}  // namespace corvane::backend::testing
