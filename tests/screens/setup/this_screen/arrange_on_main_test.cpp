// An arrangement made in setup reaches the main screen's board of this
// computer and of no other.

#include "models/board/board.h"
#include "screens/arrange/arrange_buttons_screen.h"
#include "screens/main/board/main_layout_controller.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/this_screen/layout_card.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/page/page_service.h"
#include "services/stores/device_choice_stores.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "ui/navigator.h"

#include <QSignalSpy>

namespace corvane::testing {

namespace {

// The board one computer's main screen shows once its layout applied.
struct MainBoardOf {
    std::unique_ptr<screens::MainLayoutController> controller;

    // Waits for the layout because firstColumn() dereferences it. The page service and the
    // preferences are handed over by address, so both must outlive this object.
    MainBoardOf(services::SignalRPageService& page, platform::PreferenceStore& prefs) {
        screens::MainLayoutDeps deps;
        deps.page = &page;
        deps.prefs = &prefs;
        controller = std::make_unique<screens::MainLayoutController>(deps);
        QSignalSpy applied(controller.get(), &screens::MainLayoutController::applied);
        controller->start();
        EXPECT_TRUE(SetupFixture::waitUntil([&] { return controller->layout().has_value(); }));
    }
    // Combines the visible sets with the arrangement the controller holds, so the names come out
    // in the order this computer shows them. The board needs at least one set, since constFirst()
    // has no answer for an empty list.
    QStringList firstColumn() const {
        const auto sets = models::visibleItemSets(controller->layout()->itemSets());
        const models::Board board =
            models::boardFrom(sets, models::LayoutPurposes::of(sets, std::nullopt), controller->arrangement());
        QStringList out;
        for (const auto& item : board.itemSets().constFirst().items()) out << item.value();
        return out;
    }
};

}  // namespace

struct ArrangeOnMainTest : SetupFixture {};

TEST_F(ArrangeOnMainTest, AnArrangementMadeHereChangesOnlyThisComputersBoard) {
    // Three buttons make the later move visible: taking the last to the top turns Dr. Lee, Nurse,
    // Desk into Desk, Dr. Lee, Nurse.
    const QList<models::LayoutItem> who = {models::LayoutItem(QStringLiteral("Dr. Lee"), 0),
                                           models::LayoutItem(QStringLiteral("Nurse"), 1),
                                           models::LayoutItem(QStringLiteral("Desk"), 2)};
    const QList<models::LayoutItemSet> sets = {
        models::LayoutItemSet(QStringLiteral("Who"), 1, QStringLiteral("white"), QStringLiteral("black"), {}, who),
        models::LayoutItemSet(QStringLiteral("Where"), 1, QStringLiteral("white"), QStringLiteral("black"), {},
                              {models::LayoutItem(QStringLiteral("Room 1"), 0)})};
    // The sets are saved before the setup screen opens, so that the screen finds them when it
    // loads.
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), QString::fromLatin1(backend::testing::TestOffice::layoutA), sets)));
    screens::SetupScreen* s = open();
    screens::setup::LayoutCard& card = s->thisScreen().layoutCard();
    ASSERT_TRUE(waitUntil([&] { return card.arrangeEnabled(); }));
    // Dereferenced without a check, so it is read only after the card has enabled arranging.
    const QString channel = *s->buttons().selectedChannelId();

    // The other computer of the office, with a preference store of its own.
    platform::MemoryPreferenceStore otherPrefs;
    services::PageServiceEnvironment env;
    env.apiBase = QUrl(backend->baseUrl());
    // Same backend as the first service but separate preferences, so a difference between the
    // boards can only come from what each computer stored.
    services::SignalRPageService other(std::make_unique<services::DeliveryCoordinator>(),
                                       std::make_unique<services::Session>(), otherPrefs, env);
    const services::Session& mine = service->session();
    // Both computers need the same channel ids. A missing id is passed on as an empty string.
    other.session().applyAccountChannelIds(mine.accountChannelId.value_or(QString()),
                                           mine.emergencyChannelId.value_or(QString()),
                                           mine.masterChannelId.value_or(QString()));
    other.session().accountId = service->session().accountId;
    other.adoptPreparedSession(backend->issueAccessToken("owner@a.test", backend::testing::TestOffice::accountA),
                               QStringLiteral("dev-2"), QStringLiteral("Hallway"));
    corvane::testing::awaitTask(other.layouts().channelItems());
    // The arrangement is looked up by channel. If the channels differed, an unchanged board on the
    // other computer would prove nothing.
    ASSERT_EQ(other.sendChannelId(), channel);
    // Read before anything is arranged, as the baseline for both computers. The temporary
    // controller is gone once the statement ends.
    const QStringList before = MainBoardOf(other, otherPrefs).firstColumn();
    ASSERT_EQ(before, (QStringList{"Dr. Lee", "Nurse", "Desk"}));

    QPointer<screens::ArrangeButtonsScreen> arrange;
    // Connected before the screen is opened, so the signal cannot be missed. The QPointer turns
    // null if the screen is deleted.
    QObject::connect(&card, &screens::setup::LayoutCard::arrangeOpened, &card,
                     [&](screens::ArrangeButtonsScreen* made) { arrange = made; });
    // The task is kept and awaited only after the pop, because the test itself has to move the
    // button and leave the screen in between.
    auto visit = card.openArrange();
    ASSERT_TRUE(waitUntil([&] { return arrange && navigator->current() == arrange; }));
    // The last button of the first column goes to its top.
    const auto& first = arrange->columns().columns().constFirst();
    // Target column 0, position 0.
    arrange->move(first.buttons.constLast(), 0, 0);
    navigator->pop();
    corvane::testing::awaitTask(std::move(visit));

    ASSERT_TRUE(services::LayoutPresetStore(prefs).arrangementFor(channel).has_value());
    // Built after the visit has ended, so the controller starts with the arrangement already
    // stored.
    MainBoardOf here(*service, prefs);
    ASSERT_EQ(here.controller->layoutSendChannelId(), channel);
    QStringList expected = before;
    // takeLast() removes Desk and prepend() puts it in front, giving Desk, Dr. Lee, Nurse.
    expected.prepend(expected.takeLast());
    EXPECT_EQ(here.firstColumn(), expected);

    MainBoardOf there(other, otherPrefs);
    // Checks that no arrangement exists at all, which an equal button order alone would not show.
    EXPECT_FALSE(there.controller->arrangement().has_value());
    EXPECT_EQ(there.firstColumn(), before);
    // Awaited while the service and its preference store are still in scope.
    corvane::testing::awaitTask(other.dispose());
}

}  // namespace corvane::testing
