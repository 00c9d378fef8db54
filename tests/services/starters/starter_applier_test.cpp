/*
 * Runs the starter applier against in-memory settings and checks exactly which saves it makes.
 * Each test shapes what the reads answer or which saves are refused, awaits applyStarterExtras,
 * and looks at the saved fields. A true result means some part failed; a list left alone because
 * the account has its own does not count as a failure.
 */
#include "services/starters/starter_applier.h"

#include "fake_settings.h"
#include "status_list_names.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>

using namespace corvane::models;
using corvane::services::applyStarterExtras;
using corvane::testing::FakeSettings;
using corvane::testing::listNames;
using namespace std::chrono_literals;

namespace {

// Holds more than is written in two places: six room states, of which five are saved, and four
// people states, of which three are saved. "Extra" and "Gone" are there to be cut off. The five
// patient states are all kept.
StarterSet starter() {
    StarterSetData d;
    d.columns = {QStringList{"Ann"}, QStringList{"Help"}, QStringList{"Lobby", "Room 1", "Room 2"}};
    d.roomStates = {"Free", "Busy", "Cleaning", "Queue", "Closed", "Extra"};
    d.quickReplies = {"On my way"};
    d.peopleStates = {"In", "Busy", "Out", "Gone"};
    d.patientStates = {{"arrived", "Here", std::nullopt},
                       {"seated", "Sitting", std::nullopt},
                       {"withStaff", "Seen", 900s},
                       {"leaving", "Leaving", std::nullopt},
                       {"paying", "Paying", std::nullopt}};
    d.patientListName = QStringLiteral("Guests");
    return StarterSet(d);
}

// A list without states is enough where only ids and names decide the outcome.
StatusList list(const QString& id, const QString& name) { return StatusList(id, name, {}); }

TEST(StarterApplierTest, WritesEveryPartKeepingConfiguredAlertsAndCountdowns) {
    FakeSettings settings;
    // The one stored button is matched by its id "waiting", not by position: it is at index 0 here
    // and at index 3 after the save.
    settings.config = RoomStateConfig(
        {RoomStateButton({.id = "waiting", .label = "Waiting", .tone = 3, .alerts = true, .countdown = 600s})},
        QStringLiteral("rs"), QStringLiteral("Rooms"));
    // The stored lists with ids "patients" and "people" are in the opposite order to the expected
    // result. They are replaced under their new names and come after the account's own list,
    // people first.
    settings.lists = QList<StatusList>{list("l1", "Doctors"), list("patients", "Old"), list("people", "Old people")};
    // An otherwise empty plan with colours 2 and 3, which must turn up in the saved plan although
    // its rooms are new.
    settings.plan = FloorPlan({}, false, {}, 2, 3);
    EXPECT_FALSE(corvane::testing::awaitTask(applyStarterExtras(settings.ops(), starter())));

    ASSERT_TRUE(settings.savedStates);
    ASSERT_EQ(settings.savedStates->size(), 5);
    const RoomStateButton& waiting = settings.savedStates->at(3);
    EXPECT_EQ(waiting.id(), QStringLiteral("waiting"));
    EXPECT_EQ(waiting.label(), QStringLiteral("Queue"));
    EXPECT_EQ(waiting.tone(), 3);
    EXPECT_TRUE(waiting.alerts());
    EXPECT_EQ(waiting.countdown(), 600s);
    // The first state has no stored button to take settings from, so it starts without alerts.
    EXPECT_FALSE(settings.savedStates->at(0).alerts());
    EXPECT_EQ(settings.savedChannel, QStringLiteral("rs"));
    EXPECT_EQ(settings.savedColumn, QStringLiteral("Rooms"));
    EXPECT_EQ(settings.savedReplies, QStringList{"On my way"});

    ASSERT_TRUE(settings.savedLists);
    EXPECT_EQ(listNames(*settings.savedLists), (QStringList{"l1:Doctors", "people:People", "patients:Guests"}));
    const auto& people = settings.savedLists->at(1).states();
    ASSERT_EQ(people.size(), 3);
    // The id is fixed as "away" even though the starter labels this state "Out"; labels are free
    // text, ids are not taken from them.
    EXPECT_EQ(people.at(2).id(), QStringLiteral("away"));
    const auto& patients = settings.savedLists->at(2).states();
    ASSERT_EQ(patients.size(), 5);
    EXPECT_EQ(patients.at(2).countdown(), 900s);
    // The fifth patient state has tone 0, not 4, so the tone is not simply the index in the list.
    EXPECT_EQ(patients.at(4).tone(), 0);

    ASSERT_TRUE(settings.savedPlan);
    EXPECT_EQ(settings.savedPlan->patientColor(), 2);
    EXPECT_EQ(settings.savedPlan->staffColor(), 3);
    EXPECT_TRUE(settings.savedPlan->byName(QStringLiteral("Room 2")));
}

TEST(StarterApplierTest, TheAccountsOwnListsDecideWhatIsWritten) {
    FakeSettings ownPeople;
    // Matches the starter's "People" despite the spaces and the lower case. One such list of the
    // account's own is enough to hold back the whole list save, patients included, while the other
    // parts are still written.
    ownPeople.lists = QList<StatusList>{list("l1", " people ")};
    EXPECT_FALSE(corvane::testing::awaitTask(applyStarterExtras(ownPeople.ops(), starter())));
    EXPECT_FALSE(ownPeople.savedLists);
    EXPECT_TRUE(ownPeople.savedStates && ownPeople.savedReplies && ownPeople.savedPlan);

    FakeSettings ownPatients;
    // "GUESTS" matches the starter's patient list name in another case, so no second one is added.
    // The stored list with the id "patients" is dropped, and only the people list is appended.
    ownPatients.lists = QList<StatusList>{list("l2", "GUESTS"), list("patients", "Patients")};
    EXPECT_FALSE(corvane::testing::awaitTask(applyStarterExtras(ownPatients.ops(), starter())));
    ASSERT_TRUE(ownPatients.savedLists);
    EXPECT_EQ(listNames(*ownPatients.savedLists), (QStringList{"l2:GUESTS", "people:People"}));
}

TEST(StarterApplierTest, AFailureInTheMiddleIsReportedAndTheRestStillSaved) {
    FakeSettings settings;
    // Refuses one save while every read works, so the true result can come only from the quick
    // replies.
    settings.refuseReplies = true;
    EXPECT_TRUE(corvane::testing::awaitTask(applyStarterExtras(settings.ops(), starter())));
    EXPECT_TRUE(settings.savedStates && settings.savedLists && settings.savedPlan);
    EXPECT_FALSE(settings.savedReplies);
}

TEST(StarterApplierTest, NothingIsRebuiltFromAReadThatFailed) {
    FakeSettings settings;
    // An empty optional is a failed read, unlike the empty defaults. Saving on top of it would
    // replace settings that were never seen, so these three parts must stay unsaved while the
    // replies go through.
    settings.config.reset();
    settings.lists.reset();
    settings.plan.reset();
    EXPECT_TRUE(corvane::testing::awaitTask(applyStarterExtras(settings.ops(), starter())));
    EXPECT_FALSE(settings.savedStates);
    EXPECT_FALSE(settings.savedLists);
    EXPECT_FALSE(settings.savedPlan);
    EXPECT_TRUE(settings.savedReplies);
}

}  // namespace
