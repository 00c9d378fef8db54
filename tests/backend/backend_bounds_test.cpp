// The local backend under clients that send values no earlier bound measured: every id and
// text is bounded, every thing kept counts against a bound, and none of it erases or evicts
// what another channel or another device already stored.

#include "backend/backend_client_test.h"
#include "backend/backend_test_support.h"

#include <gtest/gtest.h>

namespace corvane::backend::testing {
namespace {

const QString kBoundsAccount = QString::fromLatin1(TestOffice::accountA);
const QString kBoundsOwnerDevice = QStringLiteral("dev-owner");
const QString kBoundsMemberDevice = QStringLiteral("dev-member");
// These two counts are the baseline that expectNothingStoredLost compares with after each case. A
// case that adds pages to userChannelA or events under owner-hash would break that check.
constexpr int kKeptPages = 5;
constexpr int kOwnerEvents = 50;

// Plain ASCII, so the count is the same in bytes, characters and UTF-16 units.
std::string longText(qsizetype chars) { return std::string(size_t(chars), 'x'); }

// Requests go through HTTP as a client's would, while most checks read the backend's state
// directly in the same process. That way a case can see both the status answered and what was
// really kept.
class BackendBoundsTest : public BackendClientTest {
protected:
    void SetUp() override {
        BackendSettings settings;
        // The bounds are set low so that a case passes them with a handful of requests; limits not
        // set here keep their defaults.
        settings.setupLimits.maxDevicesPerLogin = 3;
        settings.setupLimits.maxAcksPerPage = 3;
        // The owner's 50 seeded events fit both bounds, and leave room for 350 more in the account
        // before anything has to go.
        settings.activityLimits.maxEventsPerAccount = 400;
        settings.activityLimits.maxEventsPerDevice = 200;
        ASSERT_TRUE(startOffice(settings));
        // Two kinds of token for each login: one issued for a fixed device, and one naming no
        // device, for the cases that send device ids of their own choosing.
        owner = backend->issueAccessToken(TestOffice::ownerA, kBoundsAccount, std::nullopt, kBoundsOwnerDevice);
        ownerUnbound = backend->issueAccessToken(TestOffice::ownerA, kBoundsAccount);
        member = backend->issueAccessToken(TestOffice::memberA, kBoundsAccount, std::nullopt, kBoundsMemberDevice);
        memberUnbound = backend->issueAccessToken(TestOffice::memberA, kBoundsAccount);
        // The owner's device must exist before the cases run, since the device case later checks
        // that it is still there.
        ASSERT_EQ(send({{"MessageName", "RegisterDevice"}, {"Name", "Owner PC"}}, owner, kBoundsOwnerDevice).status,
                  200);
        // What must survive every case: another channel's pages and another device's events.
        for (int i = 0; i < kKeptPages; ++i)
            ASSERT_EQ(page(QStringLiteral("kept-%1").arg(i), Json::array({TestOffice::userChannelA}), owner,
                           kBoundsOwnerDevice)
                          .status,
                      200);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        Json events = Json::array();
        // These times lie an hour back, older than anything the cases upload. A plain drop of the
        // oldest events in the account would therefore hit them first, which is what makes them a
        // good witness.
        for (int i = 0; i < kOwnerEvents; ++i)
            events.push_back(Json{
                {"id", "kept-" + std::to_string(i)}, {"t", now - 3600000 - i}, {"typed", false}, {"ack", nullptr}});
        ASSERT_EQ(upload(owner, "owner-hash", events).status, 200);
    }

    HttpResult send(const Json& own, const QString& token, const QString& device) {
        return sendCommand(kBoundsAccount, device, token, own);
    }
    HttpResult page(const QString& id, const Json& channels, const QString& token, const QString& device) {
        return send({{"MessageName", "BroadcastSignal"},
                     {"SignalId", toStd(id)},
                     {"Message", "Room 1"},
                     {"ChannelIds", channels}},
                    token, device);
    }
    // The device an event is counted under comes from deviceHash in the body, not from the token,
    // so one token can upload under many hashes.
    HttpResult upload(const QString& token, const char* hash, const Json& events) {
        return http->postJson(QStringLiteral("/v1/device/activity"), Json{{"deviceHash", hash}, {"events", events}},
                              token, kBoundsAccount);
    }
    // Looks the account up anew on each call and dereferences the result, so the office must have
    // been started.
    Account& account() { return *backend->state().account(kBoundsAccount); }
    int pagesOf(const char* channel) {
        const auto list = http->postJson(QStringLiteral("/query"),
                                         Json{{"MessageName", "QuerySignalList"},
                                              {"AccountId", toStd(kBoundsAccount)},
                                              {"ChannelId", channel},
                                              {"NumberOfLastSignals", 500}},
                                         owner);
        // A failed query gives -1, which no expected count equals, so it shows as a mismatch and
        // not as an empty list. The 500 asked for is far more than the pages seeded, so the list
        // is not cut short.
        return list.status == 200 ? static_cast<int>((*list.json())["items"].size()) : -1;
    }
    // Runs after every case, so the trace names the case that first caused a loss.
    void expectNothingStoredLost() {
        EXPECT_EQ(pagesOf(TestOffice::userChannelA), kKeptPages);
        EXPECT_EQ(account().activity.countOf(QStringLiteral("owner-hash")), kOwnerEvents);
        const ActivityEvent* kept = account().activity.find(QStringLiteral("kept-0"));
        ASSERT_TRUE(kept);
        // The store alone hands a repeated id to the device that sent it last. Finding owner-hash
        // still here shows that an upload from elsewhere did not take the event over.
        EXPECT_EQ(kept->device, u"owner-hash");
    }

    QString owner, ownerUnbound, member, memberUnbound;
};

// All cases share one office and run in the order listed, and some count on what earlier ones
// left: the page total includes the page of the first case, and the device case expects the member
// to have one device already. Moving, adding or removing a case can change the numbers expected
// further down.
TEST_F(BackendBoundsTest, HostileValuesAreBoundedAndNothingStoredIsLost) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    struct Case {
        const char* name;
        std::function<int()> act;  // the status of the hostile request
        int status;
        std::function<void()> check;  // what the bound kept
    };
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    // 1,000 characters here are 4,000 bytes of UTF-8 and 2,000 UTF-16 units. Accepting this name
    // and refusing one more character shows that the bound counts characters, not bytes or units.
    std::string names1000, names1001;
    for (int i = 0; i < 1000; ++i) names1000 += emoji;
    names1001 = names1000 + emoji;
    const Case cases[] = {
        {"a page naming its channel 501 times",
         [&] {
             // Repeats are folded, not refused: the page is accepted and lists the channel once.
             // This page stays in the account for the cases after it.
             Json channels = Json::array();
             for (int i = 0; i < 501; ++i) channels.push_back(TestOffice::masterA);
             return page(QStringLiteral("repeated"), channels, member, kBoundsMemberDevice).status;
         },
         200, [&] { EXPECT_EQ(account().signal(QStringLiteral("repeated"))->channels.size(), 1); }},
        {"a board id past the bound",
         [&] {
             // Refused outright, so the account still has just the one board it started with.
             return send({{"MessageName", "CreateLayout"}, {"LayoutId", longText(129)}, {"Name", "B"}}, owner,
                         kBoundsOwnerDevice)
                 .status;
         },
         413, [&] { EXPECT_EQ(account().layouts.size(), 1); }},
        {"a channel id past the bound",
         [&] {
             return send({{"MessageName", "CreateChannel"}, {"ChannelId", longText(129)}, {"ChannelName", "C"}}, owner,
                         kBoundsOwnerDevice)
                 .status;
         },
         413, [&] { EXPECT_EQ(account().channels.size(), 4); }},
        {"a channel's board id past the bound",
         [&] {
             // The channel's own id and name are short, so the board id's length is what gets the
             // request refused, and no half-made channel may remain.
             return send({{"MessageName", "CreateChannel"},
                          {"ChannelId", "c-new"},
                          {"ChannelName", "C"},
                          {"LayoutId", longText(129)}},
                         owner, kBoundsOwnerDevice)
                 .status;
         },
         413, [&] { EXPECT_EQ(account().channels.size(), 4); }},
        {"a channel name of 1,000 characters outside the basic plane",
         [&] {
             // The name is kept whole: size() counts UTF-16 units, so 1,000 characters give 2,000.
             return send({{"MessageName", "RenameChannel"},
                          {"ChannelId", TestOffice::masterA},
                          {"NewChannelName", names1000}},
                         owner, kBoundsOwnerDevice)
                 .status;
         },
         200, [&] { EXPECT_EQ(account().channel(QLatin1String(TestOffice::masterA))->name.size(), 2000); }},
        {"a channel name of 1,001 such characters",
         [&] {
             // Aims at another channel than the case before, one that still has its first name, so
             // an unchanged "Hygiene" proves that the refused rename wrote nothing.
             return send({{"MessageName", "RenameChannel"},
                          {"ChannelId", TestOffice::userChannelA},
                          {"NewChannelName", names1001}},
                         owner, kBoundsOwnerDevice)
                 .status;
         },
         413, [&] { EXPECT_EQ(account().channel(QLatin1String(TestOffice::userChannelA))->name, u"Hygiene"); }},
        {"a page's Created past the bound",
         [&] {
             Json c = command({{"MessageName", "BroadcastSignal"},
                               {"SignalId", "long-created"},
                               {"Message", "x"},
                               {"ChannelIds", Json::array({TestOffice::masterA})}},
                              kBoundsAccount, kBoundsMemberDevice);
             // Set after command() has built the envelope, because the page helper offers no way
             // to choose this field. That is also why the case posts to /command itself.
             c["Created"] = longText(65);
             return http->postJson(QStringLiteral("/command"), c, member).status;
         },
         413, [&] { EXPECT_FALSE(account().hasPage(QStringLiteral("long-created"))); }},
        {"a page's UserId past the bound",
         [&] {
             // The overlong user id goes in as the last argument of command(); the device id and
             // the page's own fields stay ordinary.
             return http
                 ->postJson(QStringLiteral("/command"),
                            command({{"MessageName", "BroadcastSignal"},
                                     {"SignalId", "long-user"},
                                     {"Message", "x"},
                                     {"ChannelIds", Json::array({TestOffice::masterA})}},
                                    kBoundsAccount, kBoundsMemberDevice, QString::fromStdString(longText(129))),
                            member)
                 .status;
         },
         413, [&] { EXPECT_FALSE(account().hasPage(QStringLiteral("long-user"))); }},
        {"a page's DeviceId past the bound",
         [&] {
             // Sent with the token that names no device, so the long id does not also clash with a
             // device bound to the token.
             return page(QStringLiteral("long-device"), Json::array({TestOffice::masterA}), memberUnbound,
                         QString::fromStdString(longText(129)))
                 .status;
         },
         413, [&] { EXPECT_FALSE(account().hasPage(QStringLiteral("long-device"))); }},
        {"a page id past the bound",
         [&] {
             // The total expected is 6: the five seeded pages and "repeated" from the first case.
             // The refused pages in between must have added none.
             return page(QString::fromStdString(longText(129)), Json::array({TestOffice::masterA}), member,
                         kBoundsMemberDevice)
                 .status;
         },
         413, [&] { EXPECT_EQ(account().pages.size(), kKeptPages + 1); }},
        {"a device log text of 1 MB",
         [&] {
             // A log text is cut, not refused: 1,048,576 characters are answered with 200 and
             // exactly maxLogChars of them are kept. SetUp leaves that limit alone, so the default
             // is the one to compare with.
             return send({{"MessageName", "LogMessage"}, {"Message", longText(1 << 20)}}, member, kBoundsMemberDevice)
                 .status;
         },
         200, [&] { EXPECT_EQ(account().device(kBoundsMemberDevice)->telemetry.size(), SetupLimits{}.maxLogChars); }},
        {"a device name past the bound",
         [&] {
             // Unlike the log text, an overlong name is refused and not shortened.
             return send({{"MessageName", "SetDevicePreferences"},
                          {"DeviceName", longText(201)},
                          {"MuteAllSoundsOnDevice", false},
                          {"UseDeviceLayout", false},
                          {"LayoutId", ""}},
                         member, kBoundsMemberDevice)
                 .status;
         },
         413, [&] { EXPECT_NE(account().device(kBoundsMemberDevice)->name.size(), 201); }},
        {"a selection naming one channel 600 times",
         [&] {
             Json channels = Json::array();
             // As with a page's channels, 600 repeats of one channel are accepted and kept as a
             // single selection.
             for (int i = 0; i < 600; ++i) channels.push_back(TestOffice::masterA);
             return send({{"MessageName", "SelectDeviceChannels"}, {"Channels", channels}}, member, kBoundsMemberDevice)
                 .status;
         },
         200, [&] { EXPECT_EQ(account().device(kBoundsMemberDevice)->selected.size(), 1); }},
        {"more devices than a login may add",
         [&] {
             // The member has one device (from the cases before); two more fit, the fourth does not.
             int last = 0;
             // A command from an unknown id is enough to add a device. Just the last status is
             // returned, that of made-up-3, which would be the fourth.
             for (const char* id : {"made-up-1", "made-up-2", "made-up-3"})
                 last =
                     send({{"MessageName", "LogMessage"}, {"Message", "x"}}, memberUnbound, QLatin1String(id)).status;
             return last;
         },
         413,
         [&] {
             // The bound turns the newcomer away and evicts nobody: the member keeps three
             // devices, and the owner's, under another login, is untouched.
             EXPECT_EQ(account().devicesOf(QLatin1String(TestOffice::memberA)), 3);
             EXPECT_TRUE(account().device(kBoundsOwnerDevice));
         }},
        {"acknowledgements from more devices than a page lists",
         [&] {
             int last = 0;
             // Acknowledging past the bound is no error for the sender: the fifth request is still
             // answered with 200, while the page's list stays at 3.
             for (int i = 0; i < 5; ++i)
                 last = send({{"MessageName", "AcknowledgeSignal"}, {"SignalId", "kept-0"}}, ownerUnbound,
                             QStringLiteral("ack-%1").arg(i))
                            .status;
             return last;
         },
         200, [&] { EXPECT_EQ(account().signal(QStringLiteral("kept-0"))->acks.size(), 3); }},
        {"another device re-uploading this device's event ids",
         [&] {
             // The ids are those of the owner's events, with a newer time and another typed value.
             // The upload as a whole is answered with 200, yet none of its events is counted under
             // member-hash.
             Json events = Json::array();
             for (int i = 0; i < kOwnerEvents; ++i)
                 events.push_back(
                     Json{{"id", "kept-" + std::to_string(i)}, {"t", now}, {"typed", true}, {"ack", nullptr}});
             return upload(member, "member-hash", events).status;
         },
         200, [&] { EXPECT_EQ(account().activity.countOf(QStringLiteral("member-hash")), 0); }},
        {"a computer of the same login flooding made-up hashes",
         [&] {
             // A token for another device of the owner's own login, so neither the login nor the
             // account tells the flood apart from the events to be kept.
             const QString other = backend->issueAccessToken(TestOffice::ownerA, kBoundsAccount, std::nullopt,
                                                             QStringLiteral("dev-flooder"));
             int last = 0;
             // 63 hashes with 20 events each make 1,260. Each hash stays far below the device
             // bound of 200, so only the account's 400 can stop them. With the owner's 50 still
             // present, at most 350 of the flood remain.
             for (int h = 0; h < 63; ++h) {
                 Json events = Json::array();
                 for (int i = 0; i < 20; ++i)
                     events.push_back(Json{{"id", "flood-" + std::to_string(h * 100 + i)},
                                           {"t", now - i},
                                           {"typed", false},
                                           {"ack", nullptr}});
                 // The pointer from c_str() belongs to a temporary string that lives until the end
                 // of this statement, which covers the whole call.
                 last = upload(other, ("hash-" + std::to_string(h)).c_str(), events).status;
             }
             return last;
         },
         200, [&] { EXPECT_EQ(account().activity.size(), 400); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expectations, not assertions, so one failing case still lets the rest run.
        EXPECT_EQ(c.act(), c.status);
        c.check();
        expectNothingStoredLost();
    }
}

TEST_F(BackendBoundsTest, RefreshTokensExpireAndEachLoginKeepsAFew) {
    // A full sign-in over HTTP that asks for a refresh token and returns it.
    const auto signIn = [this] {
        const Json login{{"email", TestOffice::memberA}, {"password", TestOffice::password}, {"refreshable", true}};
        return textOf(*http->postJson(QStringLiteral("/v1/login"), login).json(), "refreshToken");
    };
    const QString first = signIn();
    // Sign-ins naming no device are one computer's: it keeps its newest few.
    for (int i = 0; i < 2 * TokenService::maxRefreshPerDevice; ++i) signIn();
    EXPECT_EQ(backend->tokens().refreshCount(), TokenService::maxRefreshPerDevice);
    // After 2 * maxRefreshPerDevice further sign-ins the first token is the oldest, so it must be
    // among those dropped.
    EXPECT_FALSE(backend->tokens().isLiveRefresh(first));

    // Signed in before the clock is moved, and the newest of its device, so the count bound cannot
    // be what ends it.
    const QString latest = signIn();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Moves the service's clock to one second past the token's lifetime, so no waiting is needed.
    // The lambda holds its own copy of now, which makes the clock stand still.
    backend->tokens().setClock([now] { return now + TokenService::refreshTtlSeconds + 1; });
    EXPECT_EQ(http->postJson(QStringLiteral("/v1/token/refresh"), Json{{"refreshToken", toStd(latest)}}).status, 401);
}

}  // namespace
}  // namespace corvane::backend::testing
