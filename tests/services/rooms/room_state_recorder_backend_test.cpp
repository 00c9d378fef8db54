// The room-state recorder over the page service and the local backend: the
// catch-up from the room-state channel's history, as other computers sent it.

#include "models/rooms/room_state_defaults.h"
#include "platform/preferences/memory_preference_store.h"
#include "services/boards/room_buttons.h"
#include "services/page/page_fixture.h"
#include "services/page/page_ops.h"
#include "services/rooms/room_state_recorder.h"
#include "support/await_task.h"
#include "support/board_button.h"
#include "support/test_pass.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace corvane::models;
using corvane::backend::RouteRule;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::PageRoomStateSource;
using corvane::services::RoomStateRecorder;
using corvane::services::RoomStateStore;
using corvane::testing::boardButton;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

// The zero point for all times in these tests, in UTC so that the machine's time zone does not
// shift them.
const QDateTime kBase = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

Timestamp historyAt(int seconds) { return Timestamp::fromMSecs(kBase.addSecs(seconds).toMSecsSinceEpoch()); }

// Builds one board column with a button for each label. Its size is the number of labels.
LayoutItemSet column(const QString& title, const QStringList& labels) {
    QList<LayoutItem> items;
    for (const QString& label : labels) items.append(boardButton(label));
    return LayoutItemSet(title, labels.size(), QStringLiteral("white"), QStringLiteral("black"), {}, items);
}

class RecorderOnBackendTest : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // The session must have the channel selected before any page is sent, and the board must
        // exist before the recorder starts, as its rooms and staff names come from there.
        if (HasFatalFailure()) return;
        // This computer takes part in the room-state channel, so its status pages go there.
        service->session().setSelectedChannels({*_roomStateChannel});
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
            {column("Who", {"Ann"}), column("What", {"Help"}), column("Where", {"Room 1", "Room 2"})})));
        // Saves the room states together with their channel and the column title "Where". This is
        // how the recorder learns that Room 1 and Room 2 are rooms, while "Ann" and "Help" in the
        // other columns are not.
        ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveRoomStateList(
            corvane::testing::testPass(), defaultRoomStatesFor(std::nullopt), _roomStateChannel,
            QStringLiteral("Where"))));
    }

    // Sends a status page as this computer's page service does, then dates it as
    // if another computer had sent it then.
    void _sentAt(int seconds, const std::function<QCoro::Task<bool>()>& send) {
        // The count makes sure that exactly one page was added, so the last page below is the one
        // just sent and not an older one.
        const qsizetype before = _account()->pages.size();
        ASSERT_TRUE(corvane::testing::awaitTask(send()));
        ASSERT_EQ(_account()->pages.size(), before + 1);
        corvane::backend::Signal& page = _account()->pages.last();
        // The time is held twice, as a date and as text, so both are changed together.
        page.createdAt = kBase.addSecs(seconds);
        page.created = page.createdAt.toString(Qt::ISODateWithMs);
    }
    // Sends through the real broadcast, so the page has the form other computers would produce.
    void _stateAt(int seconds, const QString& room, const QString& id, const QString& label,
                  std::optional<QString> channel) {
        _sentAt(seconds, [=, this] { return service->broadcastRoomState(channel, room, id, label); });
    }
    void _patientAt(int seconds, int number, const QString& room) {
        // Both times inside the presence match the date its page gets, so the order is the same
        // whichever of them is compared.
        const Presence move({.kind = PresenceKind::patient,
                             .n = number,
                             .room = room,
                             .since = historyAt(seconds),
                             .movedAt = historyAt(seconds)});
        _sentAt(seconds, [=, this] { return service->broadcastPresence(_roomStateChannel, move); });
    }

    corvane::backend::Account* _account() { return backend->state().account(TestOffice::accountA); }

    // Shows a state as its id and its age in seconds from the zero point: inUse set at 09:01:40
    // reads "inUse@100". A room the recorder has no state for gives a null string.
    static QString _stateOf(const RoomStateRecorder& r, const QString& room) {
        const auto it = r.roomStates().constFind(room);
        if (it == r.roomStates().cend()) return {};
        return it->wireId() + "@" + QString::number((it->at().msecs() - kBase.toMSecsSinceEpoch()) / 1000);
    }

    const std::optional<QString> _roomStateChannel = QString::fromLatin1(TestOffice::userChannelA);
    MemoryPreferenceStore _recorderPrefs;
};

TEST_F(RecorderOnBackendTest, CatchesUpFromTheRoomStateChannelsHistory) {
    // Patient 2 is in Room 1 at 50 and in Room 2 at 60, so the later page must decide. Room 1
    // likewise has ready at 80 and inUse at 100. The state for Ann goes out like a room's and is
    // told apart only by her name.
    _patientAt(50, 2, QStringLiteral("Room 1"));
    _patientAt(60, 2, QStringLiteral("Room 2"));
    _stateAt(80, QStringLiteral("Room 1"), QStringLiteral("ready"), QStringLiteral("Ready"), _roomStateChannel);
    _stateAt(85, QStringLiteral("Ann"), QStringLiteral("away"), QStringLiteral("Away"), _roomStateChannel);
    _stateAt(90, QStringLiteral("Room 2"), QStringLiteral("turning"), QStringLiteral("Turning"), _roomStateChannel);
    _stateAt(100, QStringLiteral("Room 1"), QStringLiteral("inUse"), QStringLiteral("In use"), _roomStateChannel);
    // Another channel's page is not the room states' history.
    _stateAt(200, QStringLiteral("Room 1"), QStringLiteral("blocked"), QStringLiteral("Blocked"),
             QString::fromLatin1(TestOffice::masterA));
    // This computer already knows a newer state of Room 2.
    EXPECT_TRUE(
        RoomStateStore(_recorderPrefs)
            .setRoomState(QStringLiteral("Room 2"), QStringLiteral("ready"), QStringLiteral("Ready"), historyAt(95)));

    // The source and the preferences are declared before the recorder that uses them, so they are
    // destroyed after it.
    PageRoomStateSource source(*service);
    RoomStateRecorder recorder(source, _recorderPrefs);
    corvane::testing::awaitTask(recorder.start());

    EXPECT_EQ(recorder.roomStateChannelId(), _roomStateChannel);
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));
    EXPECT_EQ(recorder.staffNames(), QStringList{"Ann"});
    EXPECT_EQ(_stateOf(recorder, "Room 1"), QStringLiteral("inUse@100"));
    // The history has turning at 90, but this computer stored ready at 95. The later time wins, so
    // catching up may not overwrite a newer local state.
    EXPECT_EQ(_stateOf(recorder, "Room 2"), QStringLiteral("ready@95"));
    EXPECT_EQ(_stateOf(recorder, "Ann"), QStringLiteral("away@85"));
    ASSERT_TRUE(recorder.presence().contains("p2"));
    EXPECT_EQ(recorder.presence().value("p2").room(), QStringLiteral("Room 2"));
    // Stored: the next start shows it at once.
    const auto stored = RoomStateStore(_recorderPrefs).all();
    ASSERT_TRUE(stored.contains("Room 1"));
    EXPECT_EQ(stored.constFind("Room 1")->stateId(), QStringLiteral("inUse"));

    // Live status pages apply as soon as the coordinator hands them on.
    QSignalSpy changed(&recorder, &RoomStateRecorder::changed);
    SignalFields f;
    f.signalId = QStringLiteral("live-1");
    f.created = historyAt(300);
    f.channels = {*_roomStateChannel};
    // The first item names the room. The second carries the label as its text and the id in its
    // tag, and the recorder goes by the id.
    f.composedMessage = {
        notifications::LayoutItem(0, QStringLiteral("Room 2"), QStringLiteral("none"), {}),
        notifications::LayoutItem(1, QStringLiteral("Blocked"), QStringLiteral("none"), "status;id=blocked;")};
    // Handed straight to the coordinator, so this page never reaches the backend's history and
    // only the live path can have applied it.
    service->coordinator().deliverSignal(NotifySignalBroadcasted(f, f.signalId));
    ASSERT_TRUE(corvane::testing::waitForCount(changed, 1));
    EXPECT_EQ(_stateOf(recorder, "Room 2"), QStringLiteral("blocked@300"));
    // One page gives one change signal, with no second one for the same state.
    EXPECT_EQ(changed.size(), 1);
    recorder.dispose();
}

TEST_F(RecorderOnBackendTest, RoomsFollowTheMainBoardWhenItChangesHere) {
    PageRoomStateSource source(*service);
    RoomStateRecorder recorder(source, _recorderPrefs);
    // The recorder has already read the board here, so a third room can only come from hearing
    // about the change.
    corvane::testing::awaitTask(recorder.start());
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));

    // The plan gained a room: the board's room buttons follow and the recorder with them.
    EXPECT_TRUE(corvane::testing::awaitTask(corvane::services::setRoomButtons(
        corvane::testing::noAction(), corvane::services::boardOpsOf(*service, corvane::testing::testPass()),
        {"Room 1", "Room 2", "Room 3"}, false)));
    // Waits, because the recorder reads the board again on its own after the change and
    // setRoomButtons does not wait for that.
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return recorder.rooms().contains(QStringLiteral("Room 3")); }));
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2", "Room 3"}));
    recorder.dispose();
}

TEST_F(RecorderOnBackendTest, AHistoryTheBackendDoesNotAnswerChangesNothing) {
    // Gives the backend a state that a working catch-up would have found. Without it, the empty
    // result for Room 1 would prove nothing.
    _stateAt(80, QStringLiteral("Room 1"), QStringLiteral("ready"), QStringLiteral("Ready"), _roomStateChannel);
    EXPECT_TRUE(RoomStateStore(_recorderPrefs)
                    .setRoomState(QStringLiteral("Room 2"), QStringLiteral("turning"), QStringLiteral("Turning"),
                                  historyAt(40)));
    backend->setRouteRule(QStringLiteral("/query#QuerySignalList"), RouteRule::forceStatus(500, 1));

    PageRoomStateSource source(*service);
    RoomStateRecorder recorder(source, _recorderPrefs);
    corvane::testing::awaitTask(recorder.start());
    // A failed history does not keep the recorder from becoming ready. The rooms still come from
    // the board and Room 2 keeps its stored state, while Room 1 stays without one because nothing
    // was read for it.
    EXPECT_TRUE(recorder.isReady());
    EXPECT_EQ(recorder.rooms(), (QStringList{"Room 1", "Room 2"}));
    EXPECT_EQ(_stateOf(recorder, "Room 1"), QString());
    EXPECT_EQ(_stateOf(recorder, "Room 2"), QStringLiteral("turning@40"));
    recorder.dispose();
}

}  // namespace
