// A going answer through the mounted main screen moves the paged staff member to
// the paged room on the floor and marks them in on the register; a page that
// names a staff member and a room is what a typed answer answers.

#include "models/layout/layout.h"
#include "screens/main/incoming/incoming_controller.h"
#include "screens/main/incoming/incoming_quick_replies.h"
#include "screens/main/incoming/main_incoming.h"
#include "screens/main/main_screen.h"
#include "screens/main/main_views_mount.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "services/delivery/signal_fixtures.h"
#include "services/page/page_service.h"
#include "services/rooms/room_state_recorder.h"
#include "support/main_screen_fixture.h"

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
    ASSERT_TRUE(QCoro::waitFor(
        main->pageService().replaceLayoutItemSets(QString::fromLatin1(TestOffice::layoutA), boardSets())));
    QCoro::waitFor(recorder.refresh());
    ASSERT_TRUE(waitUntil([&] { return recorder.rooms().contains(kRoom) && recorder.staffNames().contains(kStaff); }))
        << recorder.rooms().join(u',').toStdString() << " / " << recorder.staffNames().join(u',').toStdString();
    screens::IncomingController& controller = main->incoming()->controller();
    screens::PlanHosting& hosting = main->views()->hosting();
    ASSERT_TRUE(hosting.staffDays().enabled());
    ASSERT_NE(hosting.staffDays().statusOf(kStaff, models::Timestamp::now()), models::StaffDayStatus::here);

    // A reply that does not mean going moves no one.
    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("f0"), {kStaff, kRoom}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->controller().incoming().has_value(); }));
    QCoro::waitFor(
        controller.replies().followPage(*main->incoming()->controller().incoming(), QStringLiteral("Can't come")));
    EXPECT_FALSE(presenceOf(*main, QStringLiteral("s:") + kStaff));

    // A page naming one staff member and one room is what a typed answer answers.
    const auto target = controller.replies().typedAnswerTarget();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->signalId(), u"f0");
    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("f1"), {kStaff}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->controller().incoming()->signalId() == u"f1"; }));
    EXPECT_FALSE(controller.replies().typedAnswerTarget());

    // "On My Way" to a page naming them: the staff member is made, moved and marked in.
    main->pageService().coordinator().deliverSignal(pageNaming(QStringLiteral("f2"), {kStaff, kRoom}));
    ASSERT_TRUE(waitUntil([&] { return main->incoming()->controller().incoming()->signalId() == u"f2"; }));
    ASSERT_TRUE(controller.replies().quickReplies().meansGoing(QStringLiteral("On My Way")));
    QCoro::waitFor(controller.replies().sendQuickReply(QStringLiteral("On My Way")));
    ASSERT_TRUE(waitUntil([&] {
        const auto staff = presenceOf(*main, QStringLiteral("s:") + kStaff);
        return staff && staff->room() == kRoom && !staff->gone();
    }));
    ASSERT_TRUE(waitUntil([&] {
        return hosting.staffDays().statusOf(kStaff, models::Timestamp::now()) == models::StaffDayStatus::here;
    }));
}

}  // namespace
}  // namespace corvane::testing
