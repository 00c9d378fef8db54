// Every road that copies a room state with changes (the starter's and the demo's
// states, the Rooms tab's cleaned labels and its state dialog) keeps each field it
// does not name. A field added to the record gets a value in `everyFieldSet` and is
// then checked on every road here.

#include "models/layout/demo_seed.h"
#include "models/rooms/room_state.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/shell/label_dialog_rules.h"
#include "services/starters/demo_seeder.h"
#include "services/starters/starter_applier.h"
#include "support/room_state_samples.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane::testing {

namespace {

using models::RoomStateButton;
using models::RoomStateButtonData;
using namespace std::chrono_literals;

struct CopyRoad {
    const char* road;
    // The copy the road makes of the state.
    std::function<RoomStateButton(const RoomStateButton&)> copy;
    // What the road changes, named.
    std::function<void(RoomStateButtonData&)> changes;
};

}  // namespace

TEST(RoomStateCopiesTest, EachRoadKeepsWhatItDoesNotChange) {
    const QStringList labels{"A", "B", "C"};
    const CopyRoad roads[] = {
        {"the starter's states",
         [&](const RoomStateButton& b) { return services::starterRoomStates(labels, {b}).at(2); },
         [](RoomStateButtonData& d) {
             d.label = QStringLiteral("C");
             d.tone = 2;
         }},
        {"the demo's states",
         [&](const RoomStateButton& b) {
             models::DemoSeed seed = models::demoSeedFor(models::StarterKind::dentalOffice);
             seed.roomStates = labels;
             return services::demoRoomStates(seed, {b}).at(2);
         },
         [](RoomStateButtonData& d) {
             d.label = QStringLiteral("C");
             d.tone = 2;
             d.countdown.reset();
         }},
        {"the cleaned labels",
         [](const RoomStateButton& b) {
             const RoomStateButton padded = b.with([](RoomStateButtonData& d) { d.label = QStringLiteral("  Old "); });
             return screens::setup::cleanedStates({padded}).at(0);
         },
         [](RoomStateButtonData&) {}},
        {"the state dialog",
         [](const RoomStateButton& b) {
             screens::setup::LabelDialogResult result;
             result.label = QStringLiteral("New");
             result.tone = 1;
             result.alerts = false;
             result.countdown = 300s;
             return screens::setup::stateWithResult(b, result);
         },
         [](RoomStateButtonData& d) {
             d.label = QStringLiteral("New");
             d.tone = 1;
             d.alerts = false;
             d.countdown = 300s;
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        const RoomStateButton original = everyFieldSet();
        EXPECT_EQ(r.copy(original), original.with(r.changes));
    }
}

TEST(RoomStateCopiesTest, TwoStatesDifferingInAnyOneFieldAreNotEqual) {
    const std::function<void(RoomStateButtonData&)> changes[] = {
        [](RoomStateButtonData& d) { d.id = QStringLiteral("other"); },
        [](RoomStateButtonData& d) { d.label = QStringLiteral("Other"); },
        [](RoomStateButtonData& d) { d.tone = 0; },
        [](RoomStateButtonData& d) { d.alerts = false; },
        [](RoomStateButtonData& d) { d.countdown.reset(); },
    };
    const RoomStateButton original = everyFieldSet();
    for (const auto& change : changes) EXPECT_NE(original.with(change), original);
    // An equal copy on a payload of its own.
    EXPECT_EQ(original.with([](RoomStateButtonData&) {}), original);
}

}  // namespace corvane::testing
