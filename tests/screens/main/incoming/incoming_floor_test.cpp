// A going answer through the mounted main screen moves the paged staff member to
// the paged room on the floor and marks them in on the register; a page that
// names a staff member and a room is what a typed answer answers.

#include "models/layout/layout.h"
#include "screens/main/board/board_pane.h"
#include "screens/main/board/board_send_controller.h"
#include "screens/main/board/main_layout_controller.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/rooms/main_rooms.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "services/delivery/signal_fixtures.h"
#include "services/delivery/signal_store.h"
#include "services/incoming/arrivals_desk.h"
#include "services/incoming/incoming_quick_replies.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "support/await_task.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "widgets/alerts/banner_compose_field.h"

#include <gtest/gtest.h>

namespace corvane::testing {
namespace {

using backend::testing::TestOffice;
using IncomingFloorTest = MainScreenFixture;

const QString kStaff = QStringLiteral("Dr. Lee");
const QString kRoom = QStringLiteral("Op 2");

models::NotifySignalBroadcasted pageNaming(const QString& id, const QStringList& values) {
    models::SignalFields f = page(id, {QString::fromLatin1(TestOffice::masterA)}).fields();
    f.message = values.join(u' ');
    f.composedMessage.clear();
    for (int i = 0; i < values.size(); ++i)
        f.composedMessage.append(models::notifications::LayoutItem(i, values.at(i), QStringLiteral("none"), {}));
    f.originDeviceId = QStringLiteral("dev-other");
    return models::NotifySignalBroadcasted(f, id);
}

// The test office's board: who, what and where.
QList<models::LayoutItemSet> boardSets() {
    const auto set = [](const QString& title, const QStringList& values) {
        QList<models::LayoutItem> items;
        for (const QString& v : values) items << models::LayoutItem(v, 0, QStringLiteral("none"), QString());
        return models::LayoutItemSet(title, 1, QStringLiteral("white"), QStringLiteral("black"), {}, items);
    };
    return {set(QStringLiteral("Who"), {kStaff}), set(QStringLiteral("What"), {QStringLiteral("Come please")}),
            set(QStringLiteral("Where"), {QStringLiteral("Op 1"), kRoom})};
}

std::optional<models::Presence> presenceOf(screens::MainScreen& main, const QString& key) {
    const auto& people = main.roomStateRecorder().presence();
    const auto found = people.constFind(key);
    return found == people.cend() ? std::nullopt : std::optional<models::Presence>(*found);
}

TEST_F(IncomingFloorTest, AGoingReplyMovesThePagedStaffMemberAndMarksThemIn) {
    screens::MainScreen* main = open();
    ASSERT_TRUE(main->incoming() && main->rooms() && main->views());
    services::RoomStateRecorder& recorder = main->roomStateRecorder();
    ASSERT_TRUE(corvane::testing::awaitTask(main->pageService().layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA), boardSets())));
    corvane::testing::awaitTask(recorder.refresh());
    ASSERT_TRUE(waitUntil([&] { return recorder.rooms().contains(kRoom) && recorder.staffNames().contains(kStaff); }))
        << recorder.rooms().join(u',').toStdString() << " / " << recorder.staffNames().join(u',').toStdString();
    services::ArrivalsDesk& controller = main->incoming()->desk();
    screens::PlanHosting& hosting = main->views()->hosting();
    ASSERT_TRUE(hosting.staffDays().enabled());
    ASSERT_NE(hosting.staffDays().statusOf(kStaff, models::Timestamp::now()), models::StaffDayStatus::here);

    // A reply that does not mean going moves no one.
    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("f0"), {kStaff, kRoom}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming().has_value(); }));
    corvane::testing::awaitTask(
        controller.replies().followPage(*main->incoming()->desk().incoming(), QStringLiteral("Can't come")));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(presenceOf(*main, QStringLiteral("s:") + kStaff));

    // A page naming one staff member and one room is what a typed answer answers: the desk
    // keeps the page a typed answer may complete, the floor says whether it names both.
    const auto typedTarget = [&]() -> std::optional<models::NotifySignalBroadcasted> {
        const auto open = controller.replies().typedAnswerTarget();
        if (!open || !main->rooms()->hasPagedTarget(*open)) return std::nullopt;
        return open;
    };
    const auto target = typedTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->signalId(), u"f0");
    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("f1"), {kStaff}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming()->signalId() == u"f1"; }));
    EXPECT_FALSE(typedTarget());

    // "On My Way" to a page naming them: the staff member is made, moved and marked in.
    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("f2"), {kStaff, kRoom}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming()->signalId() == u"f2"; }));
    ASSERT_TRUE(controller.replies().quickReplies().meansGoing(QStringLiteral("On My Way")));
    corvane::testing::awaitTask(controller.replies().sendQuickReply(QStringLiteral("On My Way")));
    ASSERT_TRUE(waitUntil([&] {
        const auto staff = presenceOf(*main, QStringLiteral("s:") + kStaff);
        return staff && staff->room() == kRoom && !staff->gone();
    }));
    ASSERT_TRUE(waitUntil([&] {
        return hosting.staffDays().statusOf(kStaff, models::Timestamp::now()) == models::StaffDayStatus::here;
    }));
}

int ackPostsFor(backend::LocalBackend& backend, const QString& signalId) {
    int posts = 0;
    for (const auto& r : backend.requestsTo(QStringLiteral("/command")))
        if (r.messageName() == u"AcknowledgeSignal" && r.body.contains(signalId.toUtf8())) ++posts;
    return posts;
}

// A going answer typed into the compose field and sent completes the page in the
// banner: it leaves the screen and is acknowledged once, or not at all when it
// already was.
TEST_F(IncomingFloorTest, ATypedGoingAnswerTakesThePageDownAndAcknowledgesItOnce) {
    screens::MainScreen* main = open();
    services::RoomStateRecorder& recorder = main->roomStateRecorder();
    ASSERT_TRUE(corvane::testing::awaitTask(main->pageService().layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA), boardSets())));
    corvane::testing::awaitTask(recorder.refresh());
    ASSERT_TRUE(waitUntil([&] { return recorder.rooms().contains(kRoom) && recorder.staffNames().contains(kStaff); }));
    ASSERT_TRUE(waitUntil([&] { return main->board() && main->board()->layoutController().layout().has_value(); }));
    screens::BoardPane* board = main->board();
    const auto typeAndSend = [&](const QString& text) {
        board->composeField()->setText(text);
        board->pressSend();
        return waitUntil([&] { return !board->sendController().sending() && board->composeField()->text().isEmpty(); });
    };

    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("t1"), {kStaff, kRoom}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming().has_value(); }));
    ASSERT_TRUE(typeAndSend(QStringLiteral("On My Way")));
    EXPECT_FALSE(main->incoming()->desk().incoming()) << "the banner page was dismissed";
    ASSERT_TRUE(waitUntil([&] { return ackPostsFor(*backend, QStringLiteral("t1")) == 1; }));
    EXPECT_FALSE(main->incoming()->desk().replies().typedAnswerTarget()) << "answered once";
    ASSERT_TRUE(typeAndSend(QStringLiteral("On My Way")));
    ASSERT_TRUE(settle());
    EXPECT_EQ(ackPostsFor(*backend, QStringLiteral("t1")), 1);

    // Acknowledged elsewhere first: the answer goes out, no acknowledgement is posted.
    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("t2"), {kStaff, kRoom}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->desk().incoming().has_value(); }));
    main->pageService().coordinator().deliverAck(ack(QStringLiteral("t2"), QStringLiteral("Back PC")));
    ASSERT_TRUE(waitUntil([&] { return main->signalStore().isAcked(QStringLiteral("t2")); }));
    ASSERT_TRUE(main->incoming()->desk().replies().typedAnswerTarget());
    ASSERT_TRUE(typeAndSend(QStringLiteral("On My Way")));
    EXPECT_FALSE(main->incoming()->desk().replies().typedAnswerTarget());
    ASSERT_TRUE(settle());
    EXPECT_EQ(ackPostsFor(*backend, QStringLiteral("t2")), 0);
}

}  // namespace
}  // namespace corvane::testing
