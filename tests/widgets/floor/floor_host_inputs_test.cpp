// The part of the floor views' inputs both hosts give alike: each people change
// reaches the host's people service as itself, about its person, and the host
// reports it; what the host does after a move comes after the change
// and only while the host lives; the gates set or leave each callback; and once the
// host's life ended, every callback does nothing and answers the empty value.

#include "widgets/floor/floor_host_inputs.h"

#include "platform/life_token.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/people/floor_people.h"
#include "services/stores/presence_store.h"
#include "support/await_task.h"
#include "widgets/floor/floor_host_guard.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using corvane::models::FloorPlan;
using corvane::models::Presence;
using corvane::models::PresenceKind;
using corvane::models::RoomStateButton;
using corvane::models::Timestamp;
using corvane::widgets::FloorHost;
using corvane::widgets::FloorPeopleChange;
using corvane::widgets::FloorViewInputs;

// One fixed instant for the store, the service and the patient, so no result depends on the real
// clock.
Timestamp hostInputsNow() { return Timestamp::fromMSecs(1772445600000); }

// Patient number 1, whose key reads p1 in the expected texts. Starting in Room 1 lets a test tell
// a change that keeps the room from one that moves or clears it.
Presence hostInputsPatient() {
    return Presence({.kind = PresenceKind::patient,
                     .n = 1,
                     .room = QStringLiteral("Room 1"),
                     .since = hostInputsNow(),
                     .movedAt = hostInputsNow()});
}

// What the people service told of a person: the fields a change sets.
QString hostInputsToldAs(const Presence& p) {
    // The key and the place are always written; gone, name and state appear only when set. A field
    // changed by mistake therefore adds words to the text and breaks the comparison.
    QStringList parts{p.key()};
    parts << (p.room() ? QStringLiteral("in ") + *p.room() : QStringLiteral("off the plan"));
    if (p.gone()) parts << QStringLiteral("gone");
    if (!p.name().isEmpty()) parts << QStringLiteral("named ") + p.name();
    if (p.state()) parts << QStringLiteral("state ") + *p.state();
    return parts.join(QStringLiteral(", "));
}

// A task that finishes as soon as it is awaited, for callbacks that have nothing to do.
QCoro::Task<void> hostInputsDone() { co_return; }

// The store is built on the preferences and the service on the store, so the order of these
// members matters. The lambdas hold the fixture's address, so it must stay in place and outlive
// the inputs made from its host.
struct HostInputsFixture {
    corvane::platform::MemoryPreferenceStore prefs;
    corvane::services::PresenceStore store{prefs, [] { return hostInputsNow(); }};
    QStringList told;
    // Stands in for the way out to others: it writes down the person it is given and answers true,
    // which the host later reports as told.
    corvane::services::FloorPeople people{[this](std::optional<QString>, Presence p) -> QCoro::Task<bool> {
                                              told << hostInputsToldAs(p);
                                              co_return true;
                                          },
                                          store, [] { return hostInputsNow(); }};
    // Ending this life is how a test lets the host go; the host holds only a watch on it.
    corvane::platform::LifeToken life;
    // What the host saw, in order.
    QStringList steps;
    // The host goes while a change of the people is made.
    bool goesDuringChange = false;

    // Takes its arguments by value because a coroutine may pause: the change and the person then
    // live in its own frame until the work is done.
    QCoro::Task<void> makeChange(FloorPeopleChange change, std::optional<Presence> person) {
        corvane::services::FloorPeopleContext context;
        // The service knows just patient 1 on the floor, which is why the next number comes out as
        // p2.
        context.people.insert(hostInputsPatient().key(), hostInputsPatient());
        context.onLocalPresence = [](const Presence&) {};
        context.setRoomState = [](QString, RoomStateButton) { return hostInputsDone(); };
        QCoro::Task<bool> work = change(people, context);
        // The step is noted after this wait, so its place in the list proves that the change was
        // finished before the host reported it.
        const bool ok = co_await std::move(work);
        steps << QStringLiteral("reported %1 about %2").arg(ok ? "told" : "untold", person ? person->key() : "nobody");
        // Ends the life while the change's task is still running, before the inputs get to what
        // follows a move.
        if (goesDuringChange) life.end();
    }

    // Builds a new host on each call, all bound to this fixture's life and notes. Starting a new
    // day is allowed by default; designing, saving a plan and a plan from a photo are left as the
    // host type has them, and the gate test relies on that.
    FloorHost host() {
        FloorHost h;
        h.life = life.watch();
        h.changePeople = [this](FloorPeopleChange c, std::optional<Presence> person) {
            return makeChange(std::move(c), std::move(person));
        };
        // Notes the room it was given, with nowhere for a move off the plan, so the steps show
        // both that it ran and with what.
        h.afterMove = [this](Presence person, std::optional<QString> room) {
            steps << QStringLiteral("after move of %1 to %2").arg(person.key(), room.value_or("nowhere"));
            return hostInputsDone();
        };
        h.mayStartNewDay = true;
        return h;
    }
};

// The two lists keep apart what the service sent out about people and what the host saw, the
// latter in order.
struct HostInputsCase {
    const char* name;
    std::function<QCoro::Task<void>(const FloorViewInputs& in)> call;
    QStringList told;
    QStringList steps;
};

// The id and the label differ in case, so the expected text "state busy" proves that a person's
// state carries the id.
const RoomStateButton kHostInputsBusy({.id = QStringLiteral("busy"), .label = QStringLiteral("Busy"), .tone = 3});

TEST(FloorHostInputs, EachPeopleChangeReachesTheServiceAsItselfAndTheHostReportsIt) {
    // A move to Room 2 goes through the host's change function to the service, which tells "p1, in
    // Room 2"; the host then reports it and runs its step after the move. The other changes have
    // no second step. Next number and new day concern no single person, so they are reported about
    // nobody, and a new day is told as one person keyed reset.
    const QList<HostInputsCase> cases{
        {"move",
         [](const FloorViewInputs& in) { return in.onMovePerson(hostInputsPatient(), QStringLiteral("Room 2")); },
         {"p1, in Room 2"},
         {"reported told about p1", "after move of p1 to Room 2"}},
        {"move off the plan",
         [](const FloorViewInputs& in) { return in.onMovePerson(hostInputsPatient(), std::nullopt); },
         {"p1, off the plan"},
         {"reported told about p1", "after move of p1 to nowhere"}},
        {"checkout",
         [](const FloorViewInputs& in) { return in.onCheckout(hostInputsPatient()); },
         {"p1, off the plan, gone"},
         {"reported told about p1"}},
        {"label",
         [](const FloorViewInputs& in) { return in.onLabel(hostInputsPatient(), QStringLiteral("THJ")); },
         {"p1, in Room 1, named THJ"},
         {"reported told about p1"}},
        {"patient state",
         [](const FloorViewInputs& in) { return in.onSetPersonState(hostInputsPatient(), kHostInputsBusy); },
         {"p1, in Room 1, state busy"},
         {"reported told about p1"}},
        {"next number",
         [](const FloorViewInputs& in) { return in.onNextNumber(); },
         {"p2, off the plan"},
         {"reported told about nobody"}},
        {"new day",
         [](const FloorViewInputs& in) { return in.onNewDay(); },
         {"reset, off the plan, gone"},
         {"reported told about nobody"}},
    };
    for (const HostInputsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so both lists start empty and nothing carries over.
        HostInputsFixture f;
        const FloorViewInputs in = corvane::widgets::floorHostInputs(f.host());
        corvane::testing::awaitTask(c.call(in));
        EXPECT_EQ(f.told, c.told);
        EXPECT_EQ(f.steps, c.steps);
    }
}

// Covers both moments a host can go. In the first call it goes inside the change, so the change is
// told and reported but the step after the move is left out. The later calls start after the end
// and must not even reach the service.
TEST(FloorHostInputs, WhatFollowsAChangeWaitsForItAndGoesWithTheHost) {
    HostInputsFixture f;
    f.goesDuringChange = true;
    const FloorViewInputs in = corvane::widgets::floorHostInputs(f.host());
    corvane::testing::awaitTask(in.onMovePerson(hostInputsPatient(), QStringLiteral("Room 2")));
    EXPECT_EQ(f.steps, QStringList{"reported told about p1"}) << "the host went during the move: nothing follows";
    corvane::testing::awaitTask(in.onCheckout(hostInputsPatient()));
    corvane::testing::awaitTask(in.onNewDay());
    EXPECT_EQ(f.told, QStringList{"p1, in Room 2"}) << "a gone host's callbacks change nothing";
    // Still the single report of the move: neither the checkout nor the new day added a step.
    EXPECT_EQ(f.steps.size(), 1);
}

TEST(FloorHostInputs, AGoneHostsCallbacksAnswerTheEmptyValue) {
    HostInputsFixture f;
    FloorHost host = f.host();
    // Collects what gets through to the host's own callbacks, so a call that arrives after the end
    // would show up in the last check.
    QStringList reached;
    host.stateButtonsFor = [&reached](const QString& name) {
        reached << name;
        return QList<RoomStateButton>{kHostInputsBusy};
    };
    host.savePlan = [&reached](FloorPlan) {
        reached << QStringLiteral("save");
        return hostInputsDone();
    };
    host.planFromPhoto = [&reached](QStringList rooms, bool,
                                    FloorPlan) -> QCoro::Task<corvane::widgets::FloorPhotoWrite> {
        reached << rooms;
        co_return corvane::widgets::FloorPhotoWrite{true, true};
    };
    // The callbacks have to be set before this point, as the inputs are made from the host that is
    // handed over here.
    const FloorViewInputs in = corvane::widgets::floorHostInputs(std::move(host));
    // Both callbacks are called once while the host lives. Without that, the empty answers below
    // would also come from callbacks that never worked.
    EXPECT_EQ(in.stateButtonsFor(QStringLiteral("Room 1")).size(), 1);
    EXPECT_TRUE(
        corvane::testing::awaitTask(in.onPlanFromPhoto({QStringLiteral("Room 9")}, false, FloorPlan())).planSaved);
    f.life.end();
    // The host's callback would give one button, so an empty list shows the call was stopped
    // before it. In the same way the plan from a photo now answers false where the host would
    // answer true.
    EXPECT_TRUE(in.stateButtonsFor(QStringLiteral("Room 2")).isEmpty());
    EXPECT_FALSE(
        corvane::testing::awaitTask(in.onPlanFromPhoto({QStringLiteral("Room 8")}, false, FloorPlan())).roomsChanged);
    corvane::testing::awaitTask(in.onSavePlan(FloorPlan()));
    corvane::testing::awaitTask(in.onLabel(hostInputsPatient(), QStringLiteral("X")));
    // Room 2, Room 8 and the save are missing from the list, although their callbacks were called.
    EXPECT_EQ(reached, (QStringList{"Room 1", "Room 9"})) << "nothing reaches the host once it went";
    EXPECT_TRUE(f.told.isEmpty());
}

TEST(FloorHostInputs, TheGatesSetOrLeaveEachCallback) {
    // Each gate changes one thing on the host and then reads whether the inputs offer the matching
    // callback or flag.
    struct Gate {
        const char* name;
        std::function<void(FloorHost&)> set;
        std::function<bool(const FloorViewInputs&)> given;
        bool givenWhenSet;
    };
    // New day runs the other way round from the rest: the fixture allows it, so its row switches
    // it off and expects the callback to be left empty.
    const QList<Gate> gates{
        {"new day", [](FloorHost& h) { h.mayStartNewDay = false; },
         [](const FloorViewInputs& in) { return bool(in.onNewDay); }, false},
        {"design", [](FloorHost& h) { h.mayDesign = true; }, [](const FloorViewInputs& in) { return in.canDesign; },
         true},
        {"plan save", [](FloorHost& h) { h.savePlan = [](FloorPlan) { return hostInputsDone(); }; },
         [](const FloorViewInputs& in) { return bool(in.onSavePlan); }, true},
        {"plan from a photo",
         [](FloorHost& h) {
             h.planFromPhoto = [](QStringList, bool, FloorPlan) -> QCoro::Task<corvane::widgets::FloorPhotoWrite> {
                 co_return corvane::widgets::FloorPhotoWrite{true, true};
             };
         },
         [](const FloorViewInputs& in) { return bool(in.onPlanFromPhoto); }, true},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.name);
        HostInputsFixture f;
        // Checks the untouched host first, where the answer must be the opposite. A gate that had
        // no effect would fail one of the two checks.
        EXPECT_EQ(g.given(corvane::widgets::floorHostInputs(f.host())), !g.givenWhenSet) << "the host's default";
        FloorHost host = f.host();
        g.set(host);
        EXPECT_EQ(g.given(corvane::widgets::floorHostInputs(std::move(host))), g.givenWhenSet);
    }
}

// Three kinds of result are wrapped: a plain value, a task and nothing. After the end they answer
// 0, a finished task with an empty list, and no call at all.
TEST(FloorHostInputs, TheGuardAnswersEachKindOfEmptyValue) {
    corvane::platform::LifeToken life;
    int calls = 0;
    const std::function<int(int)> doubled = corvane::widgets::whileHostAlive(life.watch(), [&calls](int v) {
        // Counted in each wrapped function, because the empty answer alone would not show whether
        // the function was still run.
        ++calls;
        return v * 2;
    });
    const std::function<QCoro::Task<QStringList>()> listed =
        corvane::widgets::whileHostAlive(life.watch(), [&calls]() -> QCoro::Task<QStringList> {
            ++calls;
            co_return QStringList{"a"};
        });
    const std::function<void()> noted = corvane::widgets::whileHostAlive(life.watch(), [&calls] { ++calls; });
    EXPECT_EQ(doubled(4), 8);
    EXPECT_EQ(corvane::testing::awaitTask(listed()), QStringList{"a"});
    noted();
    EXPECT_EQ(calls, 3);
    life.end();
    EXPECT_EQ(doubled(4), 0);
    EXPECT_TRUE(corvane::testing::awaitTask(listed()).isEmpty());
    noted();
    // Still 3, one for each call before the end, so the guard skips the function and does not just
    // throw its answer away.
    EXPECT_EQ(calls, 3);
}

}  // namespace
