// The rooms surface against the local backend: a state set here is stored,
// announced and noted when the announcement fails; room operations run one at a
// time so two quick adds both land; a plan that cannot be read allows no design;
// the account's word for a patient is the one its cards say.

#include "screens/rooms/rooms_screen.h"

#include "models/rooms/room_state_defaults.h"
#include "platform/unawaited_task.h"
#include "screens/rooms/rooms_cards.h"
#include "screens/rooms/rooms_layout.h"
#include "services/auth/account_service.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "services/stores/presence_store.h"
#include "support/admin_screen_fixture.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/admin/admin_task.h"
#include "widgets/corv_button.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/floor/plan_view_env.h"
#include "widgets/rooms/room_state_card.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;

namespace {

// Runs the rooms surface against a local backend and checks three places at once: the state kept
// in preferences, the commands the backend recorded, and what the screen shows. SetUp stores a
// layout with Who, What and Where columns, and open() chooses cards or plan through a preference
// and waits for the first load. Operations are coroutines, so a test either awaits them or starts
// them and waits for the screen's signal. Route rules make chosen requests fail. The first test
// stands apart and checks only the row arithmetic.
TEST(RoomsLayoutTest, CardAndPickerRows) {
    struct Case {
        bool picker;
        double width;
        int count;
        int perRow;
        double itemWidth;
    };
    // Cards have 9 px gaps: four across 800 leave (800 - 27) / 4, and six across 1280 lose five
    // gaps, or 45. The picker uses 10 px, so two in 500 are 245 each. A picker with a single
    // choice fills the row, and too narrow a width falls back to one per row.
    const Case cases[] = {
        {false, 800, 0, 4, (800 - 27) / 4.0},
        {false, 150, 0, 1, 150},
        {false, 1280, 0, 6, (1280 - 45) / 6.0},
        {true, 500, 2, 2, 245},
        {true, 500, 1, 1, 500},
        {true, 200, 5, 1, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The count matters to the picker alone, so the card rows leave it at 0.
        const screens::RoomsRow row = c.picker ? screens::pickerRow(c.width, c.count) : screens::roomCardRow(c.width);
        EXPECT_EQ(row.perRow, c.perRow);
        EXPECT_DOUBLE_EQ(row.itemWidth, c.itemWidth);
    }
}

// Numbers the items in list order, so the order of the values given is the order of the buttons
// that whereButtons() reads back.
models::LayoutItemSet roomsScreenColumn(const char* name, const QStringList& values) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < values.size(); ++i) items << models::LayoutItem(values.at(i), i);
    return models::LayoutItemSet(QString::fromLatin1(name), items.size(), QStringLiteral("white"),
                                 QStringLiteral("blue"), QString(), items);
}

struct RoomsScreenTest : corvane::testing::AdminScreenFixture {
    std::unique_ptr<services::SignalStore> store;
    services::AccountCurrent account;

    void SetUp() override {
        AdminScreenFixture::SetUp();
        // A forced server error would otherwise make a test sit through the real pauses between
        // retries.
        service->waits().retryWait = [](int) { return std::chrono::milliseconds(0); };
        store = std::make_unique<services::SignalStore>(&service->coordinator(),
                                                        [] { return QString::fromLatin1(TestOffice::emergencyA); });
        account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA),
                                      QString::fromLatin1(TestOffice::ownerA), QStringLiteral("Owner"),
                                      models::Role::owner));
        // Where comes last on purpose: whereButtons() takes the rooms from the last column.
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA),
            {roomsScreenColumn("Who", {"Dr. Lee"}), roomsScreenColumn("What", {"Come please"}),
             roomsScreenColumn("Where", {"Op 1", "Op 2"})})));
        // Drops any layout cached before the replacement, so the next read gets the columns just
        // written.
        service->layouts().invalidateChannelCache();
    }
    // Order matters: the screen in the window holds a reference to the store, and the store was
    // given the service's coordinator. So the window goes first, then the store, and the base
    // fixture last.
    void TearDown() override {
        window.reset();
        store.reset();
        AdminScreenFixture::TearDown();
    }

    // Writes the view preference before the screen is built, so the screen comes up as cards or as
    // the plan, and returns once the first load has been signalled.
    screens::RoomsScreen* open(bool planView = false) {
        const auto written =
            corvane::testing::awaitTask(services::MainScreenStore(prefs).setRoomsFloorPlanView(planView));
        EXPECT_TRUE(written.ok());
        // The session's device options, going with the screen.
        auto* deviceOptions = new services::DeviceOptionsService(prefs);
        auto* screen = new screens::RoomsScreen(*service, *store, prefs, *deviceOptions, &account);
        // Parenting ties the options to the screen, which uses them by reference, so neither a
        // leak nor an early delete can happen.
        deviceOptions->setParent(screen);
        // Must exist before push(), or a load that finishes during it would be missed and the wait
        // would fail.
        QSignalSpy loaded(screen, &screens::RoomsScreen::loaded);
        push(screen);
        EXPECT_TRUE(corvane::testing::waitForCount(loaded, 1));
        return screen;
    }

    // All commands share one route, so they are told apart by message name. The result keeps the
    // order in which the backend lists them.
    QList<backend::RecordedRequest> commands(const char* name) const {
        QList<backend::RecordedRequest> found;
        for (const auto& request : backend->requestsTo(QStringLiteral("/command")))
            if (request.messageName() == QLatin1String(name)) found << request;
        return found;
    }

    // Reads the preferences afresh and not the screen, so it proves the state was stored. An
    // unknown room gives an empty string.
    QString stateOf(const char* room) const {
        const auto all = services::RoomStateStore(const_cast<platform::MemoryPreferenceStore&>(prefs)).all();
        const auto found = all.find(QString::fromLatin1(room));
        return found == all.end() ? QString() : found->label();
    }

    // Asks the layout service for the main layout, so the answer is the saved column and not what
    // the screen happens to draw. No layout gives an empty list.
    QStringList whereButtons() {
        const auto layout = corvane::testing::awaitTask(service->layouts().mainLayout());
        QStringList values;
        if (layout)
            for (const auto& item : layout->itemSets().last().items()) values << item.value();
        return values;
    }
};

TEST_F(RoomsScreenTest, AStateIsStoredAnnouncedAndNotedWhenTheAnnouncementFails) {
    // Stored before opening, so one of the cards has a running timer from the start and the
    // ticking check has something to find.
    ASSERT_TRUE(services::RoomStateStore(prefs)
                    .setRoomState(QStringLiteral("Op 2"), QStringLiteral("turning~t600"), QStringLiteral("Turning"))
                    .ok());
    auto* screen = open();
    EXPECT_TRUE(screen->cardsView()->ticking()) << "a shown card with a timer ticks";
    ASSERT_EQ(screen->bodyName(), QStringLiteral("cards"));
    EXPECT_EQ(screen->shownRooms(), (QStringList{"Op 1", "Op 2"}));
    EXPECT_EQ(screen->cardsView()->cards().size(), 2);

    const models::RoomStateButton ready(
        {.id = QStringLiteral("ready"), .label = QStringLiteral("Ready"), .tone = 2, .alerts = true});
    // Forgets the requests made while opening, so the count of one broadcast below belongs to
    // setState alone.
    backend->clearRequests();
    QSignalSpy set(screen, &screens::RoomsScreen::stateSet);
    platform::startUnawaited(screen->setState(QStringLiteral("Op 1"), ready), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(set, 1));
    EXPECT_TRUE(set.first().first().toBool());
    EXPECT_EQ(stateOf("Op 1"), QStringLiteral("Ready"));
    ASSERT_EQ(commands("BroadcastSignal").size(), 1);
    EXPECT_TRUE(commands("BroadcastSignal").first().body.contains("Op 1: Ready"));

    // Fails just the broadcast command. The state itself is kept in local preferences and is not
    // touched by this rule.
    backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), RouteRule::forceStatus(500));
    // Removes the first result, so that the next wait and first() refer to the second call.
    set.clear();
    platform::startUnawaited(screen->setState(QStringLiteral("Op 2"), ready), QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(set, 1));
    // The signal reports whether the announcement got through, not whether the state was stored:
    // it is false here while "Ready" is kept.
    EXPECT_FALSE(set.first().first().toBool());
    EXPECT_EQ(stateOf("Op 2"), QStringLiteral("Ready")) << "kept here";
    EXPECT_TRUE(waitUntil([&] {
        return messenger->currentText() ==
               QStringLiteral(
                   "Saved here, but other screens were not told. They will catch up on the next change to "
                   "Op 2.");
    }));
}

TEST_F(RoomsScreenTest, TwoQuickAddsBothLand) {
    auto* screen = open();
    QSignalSpy done(screen, &screens::RoomsScreen::operationFinished);
    // Neither call is awaited before the other starts. If they overlapped, both could read the
    // column with two rooms, and the later write would lose the other's room. The screen is passed
    // as a parameter because the coroutine frame keeps a copy of it, while a capture would die
    // with the temporary lambda.
    platform::startUnawaited(
        [](screens::RoomsScreen* s) -> QCoro::Task<void> {
            const bool added = co_await s->createRoom(QStringLiteral(" Op 3 "));
            (void)added;
        }(screen),
        QStringLiteral("test"));
    platform::startUnawaited(
        [](screens::RoomsScreen* s) -> QCoro::Task<void> {
            const bool added = co_await s->createRoom(QStringLiteral("Op 4"));
            (void)added;
        }(screen),
        QStringLiteral("test"));
    ASSERT_TRUE(waitUntil([&] { return done.size() >= 2; }));
    // Also shows that " Op 3 " was trimmed and that the rooms were added in the order the calls
    // were made.
    EXPECT_EQ(whereButtons(), (QStringList{"Op 1", "Op 2", "Op 3", "Op 4"}));

    // A name any button carries is refused and nothing is written.
    backend->clearRequests();
    // "Come please" sits in the What column, so the check for a taken name has to look beyond the
    // rooms.
    EXPECT_FALSE(corvane::testing::awaitTask(screen->createRoom(QStringLiteral("Come please"))));
    EXPECT_TRUE(commands("ReplaceLayoutItemSets").isEmpty());
}

TEST_F(RoomsScreenTest, ARenameCarriesTheStateWithItsTimeAndTimer) {
    services::RoomStateStore states(prefs);
    // A moment far in the past, so a rename that stamped the state with the current time would be
    // caught.
    const models::Timestamp at = models::Timestamp::fromMSecs(1'700'000'000'000);
    ASSERT_TRUE(
        states.setRoomState(QStringLiteral("Op 1"), QStringLiteral("turning~t600"), QStringLiteral("Turning"), at)
            .ok());
    auto* screen = open();
    backend->clearRequests();
    QSignalSpy done(screen, &screens::RoomsScreen::operationFinished);
    platform::startUnawaited(screen->renameRoom(QStringLiteral("Op 1"), QStringLiteral("Surgery")),
                             QStringLiteral("test"));
    ASSERT_TRUE(corvane::testing::waitForCount(done, 1));
    EXPECT_EQ(whereButtons(), (QStringList{"Surgery", "Op 2"}));
    const auto all = states.all();
    // Asserted first because the iterator from find() is dereferenced on the next step, which is
    // not valid for a missing key.
    ASSERT_TRUE(all.contains(QStringLiteral("Surgery")));
    const models::RoomStateEntry moved = *all.find(QStringLiteral("Surgery"));
    EXPECT_EQ(moved.label(), QStringLiteral("Turning"));
    EXPECT_EQ(moved.at(), at);
    // The stored entry keeps the full 600 seconds along with its original time. Shortening the
    // timer here as well would count the elapsed time twice.
    EXPECT_EQ(moved.timer(), std::optional<std::chrono::seconds>(600));
    // The other computers hear of the renamed room's state.
    bool told = false;
    // Looks through all broadcasts, so the check does not depend on how many were sent or in what
    // order.
    for (const auto& r : commands("BroadcastSignal"))
        if (r.body.contains("Surgery: Turning")) told = true;
    EXPECT_TRUE(told);
}

// Renaming a room to a name the plan already holds (a hallway) is refused before
// anything is written: the buttons, states and people would move and the plan not.
TEST_F(RoomsScreenTest, ARenameToAHallwaysNameIsRefused) {
    // The room has both a button and a place on the plan, while the hallway exists on the plan
    // only. Checking button names alone would therefore let this rename through.
    const models::FloorPlan plan({models::FloorElement("Op 1", models::FloorElementKind::room, 0, 0, 288, 192),
                                  models::FloorElement("Hallway", models::FloorElementKind::hall, 0, 240, 480, 72)});
    ASSERT_TRUE(
        corvane::testing::awaitTask(service->settingsLayouts().saveFloorPlan(corvane::testing::testPass(), plan)));
    auto* screen = open(true);
    // The refusal depends on the plan being loaded, so the rename must not start before the
    // hallway is known.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return screen->plan().byName("Hallway").has_value(); }));
    backend->clearRequests();
    corvane::testing::awaitTask(screen->renameRoom(QStringLiteral("Op 1"), QStringLiteral("Hallway")));
    EXPECT_TRUE(commands("ReplaceLayoutItemSets").isEmpty()) << "no button renamed";
    EXPECT_EQ(whereButtons(), (QStringList{"Op 1", "Op 2"}));
    EXPECT_TRUE(screen->plan().byName("Op 1"));
    EXPECT_EQ(messenger->currentText(), QStringLiteral("There is already a hallway called Hallway on the floor plan."));
}

// The rooms surface's plan has the real settings: "From a photo" in the design
// pane when the assistant can read one, and the side pane's width kept here.
TEST_F(RoomsScreenTest, ThePlanOffersAPhotoAndKeepsItsPaneWidth) {
    // Saved ahead of time, so a plan that opens 320 wide shows that the stored value was read.
    ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setFloorPaneWidth(320)).ok());
    ASSERT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(prefs).setRoomsFloorPlanView(true)).ok());
    // Stands in for the assistant. The test needs it to be present so that the photo choice is
    // offered; its empty answer is not looked at.
    widgets::PhotoDraft draft = [](QByteArray, QStringList) -> QCoro::Task<widgets::floor::PhotoDraftAnswer> {
        co_return widgets::floor::PhotoDraftAnswer{};
    };
    // The session's device options, going with the screen.
    auto* deviceOptions = new services::DeviceOptionsService(prefs);
    auto* screen = new screens::RoomsScreen(*service, *store, prefs, *deviceOptions, &account, {}, draft);
    deviceOptions->setParent(screen);
    push(screen);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return screen->planViewWidget() != nullptr; }));
    widgets::FloorPlanView* plan = screen->planViewWidget();
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return plan->paneWidth() == 320; }));
    ASSERT_TRUE(plan->design());
    bool photo = false;
    // findChildren also returns hidden buttons, so visibility is checked as well. isVisibleTo
    // judges it relative to the pane, which works even if the window itself is not on screen.
    for (auto* chip : plan->paneBody()->findChildren<widgets::CorvButton*>())
        if (chip->isVisibleTo(plan->paneBody()) && chip->label() == QStringLiteral("From a photo")) photo = true;
    EXPECT_TRUE(photo);

    // A drag of the handle is kept for the next plan.
    auto* handle = plan->findChild<QWidget*>(QStringLiteral("floor-pane-handle"));
    ASSERT_TRUE(handle);
    // Drags the handle 40 px sideways, from x 6 to x 46, with the release at the last point.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(6, 100));
    QTest::mouseMove(handle, QPoint(46, 100));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(46, 100));
    // The width is saved some time after the release, so the stored value is polled until it is no
    // longer 320.
    ASSERT_TRUE(corvane::testing::waitUntil(
        [&] { return corvane::testing::awaitTask(services::MainScreenStore(prefs).floorPaneWidth()) != 320; }));
    // Compares with the width the plan shows and not with a fixed number, so any limits the plan
    // puts on a drag do not matter here.
    EXPECT_DOUBLE_EQ(corvane::testing::awaitTask(services::MainScreenStore(prefs).floorPaneWidth()), plan->paneWidth());
}

TEST_F(RoomsScreenTest, AnUnreadablePlanShowsRetryAndAllowsNoDesign) {
    auto* screen = open();
    // Set after open(), so the cards load normally and the failure hits the reading of the plan.
    // The rule covers all queries and stays until it is cleared.
    backend->setRouteRule(QStringLiteral("/query"), RouteRule::forceStatus(503));
    corvane::testing::awaitTask(screen->togglePlanView());
    // The switch to the plan view holds even though loading failed: the user sees the failure
    // there and is not sent back to the cards.
    EXPECT_TRUE(screen->planView());
    EXPECT_FALSE(screen->planReadable());
    EXPECT_EQ(screen->bodyName(), QStringLiteral("plan-failure"));
    EXPECT_FALSE(screen->cardsView()->ticking()) << "hidden cards do not tick";
    EXPECT_EQ(screen->planViewWidget(), nullptr) << "no plan to edit, so none to save over the account's";

    backend->clearRouteRules();
    // Loading again on the same screen is enough to recover, with no need to reopen it.
    corvane::testing::awaitTask(screen->loadPlan());
    EXPECT_TRUE(screen->planReadable());
    EXPECT_EQ(screen->bodyName(), QStringLiteral("plan"));
}

}  // namespace

// Runs the same patient through several status lists and checks the word on the card. The noun is
// a global setting, so each round starts from a wrong one.
TEST_F(RoomsScreenTest, TheCardsSayTheAccountsWordForAPatient) {
    struct Case {
        // Decides whether a list names the patients. The "extra" row has another id, so its name
        // "Colours" must not end up on the card.
        const char* listId;
        const char* listName;
        // One patient, so the plural list name has to appear in its singular form.
        const char* oneText;
    };
    const Case cases[] = {
        {"patients", "Clients", "1 Client"},
        {"patients", "Guests", "1 Guest"},
        {"patients", "Residents", "1 Resident"},  // renamed in setup: the id still marks the list
        {"patients", "Patients", "1 Patient"},
        {"extra", "Colours", "1 Patient"},  // no patient list: the pack's own word
    };
    // The override outlives a test, so it is cleared in a destructor, which also runs when a
    // failed ASSERT returns early. Otherwise a later test could see this one's word.
    struct NounReset {
        ~NounReset() { models::setPersonNounOverride(std::nullopt); }
    } reset;
    const models::Timestamp at = models::Timestamp::now();
    // One patient in Op 1, stored once for all rounds. The card must say 1: the 3 in this record
    // is not how many patients are there.
    ASSERT_TRUE(services::PresenceStore(prefs)
                    .put(models::Presence({.kind = models::PresenceKind::patient,
                                           .n = 3,
                                           .room = QStringLiteral("Op 1"),
                                           .since = at,
                                           .movedAt = at}))
                    .ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listName);
        // Another screen may have left a word behind: this account's must win.
        models::setPersonNounOverride(QStringLiteral("Visitor"));
        const models::StatusList list(
            QString::fromLatin1(c.listId), QString::fromLatin1(c.listName),
            {models::RoomStateButton(
                {.id = QStringLiteral("arrived"), .label = QStringLiteral("Arrived"), .tone = 1})});
        // Saved before the screen opens, so the word has to come from loading the account's lists.
        ASSERT_TRUE(corvane::testing::awaitTask(
            service->settingsLayouts().saveStatusLists(corvane::testing::testPass(), {list})));
        auto* screen = open();
        ASSERT_EQ(screen->bodyName(), QStringLiteral("cards"));
        const widgets::RoomStateCard* card = nullptr;
        // Picks the card by room name, so the check does not depend on the order in which cards
        // are laid out.
        for (const widgets::RoomStateCard* each : screen->cardsView()->cards())
            if (each->inputs().room == QStringLiteral("Op 1")) card = each;
        // Stops the test here if Op 1 has no card, before the pointer is used.
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->content().countText, QString::fromLatin1(c.oneText));
    }
}
