// The assistant client against the local backend: answers, the guard before
// sending, the service's own guard, and the fixed sentence of every failure.

#include "services/assistant/assist_service.h"

#include "backend/backend_test_support.h"
#include "services/activity/category_lines.h"
#include "services/activity/ready_task.h"
#include "support/await_task.h"
#include "support/owner_backend_test.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;
using corvane::models::Json;
using corvane::services::AssistService;
using corvane::services::SetupExample;
using corvane::testing::CategoryLines;

namespace {

const QString kUnavailable = "This helper is not available right now. The usual way still works.";
// The length is given explicitly: eight bytes of PNG signature and the four of "rest". It has the
// start of a picture and no image data.
const QByteArray kPng("\x89PNG\r\n\x1a\nrest", 12);

// Builds the client on the owner fixture's local backend, so requests can be inspected there and
// replies replaced per route.
class AssistServiceTest : public corvane::testing::OwnerBackendTest {
protected:
    // Passing nullopt gives a session without a token, which is how the signed-out case is made.
    AssistService service(std::optional<QString> jwt) {
        return AssistService(newClient(), sessionOf(jwt), backend->baseUrl());
    }
    // Waits for the answer before returning, so the local service outlives its task. No value
    // means that the question was answered.
    std::optional<QString> helpError(const QString& question, std::optional<QString> jwt) {
        auto s = service(jwt);
        return corvane::testing::awaitTask(s.help(question)).error;
    }
};

TEST_F(AssistServiceTest, AnswersAQuestion) {
    auto s = service(ownerToken);
    // The blanks around the question are there to be trimmed: the body compared below holds it
    // without them.
    const auto r = corvane::testing::awaitTask(s.help("  How do I add a channel?  "));
    ASSERT_TRUE(r.value);
    EXPECT_FALSE(r.error);
    EXPECT_TRUE(r.value->answered);
    EXPECT_EQ(r.value->steps.size(), 3);
    EXPECT_EQ(r.value->tab, QStringLiteral("channels"));
    EXPECT_EQ(r.value->title, QStringLiteral("Channels"));
    const auto sent = backend->requestsTo("/v1/account/help");
    ASSERT_EQ(sent.size(), 1);
    // Compared byte for byte, so an additional field in what leaves the device would fail here.
    EXPECT_EQ(sent[0].body, QByteArray(R"({"question":"How do I add a channel?"})"));
    EXPECT_EQ(sent[0].header("X-Corv-Account"), QByteArray(TestOffice::accountA));
}

TEST_F(AssistServiceTest, GuardRefusesOnTheDeviceWithoutARequest) {
    EXPECT_EQ(helpError("   ", ownerToken), QStringLiteral("Type a few words first."));
    EXPECT_EQ(helpError(QString(301, u'a'), ownerToken),
              QStringLiteral("That is a bit long. Keep it under 300 characters."));
    EXPECT_TRUE(helpError("Is Mr. Smith in room 2?", ownerToken)->startsWith("That looks like it could contain"));
    auto s = service(ownerToken);
    // The setup description passes through the same guard; here the phone number stops it.
    EXPECT_TRUE(corvane::testing::awaitTask(s.setupDraft("call 555-1234", std::nullopt, std::nullopt, {})).error);
    // Has to come before the last call, which does send: 301 characters are refused as a question
    // but accepted as a setup description.
    EXPECT_TRUE(backend->requests().isEmpty());
    // A description may be longer than a question.
    EXPECT_TRUE(corvane::testing::awaitTask(s.setupDraft(QString(301, u'a'), std::nullopt, std::nullopt, {})).value);
}

TEST_F(AssistServiceTest, FixedSentencePerFailure) {
    struct Case {
        const char* name;
        // A default rule means that nothing is forced and the backend answers by itself.
        RouteRule rule;
        std::optional<QString> jwt;
        QString sentence;
    };
    // A real token for a plain member of the same office, so the 403 comes from the backend's own
    // role check and not from a forced status.
    const QString member = backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA);
    // Most failures end in the one general sentence; the daily limit, the role and the guard have
    // their own. The service's guard refuses inside a 200 reply, so the status alone does not tell
    // success. Its maxLength replaces the local limit, giving "under 200 characters", and a
    // missing one is read as 0.
    const QList<Case> cases = {
        {"no token", {}, std::nullopt, kUnavailable},
        {"429", RouteRule::forceStatus(429), ownerToken, "That is enough for today. Try again tomorrow."},
        {"403 from the role", {}, member, "Only owners and admins can use this."},
        {"500", RouteRule::forceStatus(500), ownerToken, kUnavailable},
        {"not an object", RouteRule::forceStatus(200, -1, "[1,2]"), ownerToken, kUnavailable},
        {"dropped connection", RouteRule::dropConnection(), ownerToken, kUnavailable},
        {"guard too long", RouteRule::forceStatus(200, -1, R"({"source":"guard","reason":"too_long","maxLength":200})"),
         ownerToken, "That is a bit long. Keep it under 200 characters."},
        {"guard without limit", RouteRule::forceStatus(200, -1, R"({"source":"guard","reason":"too_long"})"),
         ownerToken, "That is a bit long. Keep it under 0 characters."},
        {"no answer object", RouteRule::forceStatus(200, -1, R"({"answer":[]})"), ownerToken, kUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the rule of the row before would still answer for a row that sets none.
        backend->clearRouteRules();
        if (c.rule.status || c.rule.drop) backend->setRouteRule("/v1/account/help", c.rule);
        EXPECT_EQ(helpError("How do rooms work?", c.jwt), c.sentence);
    }
    // Starts collecting after the table has run, so the failures above do not appear in the exact
    // one-line comparison.
    CategoryLines lines("corvane.assist");
    backend->setRouteRule("/v1/account/help", RouteRule::dropConnection());
    // The returned sentence is not looked at; this call is made for its log line, which names the
    // route and the kind of error but not the question.
    helpError("How do rooms work?", ownerToken);
    EXPECT_EQ(lines.lines(), QStringList{"[Assist] /v1/account/help failed (SocketException)"});
}

TEST_F(AssistServiceTest, SetupDraft) {
    auto s = service(ownerToken);
    // The three lists are who, what and where, in that order, as the request body below shows.
    const SetupExample example{{"Doctor"}, {"Come"}, {"Front"}};
    const auto r = corvane::testing::awaitTask(
        s.setupDraft("A dental office with exam 1 and exam 2", example, QStringLiteral("dental"), {"dental", "spa"}));
    ASSERT_TRUE(r.value);
    EXPECT_EQ(r.value->kind, QStringLiteral("dental"));
    EXPECT_EQ(r.value->who, QStringList{"Doctor"});
    // The rooms are found in the description itself and come back capitalised: "exam 1" turns into
    // "Exam 1".
    EXPECT_EQ(r.value->where, (QStringList{"Exam 1", "Exam 2"}));
    const auto body = Json::parse(backend->requestsTo("/v1/account/setup-draft")[0].body.toStdString());
    // Comparing the dumped text pins the order of the fields as well as their values.
    EXPECT_EQ(body.dump(),
              R"({"text":"A dental office with exam 1 and exam 2","kind":"dental","kinds":["dental","spa"],)"
              R"("example":{"who":["Doctor"],"what":["Come"],"where":["Front"]}})");

    // A well-formed object that holds no setup gets its own sentence, asking for other words,
    // instead of the general one about the helper being unavailable.
    backend->setRouteRule("/v1/account/setup-draft", RouteRule::forceStatus(200, 1, R"({"other":1})"));
    EXPECT_EQ(corvane::testing::awaitTask(s.setupDraft("a spa", std::nullopt, std::nullopt, {})).error,
              QStringLiteral("That did not come out as a setup. Try saying it another way."));
    const auto noKind = Json::parse(backend->requestsTo("/v1/account/setup-draft")[1].body.toStdString());
    // The two omitted arguments travel differently: a missing kind is sent as an explicit null, a
    // missing example leaves its key out.
    EXPECT_TRUE(noKind["kind"].is_null());
    EXPECT_FALSE(noKind.contains("example"));
}

TEST_F(AssistServiceTest, FloorPlanDraft) {
    auto s = service(ownerToken);
    // The names passed along are the rooms already known; the first room of the draft is marked as
    // matched against them.
    const auto r = corvane::testing::awaitTask(s.floorPlanDraft(kPng, {"Room 1", "Room 2"}));
    ASSERT_TRUE(r.value);
    ASSERT_EQ(r.value->rooms.size(), 3);
    EXPECT_TRUE(r.value->rooms[0].matched);
    // The third room is a hall, beyond the two names given, and it has no door.
    EXPECT_TRUE(r.value->rooms[2].hall);
    EXPECT_FALSE(r.value->rooms[2].door);
    EXPECT_DOUBLE_EQ(r.value->aspect, 1.4);

    // None of the three entries is usable: the first has no name, the second has a number for one,
    // the third is no object. With no room left the result is an error, not an empty plan.
    backend->setRouteRule("/v1/account/floor-plan-draft",
                          RouteRule::forceStatus(200, 1, R"({"rooms":[{"label":"x"},{"name":5},"Room"]})"));
    EXPECT_EQ(
        corvane::testing::awaitTask(s.floorPlanDraft(kPng, {})).error,
        QStringLiteral("No floor plan could be read from that picture. Try a straighter photo of a printed plan."));
    // A name and one measure are enough for a room; the fields left out do not cause a refusal.
    backend->setRouteRule("/v1/account/floor-plan-draft",
                          RouteRule::forceStatus(200, 1, R"({"rooms":[{"name":"A","w":2}],"aspect":2})"));
    const auto one = corvane::testing::awaitTask(s.floorPlanDraft(kPng, {}));
    ASSERT_TRUE(one.value);
    // The reply's "name" becomes the room's label.
    EXPECT_EQ(one.value->rooms[0].label, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(one.value->rooms[0].w, 2);
    EXPECT_DOUBLE_EQ(one.value->aspect, 2);
}

}  // namespace
