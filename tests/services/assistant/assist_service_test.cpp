// The assistant client against the local backend: answers, the guard before
// sending, the service's own guard, and the fixed sentence of every failure.

#include "services/assistant/assist_service.h"

#include "backend/backend_test_support.h"
#include "services/activity/category_lines.h"
#include "services/activity/ready_task.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::backend::LocalBackend;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;
using corvane::models::Json;
using corvane::platform::NetTime;
using corvane::platform::NetTimeClient;
using corvane::services::AssistService;
using corvane::services::SessionLookup;
using corvane::services::SetupExample;
using corvane::services::StoredSession;
using corvane::testing::CategoryLines;

namespace {

const QString kUnavailable = "This helper is not available right now. The usual way still works.";
const QByteArray kPng("\x89PNG\r\n\x1a\nrest", 12);

class AssistServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = corvane::backend::testing::startBackend();
        backend->setRecordBodies(true);
        ASSERT_TRUE(backend);
        token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    }
    AssistService service(std::optional<QString> jwt) {
        SessionLookup session = [jwt] {
            return corvane::testing::ready(StoredSession{QString(TestOffice::accountA), jwt});
        };
        return AssistService(std::make_shared<NetTimeClient>(std::make_shared<NetTime>()), session, backend->baseUrl());
    }
    std::optional<QString> helpError(const QString& question, std::optional<QString> jwt) {
        auto s = service(jwt);
        return corvane::testing::awaitTask(s.help(question)).error;
    }

    std::unique_ptr<LocalBackend> backend;
    QString token;
};

TEST_F(AssistServiceTest, AnswersAQuestion) {
    auto s = service(token);
    const auto r = corvane::testing::awaitTask(s.help("  How do I add a channel?  "));
    ASSERT_TRUE(r.value);
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.value->answered);
    EXPECT_EQ(r.value->steps.size(), 3);
    EXPECT_EQ(r.value->tab, QStringLiteral("channels"));
    EXPECT_EQ(r.value->title, QStringLiteral("Channels"));
    const auto sent = backend->requestsTo("/v1/account/help");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].body, QByteArray(R"({"question":"How do I add a channel?"})"));
    EXPECT_EQ(sent[0].header("X-Corv-Account"), QByteArray(TestOffice::accountA));
}

TEST_F(AssistServiceTest, GuardRefusesOnTheDeviceWithoutARequest) {
    EXPECT_EQ(helpError("   ", token), QStringLiteral("Type a few words first."));
    EXPECT_EQ(helpError(QString(301, u'a'), token),
              QStringLiteral("That is a bit long. Keep it under 300 characters."));
    EXPECT_TRUE(helpError("Is Mr. Smith in room 2?", token)->startsWith("That looks like it could contain"));
    auto s = service(token);
    EXPECT_TRUE(corvane::testing::awaitTask(s.setupDraft("call 555-1234", std::nullopt, std::nullopt, {})).error);
    EXPECT_TRUE(backend->requests().isEmpty());
    // A description may be longer than a question.
    EXPECT_TRUE(corvane::testing::awaitTask(s.setupDraft(QString(301, u'a'), std::nullopt, std::nullopt, {})).value);
}

TEST_F(AssistServiceTest, FixedSentencePerFailure) {
    struct Case {
        const char* name;
        RouteRule rule;
        std::optional<QString> jwt;
        QString sentence;
    };
    const QString member = backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA);
    const QList<Case> cases = {
        {"no token", {}, std::nullopt, kUnavailable},
        {"429", RouteRule::forceStatus(429), token, "That is enough for today. Try again tomorrow."},
        {"403 from the role", {}, member, "Only owners and admins can use this."},
        {"500", RouteRule::forceStatus(500), token, kUnavailable},
        {"not an object", RouteRule::forceStatus(200, -1, "[1,2]"), token, kUnavailable},
        {"dropped connection", RouteRule::dropConnection(), token, kUnavailable},
        {"guard too long", RouteRule::forceStatus(200, -1, R"({"source":"guard","reason":"too_long","maxLength":200})"),
         token, "That is a bit long. Keep it under 200 characters."},
        {"guard without limit", RouteRule::forceStatus(200, -1, R"({"source":"guard","reason":"too_long"})"), token,
         "That is a bit long. Keep it under 0 characters."},
        {"no answer object", RouteRule::forceStatus(200, -1, R"({"answer":[]})"), token, kUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRouteRules();
        if (c.rule.status || c.rule.drop) backend->setRouteRule("/v1/account/help", c.rule);
        EXPECT_EQ(helpError("How do rooms work?", c.jwt), c.sentence);
    }
    CategoryLines lines("corvane.assist");
    backend->setRouteRule("/v1/account/help", RouteRule::dropConnection());
    helpError("How do rooms work?", token);
    EXPECT_EQ(lines.lines(), QStringList{"[Assist] /v1/account/help failed (SocketException)"});
}

TEST_F(AssistServiceTest, SetupDraft) {
    auto s = service(token);
    const SetupExample example{{"Doctor"}, {"Come"}, {"Front"}};
    const auto r = corvane::testing::awaitTask(
        s.setupDraft("A dental office with exam 1 and exam 2", example, QStringLiteral("dental"), {"dental", "spa"}));
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->kind, QStringLiteral("dental"));
    EXPECT_EQ(r.value->who, QStringList{"Doctor"});
    EXPECT_EQ(r.value->where, (QStringList{"Exam 1", "Exam 2"}));
    const auto body = Json::parse(backend->requestsTo("/v1/account/setup-draft")[0].body.toStdString());
    EXPECT_EQ(body.dump(),
              R"({"text":"A dental office with exam 1 and exam 2","kind":"dental","kinds":["dental","spa"],)"
              R"("example":{"who":["Doctor"],"what":["Come"],"where":["Front"]}})");

    backend->setRouteRule("/v1/account/setup-draft", RouteRule::forceStatus(200, 1, R"({"other":1})"));
    EXPECT_EQ(corvane::testing::awaitTask(s.setupDraft("a spa", std::nullopt, std::nullopt, {})).error,
              QStringLiteral("That did not come out as a setup. Try saying it another way."));
    const auto noKind = Json::parse(backend->requestsTo("/v1/account/setup-draft")[1].body.toStdString());
    EXPECT_TRUE(noKind["kind"].is_null());
    EXPECT_FALSE(noKind.contains("example"));
}

TEST_F(AssistServiceTest, FloorPlanDraft) {
    auto s = service(token);
    const auto r = corvane::testing::awaitTask(s.floorPlanDraft(kPng, {"Room 1", "Room 2"}));
    ASSERT_TRUE(r.value);
    ASSERT_EQ(r.value->rooms.size(), 3);
    EXPECT_TRUE(r.value->rooms[0].matched);
    EXPECT_TRUE(r.value->rooms[2].hall);
    EXPECT_FALSE(r.value->rooms[2].door);
    EXPECT_DOUBLE_EQ(r.value->aspect, 1.4);

    backend->setRouteRule("/v1/account/floor-plan-draft",
                          RouteRule::forceStatus(200, 1, R"({"rooms":[{"label":"x"},{"name":5},"Room"]})"));
    EXPECT_EQ(
        corvane::testing::awaitTask(s.floorPlanDraft(kPng, {})).error,
        QStringLiteral("No floor plan could be read from that picture. Try a straighter photo of a printed plan."));
    backend->setRouteRule("/v1/account/floor-plan-draft",
                          RouteRule::forceStatus(200, 1, R"({"rooms":[{"name":"A","w":2}],"aspect":2})"));
    const auto one = corvane::testing::awaitTask(s.floorPlanDraft(kPng, {}));
    ASSERT_TRUE(one.value);
    EXPECT_EQ(one.value->rooms[0].label, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(one.value->rooms[0].w, 2);
    EXPECT_DOUBLE_EQ(one.value->aspect, 2);
}

}  // namespace
