// A starter written through the page service into the local backend's
// account, and what stays when one of its reads fails on the way.

#include "models/floor/floor_auto_layout.h"
#include "services/page/page_fixture.h"
#include "services/page/page_ops.h"
#include "services/starters/starter_applier.h"
#include "status_list_names.h"
#include "support/await_task.h"
#include "support/test_pass.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace corvane::models;
using corvane::backend::RouteRule;
using corvane::services::applyStarterExtras;
using corvane::services::settingsOpsOf;
using corvane::testing::listNames;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;
using namespace std::chrono_literals;

namespace {

// The order of the room states matters: "Queue" is fourth, and the tests expect it to take over
// the stored "waiting" button at index 3. The second patient state carries a 900 second countdown
// so that a timer can be followed into the account.
StarterSet backendStarter() {
    StarterSetData d;
    d.columns = {QStringList{"Ann"}, QStringList{"Help"}, QStringList{"Lobby", "Room 1", "Room 2"}};
    d.roomStates = {"Free", "Busy", "Cleaning", "Queue", "Closed"};
    d.quickReplies = {"On my way"};
    d.peopleStates = {"In", "Busy", "Out"};
    d.patientStates = {{"arrived", "Here", std::nullopt}, {"withStaff", "Seen", 900s}};
    d.patientListName = QStringLiteral("Guests");
    return StarterSet(d);
}

// The account's settings as read back from the backend.
struct Settings {
    // A part whose read failed keeps its default value here; _read() has then already recorded a
    // test failure.
    RoomStateConfig config;
    QList<StatusList> lists;
    FloorPlan plan;
    QStringList replies;
};

// Seeds an account with one old value for each part a starter touches, so that a test can tell a
// replaced part from an untouched one. Tests run the applier against the service, take a snapshot
// with _read(), and compare each part with either its old or its starter form.
class StarterOnBackendTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Without this check
        // the seeding below would go on with a fixture that is half built.
        if (HasFatalFailure()) return;
        // The account as its users left it.
        ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveRoomStateList(
            corvane::testing::testPass(),
            {RoomStateButton({.id = "waiting", .label = "Waiting", .tone = 1, .alerts = true, .countdown = 600s})},
            QString::fromLatin1(TestOffice::userChannelA), QStringLiteral("Rooms"))));
        // This list has an id and name that match neither of the starter's lists, so it has to
        // survive at the front of the result.
        ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveStatusLists(
            corvane::testing::testPass(),
            {StatusList("l1", "Doctors", {RoomStateButton({.id = "in", .label = "In", .tone = 0})})})));
        // The room name marks the old plan, and the colours 2 and 3 are what a rebuilt plan must
        // carry over.
        ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveFloorPlan(
            corvane::testing::testPass(), autoFloorLayout({QStringLiteral("Old room")}, {}, 2, 3))));
        ASSERT_TRUE(corvane::testing::awaitTask(
            service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {QStringLiteral("Old reply")})));
    }

    Settings _read() {
        // Forced failures have to go before the account is read back. One still active could hit
        // these reads and be mistaken for a result of the applier.
        backend->clearRouteRules();
        const auto ops = settingsOpsOf(*service, corvane::testing::testPass());
        Settings s;
        const auto config = corvane::testing::awaitTask(ops.roomStateConfig());
        const auto lists = corvane::testing::awaitTask(ops.statusLists());
        const auto plan = corvane::testing::awaitTask(ops.floorPlan());
        // The ops used here offer a save for quick replies, and the replies themselves are read
        // straight from the service.
        const auto replies = corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns Settings. The checks below therefore guard each dereference.
        EXPECT_TRUE(config && lists && plan && replies);
        if (config) s.config = *config;
        if (lists) s.lists = *lists;
        if (plan) s.plan = *plan;
        if (replies) s.replies = replies->replies();
        return s;
    }

    // The parts of the account that the starter writes, each either as before or as the starter's.
    static void _expectStarterRoomStates(const Settings& s) {
        // Guards the at(3) below. It leaves only this helper, so the calling test carries on with
        // its other checks.
        ASSERT_EQ(s.config.buttons().size(), 5);
        // The stored button had label "Waiting" and tone 1. After the starter it has the label
        // "Queue" and tone 3, while its id, alerts and 600 second countdown come from the stored
        // button.
        const RoomStateButton& waiting = s.config.buttons().at(3);
        EXPECT_EQ(waiting.id(), QStringLiteral("waiting"));
        EXPECT_EQ(waiting.label(), QStringLiteral("Queue"));
        EXPECT_EQ(waiting.tone(), 3);
        EXPECT_TRUE(waiting.alerts());
        EXPECT_EQ(waiting.countdown(), 600s);
        // The channel and column title are saved in the same call as the buttons, so rewriting the
        // buttons must pass the stored values along.
        EXPECT_EQ(s.config.channel(), QString::fromLatin1(TestOffice::userChannelA));
        EXPECT_EQ(s.config.roomColumnTitle(), QStringLiteral("Rooms"));
    }
    // Checks the seeded state. One button instead of five shows that the room state list was not
    // rewritten.
    static void _expectOldRoomStates(const Settings& s) {
        ASSERT_EQ(s.config.buttons().size(), 1);
        EXPECT_EQ(s.config.buttons().at(0).label(), QStringLiteral("Waiting"));
        EXPECT_EQ(s.config.channel(), QString::fromLatin1(TestOffice::userChannelA));
        EXPECT_EQ(s.config.roomColumnTitle(), QStringLiteral("Rooms"));
    }
    // The account's own list stays first, followed by the people list and then the patient list;
    // the comparison covers that order as well as the names.
    static bool _hasStarterLists(const Settings& s) {
        return listNames(s.lists) == QStringList{"l1:Doctors", "people:People", "patients:Guests"};
    }
    // A starter plan has the new room, has lost the old one, and still uses the account's colours.
    // Checking both rooms tells a replacement from a merge.
    static bool _hasStarterPlan(const Settings& s) {
        return s.plan.byName(QStringLiteral("Room 2")) && !s.plan.byName(QStringLiteral("Old room")) &&
               s.plan.patientColor() == 2 && s.plan.staffColor() == 3;
    }
};

TEST_F(StarterOnBackendTest, EveryPartLandsInTheAccount) {
    // The applier's result is true when something failed, so false is the good outcome here.
    EXPECT_FALSE(corvane::testing::awaitTask(
        applyStarterExtras(settingsOpsOf(*service, corvane::testing::testPass()), backendStarter())));
    const Settings s = _read();
    _expectStarterRoomStates(s);
    EXPECT_TRUE(_hasStarterLists(s)) << listNames(s.lists).join(", ").toStdString();
    // Stops the test before at(2) if the lists are not as expected, since an index out of range
    // would end the whole run.
    ASSERT_EQ(s.lists.size(), 3);
    EXPECT_EQ(s.lists.at(2).states().at(1).countdown(), 900s);
    EXPECT_TRUE(_hasStarterPlan(s));
    EXPECT_EQ(s.replies, QStringList{"On my way"});
}

// Names the read that fails in a run; the other parts are expected to be written as usual.
enum class Failing { roomStates, statusLists, floorPlan };

// WithParamInterface adds the parameter to a fixture that already has its own base class, so the
// seeding and checks above are reused as they are.
class StarterReadFailureTest : public StarterOnBackendTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(StarterReadFailureTest, AReadThatFailsMidwayRebuildsNothingFromIt) {
    const Failing failing = GetParam();
    switch (failing) {
        case Failing::roomStates:
            // Set before the applier starts, so the layouts query can fail without waiting for a
            // write. The other two cases tie the failure to an earlier write instead.
            backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), RouteRule::forceStatus(500, 1));
            break;
        // The argument picks the write after which the query fails. Using the quick replies write
        // lets the configuration read succeed first, so this case reaches the lists.
        case Failing::statusLists: failQueryAfterWrite("quickreplies"); break;
        case Failing::floorPlan: failQueryAfterWrite("statuslist;"); break;
    }
    // The failure report; every other part is still written.
    EXPECT_TRUE(corvane::testing::awaitTask(
        applyStarterExtras(settingsOpsOf(*service, corvane::testing::testPass()), backendStarter())));
    const Settings s = _read();
    // In each run exactly one of the three parts must show its seeded form. The other two must
    // show the starter's, which proves that a failed read does not stop later steps.
    if (failing == Failing::roomStates)
        _expectOldRoomStates(s);
    else
        _expectStarterRoomStates(s);
    if (failing == Failing::statusLists)
        EXPECT_EQ(listNames(s.lists), QStringList{"l1:Doctors"});
    else
        EXPECT_TRUE(_hasStarterLists(s));
    // The old room still being there shows that no plan was built from a missing one, which would
    // have lost the account's colours.
    if (failing == Failing::floorPlan)
        EXPECT_TRUE(s.plan.byName(QStringLiteral("Old room")));
    else
        EXPECT_TRUE(_hasStarterPlan(s));
    // Checked in all three cases, because the replies replace the old ones without depending on
    // any of the failing reads.
    EXPECT_EQ(s.replies, QStringList{"On my way"});
}

// The configuration first; the lists after the quick replies landed; the plan after the lists landed.
INSTANTIATE_TEST_SUITE_P(EachRead, StarterReadFailureTest,
                         ::testing::Values(Failing::roomStates, Failing::statusLists, Failing::floorPlan),
                         [](const ::testing::TestParamInfo<Failing>& info) -> std::string {
                             // gtest puts these strings into the test names, so they must be
                             // unique and made of letters, digits and underscores.
                             switch (info.param) {
                                 case Failing::roomStates: return "roomStates";
                                 case Failing::statusLists: return "statusLists";
                                 case Failing::floorPlan: return "floorPlan";
                             }
                             // Reached only for a value outside the enumerators; it keeps the
                             // function from ending without a return.
                             return "unknown";
                         });

}  // namespace
