// Reply intents: the acceptance rule, each failure, and the read pass.

#include "services/assistant/reply_intent_service.h"
#include "services/assistant/reply_read_pass.h"

#include "backend/backend_test_support.h"
#include "models/signals/reply_intents.h"
#include "services/activity/category_lines.h"
#include "services/activity/ready_task.h"
#include "support/await_task.h"
#include "support/owner_backend_test.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;
using corvane::models::Json;
using corvane::models::QuickReplySet;
using corvane::services::ReplyIntentKind;
using corvane::services::ReplyIntentService;
using corvane::services::ReplyReading;
using corvane::services::ReplyReadPass;
using corvane::testing::CategoryLines;

namespace {

// No meaning, yet counted as read. The tests below expect it when the service answers without
// enough certainty, when the backend refuses with 403, and for a label that is never sent.
const ReplyReading kNoMeaningRead{std::nullopt, true};

// A finished task with the set; lambdas stay plain functions (coroutine lambdas that
// capture are unsafe on this compiler once the caller has been suspended).
QCoro::Task<std::optional<QuickReplySet>> readySet(std::optional<QuickReplySet> set) { co_return set; }
// The argument is taken by value, so it lives in the coroutine's own frame and does not depend on
// the caller's variable.
QCoro::Task<bool> readyBool(bool value) { co_return value; }
// Differs from kNoMeaningRead only in its second member: false says the reply still has to be
// asked about. It is expected for a missing token, a 500, a 200 whose body is not JSON, and a
// dropped connection.
const ReplyReading kAskAgain{std::nullopt, false};

// Calls readingOf directly on parsed JSON, without a backend, so the acceptance rule is checked
// apart from any transport failure. Whatever the answer, the second member is true here: an answer
// that parsed counts as read even if it carries no meaning.
TEST(ReplyIntentRuleTest, OnlyAConfidentAnswerCarriesAMeaning) {
    struct Case {
        const char* answer;
        ReplyIntentKind kind;
        ReplyReading expected;
    };
    // The first two rows are accepted, and each later "going" row breaks one condition: low
    // confidence, another source, the string "true" in place of a boolean, no "going" at all. A
    // pickup answer must also repeat its kind; with "going" there, or no kind, the same confident
    // answer gives no meaning.
    const Case cases[] = {
        {R"({"going":true,"source":"claude","confidence":"high"})", ReplyIntentKind::going, {true, true}},
        {R"({"going":false,"source":"claude","confidence":"high"})", ReplyIntentKind::going, {false, true}},
        {R"({"going":true,"source":"claude","confidence":"low"})", ReplyIntentKind::going, kNoMeaningRead},
        {R"({"going":true,"source":"rules","confidence":"high"})", ReplyIntentKind::going, kNoMeaningRead},
        {R"({"going":"true","source":"claude","confidence":"high"})", ReplyIntentKind::going, kNoMeaningRead},
        {R"({"source":"claude","confidence":"high"})", ReplyIntentKind::going, kNoMeaningRead},
        {R"({"going":true,"kind":"pickup","source":"claude","confidence":"high"})",
         ReplyIntentKind::pickup,
         {true, true}},
        {R"({"going":true,"kind":"going","source":"claude","confidence":"high"})", ReplyIntentKind::pickup,
         kNoMeaningRead},
        {R"({"going":true,"source":"claude","confidence":"high"})", ReplyIntentKind::pickup, kNoMeaningRead},
    };
    for (const Case& c : cases) {
        // Adds the JSON to a failure's output, since the rows share one expectation and would
        // otherwise look alike.
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(ReplyIntentService::readingOf(Json::parse(c.answer), c.kind), c.expected);
    }
}

class ReplyIntentTest : public corvane::testing::OwnerBackendTest {
protected:
    std::unique_ptr<ReplyIntentService> service(std::optional<QString> jwt) {
        return std::make_unique<ReplyIntentService>(newClient(), sessionOf(jwt), backend->baseUrl());
    }
    // The service stays in a local until awaitTask returns, because the read is a member coroutine
    // and needs its object alive until it ends.
    ReplyReading read(const QString& label, std::optional<QString> jwt, ReplyIntentKind kind = ReplyIntentKind::going) {
        auto s = service(jwt);
        return corvane::testing::awaitTask(s->read(label, kind));
    }
};

TEST_F(ReplyIntentTest, ReadsAgainstTheBackend) {
    // The spaces around the label are there on purpose: the first request body checked below holds
    // "Heading over" without them.
    EXPECT_EQ(read(" Heading over ", ownerToken), (ReplyReading{true, true}));
    EXPECT_EQ(read("Busy with a client", ownerToken), (ReplyReading{false, true}));
    EXPECT_EQ(read("Hmm", ownerToken), kNoMeaningRead);
    EXPECT_EQ(read("Collect the tray", ownerToken, ReplyIntentKind::pickup), (ReplyReading{true, true}));
    const auto sent = backend->requestsTo("/v1/account/reply-intent");
    // Stops the test on a wrong count, because the lines below index up to sent[3].
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent[0].body, QByteArray(R"({"label":"Heading over"})"));
    // Bodies are compared byte for byte, so key order and spacing count. The kind is sent for
    // pickup only; a "going" question has the label alone, as sent[0] shows.
    EXPECT_EQ(sent[3].body, QByteArray(R"({"label":"Collect the tray","kind":"pickup"})"));
}

TEST_F(ReplyIntentTest, FailuresAndTheirLines) {
    // Must exist before the first read, so that the lines of all the reads below are collected.
    CategoryLines lines("corvane.assist");
    // A valid token, but of a member and not the owner, which is what brings the 403 below.
    const QString member = backend->issueAccessToken(TestOffice::memberA, TestOffice::accountA);
    EXPECT_EQ(read("Mr Smith", ownerToken), kNoMeaningRead);  // never sent, counts as read
    EXPECT_EQ(read("Coming", std::nullopt), kAskAgain);
    EXPECT_EQ(read("Coming", member), kNoMeaningRead);  // 403: counts as read
    backend->setRouteRule("/v1/account/reply-intent", RouteRule::forceStatus(500, 1));
    EXPECT_EQ(read("Coming", ownerToken), kAskAgain);
    backend->setRouteRule("/v1/account/reply-intent", RouteRule::forceStatus(200, 1, "not json"));
    EXPECT_EQ(read("Coming", ownerToken), kAskAgain);
    backend->setRouteRule("/v1/account/reply-intent", RouteRule::dropConnection());
    EXPECT_EQ(read("Coming", ownerToken), kAskAgain);
    // Six reads leave four lines, in order: the read without a token and the 200 with an
    // unreadable body log nothing under this category.
    EXPECT_EQ(lines.lines(), (QStringList{"[ReplyIntent] not sent (name)", "[ReplyIntent] HTTP 403",
                                          "[ReplyIntent] HTTP 500", "[ReplyIntent] failed (SocketException)"}));
}

TEST_F(ReplyIntentTest, ReadPassReadsEightPerStartAndStoresWhatDiffers) {
    // Ten custom replies and the built-in ones.
    QStringList replies = ReplyReadPass::defaults();
    const QStringList custom = {"Heading over", "Busy with a client", "Hmm",  "Sure",    "On it", "Later",
                                "Ok",           "Coming now",         "Wait", "En route"};
    replies += custom;
    // Plays the saved set. Both access functions refer to it, so each run starts from what the run
    // before it stored.
    QuickReplySet stored(replies);
    int saves = 0;
    bool saveWorks = true;
    ReplyReadPass::Access access;
    access.load = [&] { return readySet(stored); };
    // Applies the pass's change to the set as it is now. An empty result means there is nothing to
    // write, so it is not counted as a save.
    access.change = [&](const ReplyReadPass::Change& change) {
        const std::optional<QuickReplySet> next = change(stored);
        if (next) ++saves;
        if (next && saveWorks) stored = *next;
        return readyBool(saveWorks);
    };
    int made = 0;
    // The pass gets a factory and not a finished service; counting the calls shows later that an
    // idle run makes none.
    ReplyReadPass pass(access, [&] {
        ++made;
        return service(ownerToken);
    });
    // The built-in replies are left out, and the custom ones keep their order.
    EXPECT_EQ(ReplyReadPass::candidates(stored), custom);

    CategoryLines lines("corvane.assist");
    // False because work remains: ten candidates, eight read, two left for the next run.
    EXPECT_FALSE(corvane::testing::awaitTask(pass.run()));
    EXPECT_EQ(lines.lines().last(), "[ReplyReadPass] read 8 of 10; more next start");
    EXPECT_EQ(backend->requestsTo("/v1/account/reply-intent").size(), 8);
    // "Busy with a client": the service and the word list agree (not going): only read.
    // "Heading over": the service says going; the word list may not; either way it is settled.
    EXPECT_EQ(ReplyReadPass::candidates(stored), (QStringList{"Wait", "En route"}));
    // The first eight, "Heading over" to "Coming now", are the ones this run asked about. Each
    // must be marked as read or have an override.
    for (const QString& label : custom.mid(0, 8)) {
        const bool settled = stored.read().contains(label) || stored.goingOverrides().contains(label);
        EXPECT_TRUE(settled) << label.toStdString();
        if (stored.goingOverrides().contains(label)) {
            // An override is kept only where the service disagrees with the word list; one that
            // agreed would say nothing new.
            EXPECT_NE(stored.goingOverrides()[label], corvane::models::inferReplyMeansGoing(label));
        }
    }

    // Picks up the two left over and returns true, as no candidate remains.
    EXPECT_TRUE(corvane::testing::awaitTask(pass.run()));
    EXPECT_EQ(lines.lines().last(), "[ReplyReadPass] read 2 of 2; done");
    EXPECT_TRUE(ReplyReadPass::candidates(stored).isEmpty());

    // Nothing to read: no service made, no request.
    const int before = made;
    EXPECT_TRUE(corvane::testing::awaitTask(pass.run()));
    EXPECT_EQ(lines.lines().last(), "[ReplyReadPass] read 0 of 0; done");
    EXPECT_EQ(made, before);
    // One save for each run that read something; the third run adds none.
    EXPECT_EQ(saves, 2);
}

TEST_F(ReplyIntentTest, ReadPassKeepsWhatChangedMeanwhileAndReportsFailedSaves) {
    QuickReplySet stored(QStringList{"Heading over", "Gone soon"});
    QList<QuickReplySet> saved;
    ReplyReadPass::Access access;
    access.load = [&] { return readySet(stored); };
    // Swaps the set after the pass has loaded and asked, but before its change is applied, so the
    // change meets a set with one reply fewer.
    access.change = [&](const ReplyReadPass::Change& change) {
        // The read as the write starts sees another computer's change: one reply deleted.
        stored = QuickReplySet(QStringList{"Gone soon"});
        if (const std::optional<QuickReplySet> next = change(stored)) saved << *next;
        return readyBool(false);
    };
    ReplyReadPass pass(access, [&] { return service(ownerToken); });
    EXPECT_FALSE(corvane::testing::awaitTask(pass.run()));  // the save failed
    ASSERT_EQ(saved.size(), 1);
    // The change is built on the fresh set, not on the loaded one: the deleted "Heading over" does
    // not return, nor does a mark for it, while the result for "Gone soon" is kept.
    EXPECT_EQ(saved[0].replies(), QStringList{"Gone soon"});
    EXPECT_FALSE(saved[0].read().contains("Heading over"));
    EXPECT_FALSE(saved[0].goingOverrides().contains("Heading over"));
    EXPECT_TRUE(saved[0].read().contains("Gone soon") || saved[0].goingOverrides().contains("Gone soon"));
}

// A read the backend does not answer as the write starts saves nothing: what the
// pass would write back could undo reply edits made on another computer meanwhile.
TEST_F(ReplyIntentTest, ReadPassSavesNothingWhenTheFreshReadFails) {
    const QuickReplySet stored(QStringList{"Heading over"});
    int loads = 0;
    int changes = 0;
    ReplyReadPass::Access access;
    // Only the load that raises the counter to 1 gets the set; any other finds nothing.
    access.load = [&] { return readySet(++loads == 1 ? std::optional<QuickReplySet>(stored) : std::nullopt); };
    access.change = [&](const ReplyReadPass::Change&) {
        // The read the write starts with is not answered: the change is never applied.
        ++changes;
        return readyBool(false);
    };
    ReplyReadPass pass(access, [&] { return service(ownerToken); });
    EXPECT_FALSE(corvane::testing::awaitTask(pass.run()));
    // The pass itself loads once. The fresh read belongs to the change function, which here never
    // calls what it is given.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(changes, 1);
    // Nor does a pass whose first read fails ask the service anything.
    loads = 1;
    // With the counter back at 1, the next load raises it to 2 and comes back empty. The request
    // count is taken first, so that an unchanged count proves nothing was asked.
    const auto asked = backend->requestsTo("/v1/account/reply-intent").size();
    EXPECT_FALSE(corvane::testing::awaitTask(pass.run()));
    EXPECT_EQ(backend->requestsTo("/v1/account/reply-intent").size(), asked);
    EXPECT_EQ(changes, 1) << "nothing to write";
}

}  // namespace
