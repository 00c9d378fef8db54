// The count of a user's actions: an action stays counted while a pass of it lives (a
// timer's callback holding one is waited for, or named, by a closing session, never lost
// unsaid), and the line of an action given up tells what the account holds of it and
// whether the account refused it or never answered.

#include "services/page/commands_in_flight.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>

namespace {

using corvane::services::ActionPass;
using corvane::services::CommandsInFlight;
using corvane::services::GivenUp;
using corvane::services::GiveUpReason;
using corvane::services::UserAction;
using corvane::testing::TestActions;

struct CountedActions : ::testing::Test {
    std::shared_ptr<CommandsInFlight> inFlight = TestActions::registry();
    QList<GivenUp> told;

    void SetUp() override {
        inFlight->onGivenUp([this](const GivenUp& g) { told << g; });
    }
};

TEST_F(CountedActions, APassKeptPastItsTicketKeepsTheActionCountedUntilItGoes) {
    UserAction action = inFlight->track(QStringLiteral("Floor plan change"));
    // What a timer's callback would hold: the write it makes later.
    std::optional<ActionPass> kept = action.pass();
    action.release();
    EXPECT_EQ(inFlight->names(), QStringList{QStringLiteral("Floor plan change")}) << "still on its way";
    // Its write is a part of the action, not an action of its own.
    UserAction post = inFlight->trackFor(*kept, QStringLiteral("ReplaceLayoutItemSets"));
    post.release();
    kept.reset();
    EXPECT_TRUE(inFlight->empty()) << "the last pass went: the action ended";
}

TEST_F(CountedActions, AClosingSessionNamesAnActionAPassStillHolds) {
    std::function<void()> later;
    {
        UserAction action = inFlight->track(QStringLiteral("Floor plan change"));
        later = [pass = action.pass()] { (void)pass.action(); };
        action.release();
    }
    const QList<GivenUp> named = inFlight->takeActions();
    ASSERT_EQ(named.size(), 1);
    EXPECT_EQ(named.first().action, QStringLiteral("Floor plan change"));
    EXPECT_EQ(named.first().reason, GiveUpReason::sessionClosed);
    later = {};
    EXPECT_TRUE(inFlight->empty());
    EXPECT_TRUE(told.isEmpty()) << "named once, by the closing session";
}

TEST_F(CountedActions, CopiesOfAPassAllHoldIt) {
    UserAction action = inFlight->track(QStringLiteral("Quick replies"));
    ActionPass first = action.pass();
    ActionPass second = first;
    ActionPass moved = std::move(first);
    action.release();
    { const ActionPass dropped = std::move(second); }
    EXPECT_FALSE(inFlight->empty());
    { const ActionPass last = std::move(moved); }
    EXPECT_TRUE(inFlight->empty());
}

// How an action's work failed, and what its writes told, against the line's reason and words.
struct FailureCase {
    const char* name;
    bool refused;
    bool unanswered;
    bool holdsAll;
    const char* part;
    GiveUpReason told;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ActionGivenUp : public CountedActions, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ActionGivenUp, SaysWhyAndWhatTheAccountHolds) {
    const FailureCase& c = GetParam();
    UserAction action = inFlight->track(QStringLiteral("Sound 3 for channel Lab"));
    const ActionPass pass = action.pass();
    if (c.holdsAll) pass.accountHoldsAll();
    if (*c.part) pass.accountHolds(QString::fromLatin1(c.part));
    {
        UserAction first = inFlight->trackFor(pass, QStringLiteral("SetChannelPreferences"));
        if (c.refused) first.requestRefused();
        first.release();
    }
    {
        UserAction second = inFlight->trackFor(pass, QStringLiteral("ReplaceLayoutItemSets"));
        if (c.unanswered) second.requestUnanswered();
        second.release();
    }
    action.giveUp(GiveUpReason::refused);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first().reason, c.told);
    EXPECT_EQ(told.first().action, QStringLiteral("Sound 3 for channel Lab"));
    EXPECT_EQ(told.first().whole, c.holdsAll);
    EXPECT_EQ(told.first().heldPart, QString::fromLatin1(c.part));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActionGivenUp,
    ::testing::Values(FailureCase{"Refused", true, false, false, "", GiveUpReason::refused},
                      FailureCase{"OnlyUnanswered", false, true, false, "", GiveUpReason::unanswered},
                      FailureCase{"RefusedAndUnanswered", true, true, false, "", GiveUpReason::refused},
                      // A read that failed tells nothing of the account: the work's own reason.
                      FailureCase{"NoRequestFailed", false, false, false, "", GiveUpReason::refused},
                      FailureCase{"PartHeld", false, true, false, "the channel's sound set", GiveUpReason::unanswered},
                      FailureCase{"AllHeld", false, true, true, "", GiveUpReason::unanswered}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
