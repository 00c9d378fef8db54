// The floor's people over the page service: every change reaches the local
// backend as a presence page on the room-state channel, followed by the room
// states the arrival and departure rules set.

#include "models/rooms/room_state_defaults.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/page/page_fixture.h"
#include "services/page/page_ops.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QRegularExpression>

using namespace corvane::models;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::FloorPeople;
using corvane::services::FloorPeopleContext;
using corvane::services::floorPeopleOf;
using corvane::services::PresenceStore;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

// Gives the value of one key in a semicolon-separated tag, or a null string if the key is missing.
// The key must follow the start or a semicolon, so "n" does not match the end of a longer key. For
// "presence;n=1;room=Room 1;" the key "n" gives "1" and "room" gives "Room 1". The key goes into
// the pattern unescaped, so it must be plain letters.
QString tagValue(const QString& tag, const char* key) {
    const QRegularExpression re(QStringLiteral("(?:^|;)%1=([^;]*)").arg(QLatin1String(key)));
    const auto m = re.match(tag);
    return m.hasMatch() ? m.captured(1) : QString();
}

// One line per page: "p1>Room 1" for a move, "p1 gone", "Room 1=inUse" for a room state.
QString pageSummary(const corvane::backend::Signal& page) {
    QStringList tags;
    QStringList values;
    for (const auto& item : page.composed) {
        tags.append(corvane::backend::textOf(item, "Tag"));
        values.append(corvane::backend::textOf(item, "Value"));
    }
    const QString all = tags.join(u'|');
    // Presence is tested first, and the first presence tag decides the summary. Within it, a gone
    // mark wins over a room.
    if (all.contains(QStringLiteral("presence;"))) {
        for (const QString& tag : tags) {
            if (!tag.contains(QStringLiteral("presence;"))) continue;
            const QString who = QStringLiteral("p") + tagValue(tag, "n");
            if (tag.contains(QStringLiteral(";gone;"))) return who + QStringLiteral(" gone");
            return who + u'>' + tagValue(tag, "room");
        }
    }
    // For a room state the first item's value is the room, and the first tag with an id names the
    // state. Values "Room 1" and "In use" with the id "inUse" become "Room 1=inUse".
    for (const QString& tag : tags)
        if (!tagValue(tag, "id").isEmpty()) return values.value(0) + u'=' + tagValue(tag, "id");
    // Keeps an unexpected page visible, so a comparison of the whole list fails instead of passing
    // over it.
    return QStringLiteral("?");
}

class FloorPeopleOnBackendTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // A fatal assertion in the base set-up only leaves that function, so this stops before a
        // service that may not exist is used.
        if (HasFatalFailure()) return;
        // This computer takes part in the room-state channel, so its status pages go there.
        service->session().setSelectedChannels({*roomStateChannel});
    }

    // Takes the people and room states as they are at the moment of the call. Tests build a new
    // context for each action, because one made earlier would not show what the last action
    // changed.
    FloorPeopleContext context() {
        FloorPeopleContext c;
        c.plan = FloorPlan({FloorElement(QStringLiteral("Waiting"), FloorElementKind::room, 0, 0, 10, 10,
                                         FloorDoorSide::south, 1.0, {}, true),
                            FloorElement(QStringLiteral("Room 1"), FloorElementKind::room, 10, 0, 10, 10)});
        c.people = map;
        c.roomStates = roomStates;
        c.stateButtonsFor = [](const QString&) { return defaultRoomStatesFor(std::nullopt); };
        c.roomStateChannelId = roomStateChannel;
        // Feeds each local change back into the map, from which the next context is built.
        c.onLocalPresence = [this](const Presence& p) { map = withPresence(map, p); };
        // The main screen's room-state action: applied here, then broadcast.
        c.setRoomState = [this](QString room, RoomStateButton b) -> QCoro::Task<void> {
            // Applied before the broadcast, so the room keeps its new state here even when the
            // page is refused.
            roomStates.insert(room, RoomStateEntry(service->netNow(), b.id(), b.label()));
            QCoro::Task<bool> sending = service->broadcastRoomState(roomStateChannel, room, b.id(), b.label());
            const bool sent = co_await std::move(sending);
            // A test that makes the backend refuse pages has to clear backendTakesPages first, or
            // this check fails.
            EXPECT_EQ(sent, backendTakesPages);
        };
        c.patientButtons = defaultPatientStatesFor(std::nullopt);
        return c;
    }

    QStringList pagesOnTheBackend() {
        QStringList out;
        for (const auto& page : backend->state().account(TestOffice::accountA)->pages) {
            // Checks the channel of each page as well, so a page sent elsewhere fails the test
            // even if its summary is right.
            EXPECT_EQ(page.channels, QStringList{*roomStateChannel});
            out.append(pageSummary(page));
        }
        return out;
    }

    const std::optional<QString> roomStateChannel = QString::fromLatin1(TestOffice::userChannelA);
    MemoryPreferenceStore peoplePrefs;
    // Declared after the preferences it works on, since members are initialised in declaration
    // order.
    PresenceStore store{peoplePrefs};
    PresenceMap map;
    QMap<QString, RoomStateEntry> roomStates;
    bool backendTakesPages = true;
};

TEST_F(FloorPeopleOnBackendTest, ChangesReachTheRoomStateChannelWithTheRoomStatesTheyCause) {
    FloorPeople people = floorPeopleOf(*service, store);

    const FloorPeople::Added added = corvane::testing::awaitTask(people.addPatient(context(), std::nullopt));
    ASSERT_TRUE(added.ok);
    ASSERT_TRUE(added.patient);
    EXPECT_EQ(added.patient->n(), 1);
    EXPECT_EQ(added.patient->room(), QStringLiteral("Waiting"));
    EXPECT_EQ(added.patient->state(), QStringLiteral("seated"));

    EXPECT_TRUE(corvane::testing::awaitTask(people.move(context(), *added.patient, QStringLiteral("Room 1"))));
    // Takes the patient from the map again, because added.patient still shows the person in the
    // waiting area, before the move.
    EXPECT_TRUE(corvane::testing::awaitTask(people.checkout(context(), map.value(QStringLiteral("p1")))));

    // Adding gives the first two pages, the move the next three and the checkout the last two. The
    // person's own page comes first each time, then the arrival room, then the room left. The
    // emptied waiting area goes back to ready, while an ordinary room goes to turning.
    EXPECT_EQ(pagesOnTheBackend(), (QStringList{"p1>Waiting", "Waiting=waiting", "p1>Room 1", "Room 1=inUse",
                                                "Waiting=ready", "p1 gone", "Room 1=turning"}));
    // Stored here as well as applied.
    EXPECT_TRUE(store.all().value(QStringLiteral("p1")).gone());
    EXPECT_TRUE(map.value(QStringLiteral("p1")).gone());
}

TEST_F(FloorPeopleOnBackendTest, ARefusedPageStillKeepsTheChangeHere) {
    FloorPeople people = floorPeopleOf(*service, store);
    failCommand("BroadcastSignal");
    backendTakesPages = false;
    const FloorPeople::Added added =
        corvane::testing::awaitTask(people.addPatient(context(), QStringLiteral("Room 1")));
    // The result says the page was not accepted, yet it still carries the patient, because the
    // person exists here from now on.
    EXPECT_FALSE(added.ok);
    ASSERT_TRUE(added.patient);
    EXPECT_TRUE(store.all().contains(QStringLiteral("p1")));
    EXPECT_EQ(map.value(QStringLiteral("p1")).room(), QStringLiteral("Room 1"));
    EXPECT_TRUE(pagesOnTheBackend().isEmpty());
}

}  // namespace
