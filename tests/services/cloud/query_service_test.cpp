/*
 * Runs QueryService against a LocalBackend loaded with the sample office, checking the exact
 * requests it sends and what it makes of good, odd and failed answers. QueryFixture builds both
 * anew for each test, and awaitTask brings a query to its result before the next assertion. Tests
 * either read the seeded data or replace the /query answer through answerQueriesWith. The
 * BackendRefusal given to the service carries over from one query to the next within a test, so
 * the order of the answers matters there.
 */
#include "services/cloud/query_service.h"

#include "backend/local_backend.h"
#include "platform/net_time_client.h"
#include "services/cloud/backend_refusal.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::backend::LocalBackend;
using corvane::backend::RouteRule;
using corvane::models::Json;
using corvane::services::BackendRefusal;
using corvane::services::QueryService;

namespace {

// The read tests expect channels and layouts for this account, so it has to be one the sample
// office seed fills.
const QString kQueryAccount = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");
const QString kOwner = QStringLiteral("owner@sample-office.test");

// Members are destroyed in reverse order: the service goes before the refusal flag it holds by
// plain pointer, and before the backend it talks to. Keep queries declared after them.
struct QueryFixture : ::testing::Test {
    LocalBackend backend;
    std::shared_ptr<corvane::platform::NetTimeClient> client;
    BackendRefusal refusal;
    std::unique_ptr<QueryService> queries;
    QString token;

    void SetUp() override {
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so no test gets to use
        // queries while it is still null.
        ASSERT_TRUE(
            backend.loadSeedFile(QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json"), &error))
            << error.toStdString();
        ASSERT_TRUE(backend.start(&error)) << error.toStdString();
        // lastBody compares raw request bodies, so recording is switched on before the first query
        // goes out.
        backend.setRecordBodies(true);
        client = std::make_shared<corvane::platform::NetTimeClient>(std::make_shared<corvane::platform::NetTime>());
        queries = std::make_unique<QueryService>(QUrl(backend.baseUrl()), client, &refusal);
        token = backend.issueAccessToken(kOwner, kQueryAccount);
    }

    // The last query's body as the backend received it, raw.
    std::string lastBody() const {
        // last() must not be called on an empty list. With no request recorded the result is an
        // empty string, and the comparison fails with a readable message.
        const auto sent = backend.requestsTo(QStringLiteral("/query"));
        return sent.isEmpty() ? std::string() : sent.last().body.toStdString();
    }
    // The queries share the /query route and differ only in MessageName, so one rule answers
    // whichever query comes next, and goes on answering until another rule replaces it.
    void answerQueriesWith(int status, const QByteArray& body) {
        backend.setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(status, -1, body));
    }
};

}  // namespace

// Bodies are compared as text, so key order and spacing count as much as the values: QueryDevice
// puts DeviceId before AccountId, QuerySignalList puts AccountId first. Each check follows its
// query directly because lastBody sees only the newest request.
TEST_F(QueryFixture, SendsEachQueryWithItsKeysInOrderAndTheBearerToken) {
    corvane::testing::awaitTask(queries->channelItems(kQueryAccount, token));
    EXPECT_EQ(lastBody(), R"({"MessageName":"QueryChannelList","AccountId":")" + kQueryAccount.toStdString() + R"("})");
    const auto sent = backend.requestsTo(QStringLiteral("/query")).last();
    // value_or turns a missing header into an empty string, so it fails as a plain mismatch.
    EXPECT_EQ(sent.header("Authorization").value_or(""), "Bearer " + token.toUtf8());
    EXPECT_EQ(sent.header("Content-Type").value_or(""), "application/json");
    EXPECT_EQ(sent.header("Accept").value_or(""), "application/json");

    // The 20 goes out as an unquoted number, and SinceCurrentTimeInSeconds is sent as 0 although
    // the caller passes nothing for it.
    corvane::testing::awaitTask(queries->querySignalList(kQueryAccount, "ch", 20, token, "corvane"));
    EXPECT_EQ(lastBody(),
              R"({"MessageName":"QuerySignalList","AccountId":")" + kQueryAccount.toStdString() +
                  R"(","TenantId":"corvane","ChannelId":"ch","NumberOfLastSignals":20,"SinceCurrentTimeInSeconds":0})");

    corvane::testing::awaitTask(queries->device(kQueryAccount, "dev", token, "corvane"));
    EXPECT_EQ(lastBody(), R"({"MessageName":"QueryDevice","DeviceId":"dev","AccountId":")" +
                              kQueryAccount.toStdString() + R"(","TenantId":"corvane"})");

    corvane::testing::awaitTask(queries->deviceName(kQueryAccount, "dev", token, "corvane"));
    EXPECT_EQ(lastBody(), R"({"MessageName":"QueryDeviceName","DeviceId":"dev","AccountId":")" +
                              kQueryAccount.toStdString() + R"(","TenantId":"corvane"})");

    // A single layout is asked for by its id alone: no account goes into the body.
    corvane::testing::awaitTask(queries->queryLayout(token, "L1"));
    EXPECT_EQ(lastBody(), R"({"MessageName":"QueryLayout","AggregateId":"L1"})");

    corvane::testing::awaitTask(queries->queryLayouts(kQueryAccount, token));
    EXPECT_EQ(lastBody(), R"({"MessageName":"QueryLayouts","AccountId":")" + kQueryAccount.toStdString() + R"("})");
}

TEST_F(QueryFixture, ReadsTheSampleOfficeFromTheBackend) {
    const auto channels = corvane::testing::awaitTask(queries->channelItems(kQueryAccount, token));
    ASSERT_FALSE(channels.isEmpty());
    EXPECT_EQ(channels.first().name(), QStringLiteral("Everyone"));
    const auto layouts = corvane::testing::awaitTask(queries->queryLayouts(kQueryAccount, token));
    ASSERT_FALSE(layouts.isEmpty());
    // The id comes from the list just read, which shows that ids from queryLayouts work for
    // queryLayout.
    const auto one = corvane::testing::awaitTask(queries->queryLayout(token, layouts.first().layoutId()));
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->layoutId(), layouts.first().layoutId());
}

// The same answer is read once as channels and once as layouts, so a row shows which entries count
// for which. Items must be an array inside an object: an object in its place, no Items at all, or
// a bare array at the top give empty lists.
TEST_F(QueryFixture, ReadsAnswersLeniently) {
    struct Case {
        const char* answer;
        int channels;
        int layouts;
    };
    for (const Case& c : {
             // Key case is ignored, so a and c are the two channels. Id alone can name a layout
             // but not a channel, so b is the one layout, and the bare 7 is skipped. In the last
             // row x and z are layouts and only y is a channel.
             Case{R"({"items":[{"ChannelId":"a"},{"Id":"b"},{"channelid":"c"},7]})", 2, 1},
             Case{R"({"Items":{"ChannelId":"a"}})", 0, 0},
             Case{R"({})", 0, 0},
             Case{R"([{"ChannelId":"a"}])", 0, 0},
             Case{R"({"Items":[{"LayoutId":"x","ChannelId":"y"},{"Id":"z"},{"Name":"none"}]})", 1, 2},
         }) {
        SCOPED_TRACE(c.answer);
        answerQueriesWith(200, c.answer);
        EXPECT_EQ(corvane::testing::awaitTask(queries->channelItems(kQueryAccount, token)).size(), c.channels);
        EXPECT_EQ(corvane::testing::awaitTask(queries->queryLayouts(kQueryAccount, token)).size(), c.layouts);
    }
}

TEST_F(QueryFixture, DeviceNeedsARowAndRealBooleans) {
    answerQueriesWith(200, R"({"deviceid":"d","LayoutId":"L","MuteAllSounds":"true","UseDeviceLayout":true})");
    const auto prefs = corvane::testing::awaitTask(queries->device(kQueryAccount, "d", token, "corvane"));
    ASSERT_TRUE(prefs.has_value());
    // The text "true" is no boolean, so the mute setting reads as false, while the real true of
    // UseDeviceLayout comes through.
    EXPECT_EQ(*prefs, (corvane::services::DevicePreferences{"L", false, true}));

    // Without a device id the answer is no device row, and the result is empty rather than
    // preferences filled with defaults.
    answerQueriesWith(200, R"({"LayoutId":"L"})");
    EXPECT_FALSE(corvane::testing::awaitTask(queries->device(kQueryAccount, "d", token, "corvane")).has_value());

    answerQueriesWith(200, R"({"name":"Front desk"})");
    EXPECT_EQ(corvane::testing::awaitTask(queries->deviceName(kQueryAccount, "d", token, "corvane")),
              QStringLiteral("Front desk"));
    // The name is read from an object only. QString() equals any empty string, so this does not
    // tell null from empty.
    answerQueriesWith(200, R"(["Front desk"])");
    EXPECT_EQ(corvane::testing::awaitTask(queries->deviceName(kQueryAccount, "d", token, "corvane")), QString());
}

// The steps build on each other: the 403 raises the flag, the 500 must find it still raised, and
// only then can the 200 be seen to clear it.
TEST_F(QueryFixture, FailuresGiveEmptyResultsAndStatusesDriveTheRefusalFlag) {
    answerQueriesWith(403, {});
    EXPECT_TRUE(corvane::testing::awaitTask(queries->channelItems(kQueryAccount, token)).isEmpty());
    EXPECT_TRUE(refusal.backendRefusesThisLogin());

    answerQueriesWith(500, {});
    EXPECT_FALSE(corvane::testing::awaitTask(queries->queryLayout(token, "x")).has_value());
    EXPECT_TRUE(refusal.backendRefusesThisLogin()) << "other statuses leave the flag";

    answerQueriesWith(200, "not json");
    EXPECT_TRUE(
        corvane::testing::awaitTask(queries->querySignalList(kQueryAccount, "c", 20, token, "corvane")).isEmpty());
    EXPECT_FALSE(refusal.backendRefusesThisLogin()) << "a 200 clears it, even with a broken body";

    // A dropped connection brings no status at all, and the query still ends in an empty name.
    backend.setRouteRule(QStringLiteral("/query"), RouteRule::dropConnection());
    EXPECT_EQ(corvane::testing::awaitTask(queries->deviceName(kQueryAccount, "d", token, "corvane")), QString());
}

// queryLayoutChecked separates what queryLayout folds into one empty result. With reached true and
// no layout, the backend has said the layout is missing; with reached false, nothing is known
// about it.
TEST_F(QueryFixture, ALayoutReadTellsAMissingLayoutFromAFailedRead) {
    // value() falls back to a blank layout when the list is empty, so the assertion on the id
    // stops the test instead of an out-of-range read.
    const QString layoutId = corvane::testing::awaitTask(queries->queryLayouts(kQueryAccount, token))
                                 .value(0, corvane::models::Layout())
                                 .layoutId();
    ASSERT_FALSE(layoutId.isEmpty());
    const auto read = corvane::testing::awaitTask(queries->queryLayoutChecked(token, layoutId));
    ASSERT_TRUE(read.reached && read.layout);
    EXPECT_EQ(read.layout->layoutId(), layoutId);
    EXPECT_EQ(corvane::testing::awaitTask(queries->queryLayout(token, layoutId))->layoutId(), layoutId);

    struct Case {
        int status;
        QByteArray body;
        bool reached;
    };
    // A 200 counts as reached only if it holds a layout: [] and {} are valid JSON, yet they are
    // failed reads, not missing layouts.
    const Case cases[] = {
        {404, {}, true},           // the backend holds no such layout
        {500, {}, false},          // it could not say
        {403, {}, false},          // nor may this login ask
        {200, "not json", false},  // an answer that is no layout
        {200, "[]", false},       {200, "{}", false},
    };
    for (const Case& c : cases) {
        answerQueriesWith(c.status, c.body);
        const auto answer = corvane::testing::awaitTask(queries->queryLayoutChecked(token, layoutId));
        EXPECT_EQ(answer.reached, c.reached) << c.status << " " << c.body.toStdString();
        EXPECT_FALSE(answer.layout.has_value()) << c.status;
        // queryLayout is empty for the 404 as for the failures, so only reached tells them apart.
        EXPECT_FALSE(corvane::testing::awaitTask(queries->queryLayout(token, layoutId)).has_value()) << c.status;
    }
    backend.setRouteRule(QStringLiteral("/query"), RouteRule::dropConnection());
    EXPECT_FALSE(corvane::testing::awaitTask(queries->queryLayoutChecked(token, layoutId)).reached);
}
