// A room state set on one computer's rooms surface reaches the other's: stored
// there with the state's label and shown on its card. A room renamed on one
// computer shows on the other under its new name, with its people and timer.

#include "screens/rooms/rooms_screen.h"

#include "screens/rooms/rooms_cards.h"

#include "platform/unawaited_task.h"
#include "screens/main/main_screen.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "services/stores/presence_store.h"
#include "services/stores/room_state_store.h"
#include "support/await_task.h"
#include "support/two_session_harness.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "widgets/admin/admin_task.h"
#include "widgets/rooms/room_state_card.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

namespace corvane::testing {
namespace {

// Runs two office sessions side by side, changes something on the rooms screen of one and checks
// what the other ends up with. Both tests start a TwoSessionHarness, open a screen per session
// through openRooms, start the change without awaiting it, then wait for the acting screen's
// signal and after that for the far screen to follow. openRooms stores the floor plan setting
// before it builds the screen. The far side is read from the live screen and again from stores
// built on its prefs.
screens::RoomsScreen* openRooms(OfficeSession& s) {
    const auto written = corvane::testing::awaitTask(services::MainScreenStore(s.prefs).setRoomsFloorPlanView(false));
    EXPECT_TRUE(written.ok());
    // The session's device options, going with the screen.
    auto* deviceOptions = new services::DeviceOptionsService(s.prefs);
    auto* screen = new screens::RoomsScreen(*s.service, *s.store, s.prefs, *deviceOptions, nullptr);
    // The screen's constructor needs the options, so they are made first and parented afterwards;
    // Qt then deletes them with the screen, after the RoomsScreen destructor has run.
    deviceOptions->setParent(screen);
    // The spy is attached before the push so that a loaded signal sent during the push is counted
    // too.
    QSignalSpy loaded(screen, &screens::RoomsScreen::loaded);
    s.navigator->push(screen);
    EXPECT_TRUE(corvane::testing::waitForCount(loaded, 1));
    return screen;
}

TEST(RoomsTwoSessionsTest, AStateSetHereReachesTheOtherComputer) {
    TwoSessionHarness office;
    TwoSessionHarness::Options options;
    options.lan = false;
    ASSERT_TRUE(office.start(options));
    OfficeSession& a = office.first();
    OfficeSession& b = office.second();
    screens::RoomsScreen* here = openRooms(a);
    screens::RoomsScreen* there = openRooms(b);
    ASSERT_TRUE(here->shownRooms().contains(QStringLiteral("Op 1")));
    ASSERT_TRUE(there->shownRooms().contains(QStringLiteral("Op 1")));

    const models::RoomStateButton ready({.id = QStringLiteral("ready"), .label = QStringLiteral("Ready"), .tone = 2});
    // The unawaited task hands no result back here, so its end is known by this signal, and the
    // spy must be listening before the task starts.
    QSignalSpy set(here, &screens::RoomsScreen::stateSet);
    platform::startUnawaited(here->setState(QStringLiteral("Op 1"), ready), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(set, 1));
    EXPECT_TRUE(set.first().first().toBool());

    // The near screen finishing says nothing about the far one, so the far state map is polled
    // until the room appears. The assertion also guards the dereference of find below.
    ASSERT_TRUE(TwoSessionHarness::waitFor([&] { return there->roomStates().contains(QStringLiteral("Op 1")); }));
    EXPECT_EQ(there->roomStates().find(QStringLiteral("Op 1"))->label(), QStringLiteral("Ready"));
    // A new store on the second session's prefs reads what was written there, not what the screen
    // holds in memory.
    const auto stored = services::RoomStateStore(b.prefs).all();
    ASSERT_TRUE(stored.contains(QStringLiteral("Op 1")));
    EXPECT_EQ(stored.find(QStringLiteral("Op 1"))->label(), QStringLiteral("Ready"));
}

// Null when no card shows the room, which lets the wait below poll until the renamed card turns
// up.
const widgets::RoomStateCard* renamedRoomCard(screens::RoomsScreen* screen, const QString& room) {
    for (const widgets::RoomStateCard* card : screen->cardsView()->cards())
        if (card->inputs().room == room) return card;
    return nullptr;
}

TEST(RoomsTwoSessionsTest, ARenamedRoomKeepsItsPeopleAndTimerOnTheOtherComputer) {
    const QString oldName = QStringLiteral("Op 1");
    const QString newName = QStringLiteral("Surgery 1");
    // Renaming writes the boards, which the backend allows owners and admins only: the
    // owner's computer renames (the front desk's login is a member).
    for (const bool renameOnFirst : {true}) {
        SCOPED_TRACE(renameOnFirst ? "renamed on the first computer" : "renamed on the second computer");
        TwoSessionHarness office;
        TwoSessionHarness::Options options;
        options.lan = false;
        ASSERT_TRUE(office.start(options));
        OfficeSession& from = renameOnFirst ? office.first() : office.second();
        OfficeSession& to = renameOnFirst ? office.second() : office.first();

        // Both computers know the room: a running 15-minute timer set a minute
        // ago, and a patient in it.
        const models::Timestamp started = models::timestampPlus(models::Timestamp::now(), -std::chrono::minutes(1));
        const models::Presence patient(
            {.kind = models::PresenceKind::patient, .n = 7, .room = oldName, .since = started, .movedAt = started});
        // Both stores are filled before either screen opens, so the room is already timed and
        // occupied when the screens load.
        for (OfficeSession* s : {&from, &to}) {
            ASSERT_TRUE(services::RoomStateStore(s->prefs)
                            .setRoomState(oldName, QStringLiteral("turning~t900"), QStringLiteral("Turning"), started)
                            .ok());
            ASSERT_TRUE(services::PresenceStore(s->prefs).put(patient).ok());
        }
        screens::RoomsScreen* here = openRooms(from);
        screens::RoomsScreen* there = openRooms(to);
        ASSERT_TRUE(there->shownRooms().contains(oldName));
        const models::Timestamp deadline = *here->roomStates().find(oldName)->deadlineIn({});

        QSignalSpy done(here, &screens::RoomsScreen::operationFinished);
        platform::startUnawaited(here->renameRoom(oldName, newName), QStringLiteral("test"));
        ASSERT_TRUE(corvane::testing::waitForCount(done, 1));

        // No reload by hand: the other computer follows the rename on its own.
        ASSERT_TRUE(TwoSessionHarness::waitFor([&] {
            const widgets::RoomStateCard* card = renamedRoomCard(there, newName);
            // The card alone is not enough: one poll has to see the card, its entry and its people
            // together before the checks below read them.
            return card && card->inputs().entry && !card->inputs().people.isEmpty();
        })) << "the other computer shows no card for the new name with its state and people";
        EXPECT_FALSE(there->shownRooms().contains(oldName));
        const widgets::RoomStateCard* card = renamedRoomCard(there, newName);
        EXPECT_EQ(card->inputs().entry->label(), QStringLiteral("Turning"));
        ASSERT_TRUE(card->inputs().entry->timer().has_value()) << "the timer is kept";
        const std::optional<models::Timestamp> thereDeadline = card->inputs().entry->deadlineIn({});
        ASSERT_TRUE(thereDeadline.has_value());
        // A kept timer ends at the same moment within 2,000,000 microseconds, which is two
        // seconds. One restarted at the rename would end about a minute later, some 60,000,000
        // microseconds off, because the start was set a minute back.
        EXPECT_LE(std::abs(thereDeadline->microsTo(deadline)), qint64(2'000'000)) << "the timer runs to the same end";
        // first() needs a non-empty list, and a size of one also rules out the patient being shown
        // twice.
        ASSERT_EQ(card->inputs().people.size(), 1);
        EXPECT_EQ(card->inputs().people.first().key(), patient.key());
        // Stored there too, so the next start shows the same.
        const auto stored = services::RoomStateStore(to.prefs).all();
        ASSERT_TRUE(stored.contains(newName));
        EXPECT_EQ(stored.find(newName)->label(), QStringLiteral("Turning"));
        // room() is compared as an optional, so a presence with no room fails here instead of
        // being dereferenced.
        EXPECT_EQ(services::PresenceStore(to.prefs).all().value(patient.key()).room(), std::optional<QString>(newName));
        // The main screen under it (its room band) follows the rename as well.
        ASSERT_NE(to.mainScreen, nullptr);
        ASSERT_TRUE(to.mainScreen->hasRoomStateRecorder());
        const services::RoomStateRecorder& recorder = to.mainScreen->roomStateRecorder();
        // The recorder is polled on its own, since the rooms screen having followed the rename
        // does not prove that the main screen has.
        ASSERT_TRUE(TwoSessionHarness::waitFor([&] { return recorder.roomStates().contains(newName); }))
            << "the main screen dropped the renamed room's state";
        EXPECT_TRUE(recorder.roomStates().find(newName)->timer().has_value());
        EXPECT_EQ(recorder.presence().value(patient.key()).room(), std::optional<QString>(newName));
    }
}

}  // namespace
}  // namespace corvane::testing
