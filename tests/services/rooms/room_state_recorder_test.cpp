/*
 * Drives a room state recorder with a fake source and in-memory preferences, and checks the room
 * states, presence and status lists it derives. Small builders turn a room, a state or a patient
 * move into the signal pages the recorder hears live or reads back as history. The fixture gives
 * the source a readable board and configuration, and each test then changes what it needs before
 * calling start(). Tests that act in the middle of a resolution hold the layout read, do their
 * work, then clear the hold and emit releaseLayout before awaiting the pending task. Times are
 * small whole seconds, so an expected value such as "inUse@100" shows which page won.
 */
#include "services/rooms/room_state_recorder.h"

#include "fake_room_state_source.h"
#include "models/people/presence_page.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/board_button.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

using namespace corvane::models;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::RoomStateRecorder;
using corvane::testing::boardButton;
using corvane::testing::FakeRoomStateSource;

namespace {

using Item = notifications::LayoutItem;

// Scales seconds to the milliseconds Timestamp holds, so at(90) is 90000 ms; stateOf divides by
// 1000 to get the 90 back.
Timestamp at(qint64 seconds) { return Timestamp::fromMSecs(seconds * 1000); }

// The first item names the room and the second holds the label, with the state id in its tag:
// "ready" gives "status;id=ready;". Passing no created time makes a page that leaves the recorder
// to supply one.
NotifySignalBroadcasted statePage(const QString& room, const QString& id, const QString& label,
                                  std::optional<Timestamp> created) {
    SignalFields f;
    f.signalId = room + id;
    f.created = created;
    f.channels = {QStringLiteral("rs")};
    f.composedMessage = {Item(0, room, QStringLiteral("none"), {}),
                         Item(1, label, QStringLiteral("none"), QStringLiteral("status;id=") + id + ";")};
    return NotifySignalBroadcasted(f, f.signalId);
}

// Composes through the model's own presenceComposed, so the recorder has to parse the same text
// and tags the model produces rather than a copy kept here.
NotifySignalBroadcasted presencePage(const Presence& p, Timestamp created) {
    const PresenceComposed c = presenceComposed(p);
    SignalFields f;
    // The time is part of the id so that two moves of one patient stay separate signals: patient 2
    // at 60 s gives "p260000", at 50 s "p250000".
    f.signalId = p.key() + QString::number(created.msecs());
    f.created = created;
    f.message = c.message;
    // tags.value(i) yields an empty tag when there are fewer tags than values, where at(i) would
    // be out of range.
    for (int i = 0; i < c.values.size(); ++i)
        f.composedMessage.append(Item(i, c.values.at(i), QStringLiteral("none"), c.tags.value(i)));
    return NotifySignalBroadcasted(f, f.signalId);
}

Presence patient(int n, const QString& room, Timestamp moved) {
    return Presence({.kind = PresenceKind::patient, .n = n, .room = room, .since = moved, .movedAt = moved});
}

// "Lab" sits in all three columns so that one name clashes, while "Ann" is the only plain staff
// name and disappears when withStaff is false. The tag goes on Room 1 alone, which leaves Room 2
// as the untagged room to compare with.
Layout board(const QString& roomTag = {}, bool withStaff = true) {
    const auto set = [](const QString& title, QList<LayoutItem> items) {
        return LayoutItemSet(title, 1, QStringLiteral("white"), QStringLiteral("black"), {}, std::move(items));
    };
    return Layout(
        {}, {}, QStringLiteral("Main"), false, false,
        {set(QStringLiteral("Who"),
             withStaff ? QList<LayoutItem>{boardButton(QStringLiteral("Ann")), boardButton(QStringLiteral("Lab"))}
                       : QList<LayoutItem>{boardButton(QStringLiteral("Lab"))}),
         set(QStringLiteral("What"), {boardButton(QStringLiteral("Lab"))}),
         set(QStringLiteral("Where"), {boardButton(QStringLiteral("Room 1"), 0, roomTag),
                                       boardButton(QStringLiteral("Room 2")), boardButton(QStringLiteral("Lab"))})});
}

class RoomStateRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        source.layout = board();
        source.config =
            RoomStateConfig(defaultRoomStatesFor(std::nullopt), QStringLiteral("rs"), QStringLiteral("Where"));
    }

    // Gives "wireId@seconds", or an empty string when the room has no entry, so one comparison
    // covers presence, state and time. The wire id keeps a timer suffix such as "~t600".
    QString stateOf(const RoomStateRecorder& r, const QString& room) const {
        const auto it = r.roomStates().constFind(room);
        return it == r.roomStates().cend() ? QString() : it->wireId() + "@" + QString::number(it->at().msecs() / 1000);
    }

    // Recorders are locals of the tests and are given these two by reference, so they are gone
    // before the fixture's members are destroyed.
    FakeRoomStateSource source;
    MemoryPreferenceStore prefs;
    // Device clock for the recorders that are given one. It lies far past most page times, so a
    // state stamped by the device (5000) can't be mistaken for one stamped by a page.
    Timestamp wall = at(5000);
};

TEST_F(RoomStateRecorderTest, ReplayOfARecordedSequence) {
    // Newest first, as the backend answers.
    source.history = {
        statePage(QStringLiteral("Room 2"), QStringLiteral("turning"), QStringLiteral("Turning"), at(90)),
        statePage(QStringLiteral("Room 1"), QStringLiteral("ready"), QStringLiteral("Ready"), at(80)),
        statePage(QStringLiteral("Room 2"), QStringLiteral("ready"), QStringLiteral("Ready"), at(70)),
        statePage(QStringLiteral("Room 9"), QStringLiteral("ready"), QStringLiteral("Ready"), at(65)),
        presencePage(patient(2, QStringLiteral("Room 2"), at(60)), at(60)),
        presencePage(patient(2, QStringLiteral("Room 1"), at(50)), at(50)),
    };
    // A QCoro task runs as soon as it is called, so start() gets as far as the held layout read
    // and stops there, before any room is known.
    source.holdLayout = true;
    RoomStateRecorder recorder(source, prefs, [this] { return wall; });
    QCoro::Task<void> starting = recorder.start();

    // Before the first resolution these queue, in arrival order.
    source.hear(statePage(QStringLiteral("Room 1"), QStringLiteral("waiting"), QStringLiteral("W"), at(95)));
    // Second page for Room 1 in the queue: applied in arrival order, 95 then 100, the room ends on
    // inUse.
    source.hear(statePage(QStringLiteral("Room 1"), QStringLiteral("inUse"), QStringLiteral("In use"), at(100)));
    // Ann is a staff name from the "Who" column, not a room, yet a state page for her counts as
    // well.
    source.hear(statePage(QStringLiteral("Ann"), QStringLiteral("away"), QStringLiteral("Away"), at(110)));
    source.hear(presencePage(patient(1, QStringLiteral("Room 1"), at(120)), at(120)));
    EXPECT_TRUE(recorder.roomStates().isEmpty());
    EXPECT_FALSE(recorder.isReady());

    // The hold is cleared before the signal so that a further layout read would not wait for a
    // release that never comes.
    source.holdLayout = false;
    emit source.releaseLayout();
    corvane::testing::awaitTask(std::move(starting));

    ASSERT_TRUE(recorder.isReady());
    // Lab is in the "Where" column too, but a name that occurs in several columns is left out of
    // both rooms and staff and reported as clashing.
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));
    EXPECT_EQ(recorder.clashingNames(), QStringList{"Lab"});
    EXPECT_EQ(recorder.staffNames(), QStringList{"Ann"});
    EXPECT_EQ(source.historyChannel, QStringLiteral("rs"));
    // The queued pages came first; the older history page for Room 1 changed nothing.
    EXPECT_EQ(stateOf(recorder, "Room 1"), QStringLiteral("inUse@100"));
    // History holds ready at 70 and turning at 90 for Room 2; the later time wins although the
    // newer page is listed first.
    EXPECT_EQ(stateOf(recorder, "Room 2"), QStringLiteral("turning@90"));
    EXPECT_EQ(stateOf(recorder, "Ann"), QStringLiteral("away@110"));
    // Room 9 has a history page but no button on the board, so its page is dropped.
    EXPECT_FALSE(recorder.roomStates().contains("Room 9"));
    ASSERT_TRUE(recorder.presence().contains("p1"));
    ASSERT_TRUE(recorder.presence().contains("p2"));
    // Patient 2 was in Room 1 at 50 and in Room 2 at 60, so the later move decides.
    EXPECT_EQ(recorder.presence().value("p2").room(), QStringLiteral("Room 2"));

    // Ready: live pages apply at once; one without a time takes the network time.
    const auto snapshot = recorder.roomStates();
    // The spy starts after the replay, so its count covers only the live pages below.
    QSignalSpy changed(&recorder, &RoomStateRecorder::changed);
    // Network time that the page without a created time is given, hence the 130 in the expected
    // state.
    source.now = at(130);
    source.hear(statePage(QStringLiteral("Room 1"), QStringLiteral("turning~t600"), QStringLiteral("T"), std::nullopt));
    EXPECT_EQ(stateOf(recorder, "Room 1"), QStringLiteral("turning~t600@130"));
    EXPECT_EQ(snapshot.constFind("Room 1")->stateId(), QStringLiteral("inUse"));  // earlier map untouched

    // An older move, and a patient move at or before a numbers reset, change nothing.
    source.hear(presencePage(patient(1, QStringLiteral("Room 2"), at(115)), at(115)));
    // The reset at 140 clears both patients, who last moved at 120 and 60, and is itself kept
    // under the key "reset".
    source.hear(presencePage(Presence::reset(at(140)), at(140)));
    // At 139 this move is older than the reset at 140, so patient 2 must not come back.
    source.hear(presencePage(patient(2, QStringLiteral("Room 1"), at(139)), at(139)));
    EXPECT_FALSE(recorder.presence().contains("p1"));
    EXPECT_FALSE(recorder.presence().contains("p2"));
    EXPECT_TRUE(recorder.presence().contains("reset"));
    // One change for the live state page and one for the reset; the two outdated moves emit
    // nothing.
    EXPECT_EQ(changed.size(), 2);

    // Everything was stored: a new recorder shows it at once.
    FakeRoomStateSource quiet;
    // This test gives the second source no pages, so the states below can only come from the
    // preferences shared with the first recorder.
    RoomStateRecorder next(quiet, prefs, [this] { return wall; });
    corvane::testing::awaitTask(next.start());
    EXPECT_EQ(stateOf(next, "Room 1"), QStringLiteral("turning~t600@130"));
    EXPECT_EQ(stateOf(next, "Room 2"), QStringLiteral("turning@90"));
    EXPECT_TRUE(next.presence().contains("reset"));
}

// The history catch-up runs once, and only after a board has been read, because pages are matched
// against the board's names. Running it earlier would drop every page and use up the single
// attempt.
TEST_F(RoomStateRecorderTest, AnUnreadBoardKeepsTheRoomsAndTheCatchUpWaitsForOne) {
    source.history = {statePage(QStringLiteral("Room 2"), QStringLiteral("ready"), QStringLiteral("Ready"), at(90))};
    source.layout.reset();  // the board could not be read
    RoomStateRecorder recorder(source, prefs);
    corvane::testing::awaitTask(recorder.start());
    EXPECT_TRUE(recorder.rooms().isEmpty());
    EXPECT_EQ(source.historyReads, 0) << "nothing to match history pages to yet";

    // The next resolution reads the board and runs the catch-up then.
    source.layout = board();
    // The first resolution that has a board fills the rooms and then reads history, which brings
    // in ready at 90 for Room 2.
    corvane::testing::awaitTask(recorder.refresh());
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));
    EXPECT_EQ(source.historyReads, 1);
    EXPECT_EQ(stateOf(recorder, "Room 2"), QStringLiteral("ready@90"));

    // A later failed read keeps the rooms, so live pages still count; the catch-up stays spent.
    source.layout.reset();
    corvane::testing::awaitTask(recorder.refresh());
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));
    // Room 1 is accepted only because the rooms from the last good read are still there.
    source.hear(statePage(QStringLiteral("Room 1"), QStringLiteral("inUse"), QStringLiteral("In use"), at(100)));
    EXPECT_EQ(stateOf(recorder, "Room 1"), QStringLiteral("inUse@100"));
    EXPECT_EQ(source.historyReads, 1);
}

// Three requests arrive while the first resolution is held: channel updates, layout updates and
// refresh(). They merge into a single follow-up, so layout and configuration are read twice in
// total, not four times.
TEST_F(RoomStateRecorderTest, ChangesDuringAResolutionMakeExactlyOneMoreWithTheConfigurationReRead) {
    source.holdLayout = true;
    RoomStateRecorder recorder(source, prefs);
    QCoro::Task<void> starting = recorder.start();
    source.hearChannelUpdates();
    source.hearLayoutUpdates();
    // A refresh during a running resolution only asks for the follow-up and returns; if it waited
    // for the result, the await below would hang on the held layout.
    QCoro::Task<void> refreshing = recorder.refresh();
    corvane::testing::awaitTask(std::move(refreshing));  // completes at once
    EXPECT_EQ(source.layoutReads, 1);
    source.holdLayout = false;
    emit source.releaseLayout();
    corvane::testing::awaitTask(std::move(starting));
    EXPECT_EQ(source.layoutReads, 2);
    EXPECT_EQ(source.configReads, 2);
    // The follow-up resolution does not repeat the catch-up.
    EXPECT_EQ(source.historyReads, 1);
}

TEST_F(RoomStateRecorderTest, StatusListsFollowTheLinksAndSetTheNoun) {
    // The list's id is what a room's tag refers to, and its title is where the person noun comes
    // from.
    source.lists = {
        StatusList(QStringLiteral("patients"), QStringLiteral("Guests"), defaultPatientStatesFor(std::nullopt))};
    {
        // With no staff and no tag on Room 1, nothing on the board calls for a status list, so the
        // lists are not even read.
        source.layout = board({}, false);
        RoomStateRecorder unlinked(source, prefs);
        // A leftover override is planted to show that resolving without a linked list clears it.
        setPersonNounOverride(QStringLiteral("Client"));
        corvane::testing::awaitTask(unlinked.start());
        EXPECT_TRUE(unlinked.statusLists().isEmpty());
        EXPECT_EQ(personNounOverride(), std::nullopt);
        EXPECT_EQ(source.listReads, 0);
    }
    source.layout = board(QStringLiteral("states=patients;"));
    RoomStateRecorder linked(source, prefs);
    corvane::testing::awaitTask(linked.start());
    EXPECT_EQ(linked.listOfRoom().value("Room 1"), QStringLiteral("patients"));
    // Ann carries no tag; staff names go to the "people" list by themselves, even though the
    // source has no such list.
    EXPECT_EQ(linked.listOfRoom().value("Ann"), QStringLiteral("people"));
    EXPECT_EQ(linked.statusLists().size(), 1);
    // The title "Guests" is turned into the singular "Guest".
    EXPECT_EQ(personNounOverride(), QStringLiteral("Guest"));
    EXPECT_EQ(linked.buttonsFor("Room 1").first().id(), QStringLiteral("arrived"));
    // Room 2 has no link and keeps the configured room states, whose first is "ready".
    EXPECT_EQ(linked.buttonsFor("Room 2").first().id(), QStringLiteral("ready"));
    // Staff on the "people" list: the owner's people states while no "People" list has any.
    linked.peopleStates = {RoomStateButton({.id = QStringLiteral("free"), .label = QStringLiteral("Free"), .tone = 0})};
    EXPECT_EQ(linked.buttonsFor("Ann").first().id(), QStringLiteral("free"));
    linked.peopleStates.clear();
    // With the owner's people states gone as well, staff fall back to the room states.
    EXPECT_EQ(linked.buttonsFor("Ann").first().id(), QStringLiteral("ready"));
    // The override is shared by the whole process, so it is cleared here or later tests would see
    // "Guest".
    setPersonNounOverride(std::nullopt);
}

// Separates what a local change does to memory from what it stores. A state goes to both, a move
// only to memory, and after dispose() a state is still written to the store while the maps stay
// frozen.
TEST_F(RoomStateRecorderTest, LocalChangesApplyAtOnceBeforeTheirEcho) {
    RoomStateRecorder recorder(source, prefs, [this] { return wall; });
    corvane::testing::awaitTask(recorder.start());
    const auto before = recorder.roomStates();
    QSignalSpy changed(&recorder, &RoomStateRecorder::changed);

    // A state picked here is stored at the device's time, its timer taken from the id.
    corvane::testing::awaitTask(
        recorder.applyLocal(QStringLiteral("Room 1"), QStringLiteral("turning~t600"), QStringLiteral("T")));
    EXPECT_EQ(stateOf(recorder, "Room 1"), QStringLiteral("turning~t600@5000"));
    // The id "turning~t600" is split on reading: stateId gives "turning" and timer the 600
    // seconds, while the wire id keeps both.
    EXPECT_EQ(recorder.roomStates().constFind("Room 1")->stateId(), QStringLiteral("turning"));
    EXPECT_EQ(recorder.roomStates().constFind("Room 1")->timer(), std::chrono::seconds(600));
    EXPECT_FALSE(before.contains("Room 1"));
    // A new store over the same preferences shows what was really written, apart from the
    // recorder's own map.
    EXPECT_TRUE(corvane::services::RoomStateStore(prefs).all().contains("Room 1"));

    // A move made here is applied, not stored (its caller stores it).
    recorder.applyLocalPresence(patient(3, QStringLiteral("Room 2"), at(4000)));
    EXPECT_EQ(recorder.presence().value("p3").room(), QStringLiteral("Room 2"));
    EXPECT_FALSE(corvane::services::PresenceStore(prefs).all().contains("p3"));
    EXPECT_EQ(changed.size(), 2);

    // The echo replaces the local entry with the page's own time.
    source.hear(statePage(QStringLiteral("Room 1"), QStringLiteral("turning~t600"), QStringLiteral("T"), at(5001)));
    // The echo at 5001 is later than the local 5000, so the page's time takes over and counts as
    // the third change.
    EXPECT_EQ(stateOf(recorder, "Room 1"), QStringLiteral("turning~t600@5001"));

    // After dispose a local state is still stored but the maps stay as they are.
    recorder.dispose();
    corvane::testing::awaitTask(
        recorder.applyLocal(QStringLiteral("Room 2"), QStringLiteral("ready"), QStringLiteral("Ready")));
    recorder.applyLocalPresence(patient(4, QStringLiteral("Room 1"), at(4000)));
    EXPECT_FALSE(recorder.roomStates().contains("Room 2"));
    EXPECT_FALSE(recorder.presence().contains("p4"));
    EXPECT_TRUE(corvane::services::RoomStateStore(prefs).all().contains("Room 2"));
    // Still three: the two calls after dispose() emitted nothing.
    EXPECT_EQ(changed.size(), 3);
}

// An unreadable configuration or history must not stop the recorder: it falls back to the default
// room column and logs the skipped catch-up. The second half disposes during a refresh and checks
// that the late result is ignored.
TEST_F(RoomStateRecorderTest, FailedReadsAndDisposal) {
    // Created before start() so that the message logged during the resolution is captured.
    corvane::testing::WindowLogCapture log;
    source.configFails = true;
    source.historyFails = true;
    RoomStateRecorder recorder(source, prefs);
    corvane::testing::awaitTask(recorder.start());
    EXPECT_EQ(recorder.roomColumn(), std::nullopt);
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));  // default room column
    EXPECT_TRUE(log.contains(QStringLiteral("[RoomStateRecorder] catch-up skipped: history unreadable")));

    source.holdLayout = true;
    QCoro::Task<void> refreshing = recorder.refresh();
    QSignalSpy changed(&recorder, &RoomStateRecorder::changed);
    recorder.dispose();
    source.hear(statePage(QStringLiteral("Room 1"), QStringLiteral("inUse"), QStringLiteral("In use"), at(100)));
    // The released read finds no board, and neither that result nor the page heard after dispose()
    // may touch the rooms or states.
    source.layout.reset();
    emit source.releaseLayout();
    corvane::testing::awaitTask(std::move(refreshing));
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));
    EXPECT_TRUE(recorder.roomStates().isEmpty());
}

}  // namespace

namespace {

// The coroutine outlives the recorder that began it. Once released it has to notice that its owner
// is gone and end; a history read would mean it carried on.
TEST_F(RoomStateRecorderTest, ARecorderDestroyedMidResolutionDropsTheLateResult) {
    source.holdLayout = true;
    auto recorder = std::make_unique<RoomStateRecorder>(source, prefs);
    QCoro::Task<void> starting = recorder->start();
    recorder.reset();
    source.holdLayout = false;
    emit source.releaseLayout();
    corvane::testing::awaitTask(std::move(starting));
    EXPECT_EQ(source.historyReads, 0);
}

}  // namespace
