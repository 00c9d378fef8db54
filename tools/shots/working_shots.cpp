// The working screens beside the main screen: the emergency screen and the
// history board in their forms, its response sheet and its failure bars.

#include "backend/local_backend.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/emergency/emergency_screen.h"
#include "screens/history_board/board_area.h"
#include "screens/history_board/board_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "services/stores/room_state_store.h"
#include "shot_clock.h"
#include "shot_list.h"
#include "shot_office.h"
#include "support/test_pass.h"
#include "ui/navigator.h"
#include "widgets/admin/admin_task.h"

#include <QCoroTask>

namespace corvane::shots {
namespace {

// The first id is the layout that receives the emergency buttons; the other five are used as
// channel ids.
const QString kEmergencyLayout = QStringLiteral("9531985d-5d9d-49f8-9818-e811892f902b");
const QString kEveryone = QStringLiteral("36f675cc-81e7-4ef5-a8e2-5d940ed90475");
const QString kFrontDesk = QStringLiteral("6b0d549b-6f03-475a-9600-a35a099950d8");
const QString kEmergency = QStringLiteral("8d116ece-1738-47d9-bd9c-172411e20b8f");
const QString kHygiene = QStringLiteral("90c192cf-d3ac-44af-8f21-ddb66cad4a26");
const QString kDoctors = QStringLiteral("a170b338-3926-4059-b28c-105d1fb17c23");

// Writes one set of `count` buttons to the emergency layout through the page service, so the
// screen opened afterwards loads them the usual way. Call it before showEmergency.
void giveEmergencyButtons(Office& o, int count) {
    const QStringList names{"Call 911", "Medical Emergency", "Police Requested", "Fire in the building",
                            "Lockdown", "Patient collapsed", "Gas leak",         "Evacuate now"};
    QList<models::LayoutItem> items;
    // Names repeat once the eight are used up: index 8 would give "Call 911" again, at its own
    // position.
    for (int i = 0; i < count; ++i) items << models::LayoutItem(names.at(i % names.size()), i);
    const models::LayoutItemSet set(QStringLiteral("Emergency"), 12, QStringLiteral("white"), QStringLiteral("red"),
                                    QStringLiteral("immediate"), items);
    o.page->session().applyAccountChannelIds(kEveryone, kEmergency, kFrontDesk);
    // waitFor runs an event loop until the task is done, so the layout has been dealt with before
    // this plain function returns.
    const bool written =
        QCoro::waitFor(o.page->layouts().replaceLayoutItemSets(corvane::testing::testPass(), kEmergencyLayout, {set}));
    (void)written;
}

// The screen gets the objects that Office points to and not the struct itself, so it can outlive
// the caller's local `o`.
screens::EmergencyScreen* showEmergency(ShotStage& stage, Office& o) {
    auto* screen = new screens::EmergencyScreen(*o.page, *o.prefs);
    o.navigator->push(screen);
    // The result is not looked at: if loading takes longer than five seconds, the state goes on
    // and is pictured as it stands.
    stage.waitUntil([screen] { return !screen->loading(); }, 5000);
    stage.settle(400);
    return screen;
}

void emergencyGrid(ShotStage& stage, int count) {
    Office o = office(stage, false);
    giveEmergencyButtons(o, count);
    auto* screen = showEmergency(stage, o);
    // The end of loading is not enough here, as the screen may still be showing its saved copy;
    // this waits up to three seconds for the fresh layout.
    stage.waitUntil([screen] { return !screen->showingCached(); }, 3000);
    stage.settle(100);
}

// Shows the screen with its saved layout while the server is failing. The order carries it: write
// the buttons, read them back and save them, make the server fail, drop the page service's cache,
// and only then open the screen.
void emergencySaved(ShotStage& stage) {
    Office o = office(stage, false);
    giveEmergencyButtons(o, 3);
    o.page->session().applyAccountChannelIds(kEveryone, kEmergency, kFrontDesk);
    // The store object is a temporary, but what it records goes to the preferences that the screen
    // is given later. Passing shotNow as its clock ties the saved time to the shots' moment.
    services::EmergencyLayoutCacheStore(*o.prefs, shotNow)
        .recordSuccess(*QCoro::waitFor(o.page->layouts().emergencyLayout()));
    // Set only after the layout has been read and saved; from here on /query answers 503.
    o.backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::forceStatus(503));
    o.page->layouts().invalidateChannelCache();
    showEmergency(stage, o);
    stage.settle(300);
}

void emergencyBanner(ShotStage& stage) {
    Office o = office(stage, false);
    giveEmergencyButtons(o, 3);
    // No pause between tries, so a send that keeps failing reaches its end well within the wait
    // below.
    o.page->waits().retryWait = [](int) { return std::chrono::milliseconds(0); };
    auto* screen = showEmergency(stage, o);
    // The rule covers only the broadcast command and is set after the screen has loaded, so
    // loading is not affected.
    o.backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), backend::RouteRule::forceStatus(500));
    // The send is started without being awaited; the loop below then runs events until the screen
    // reports a failure.
    platform::startUnawaited(screen->send(QStringLiteral("Medical Emergency")), QStringLiteral("shot"));
    stage.waitUntil([screen] { return screen->failed().has_value(); }, 5000);
    stage.settle(200);
}

// Pages on three channels, some acknowledged, filed in a store of the stage's own.
services::SignalStore* boardPages(ShotStage& stage, Office& o) {
    o.page->session().applyAccountChannelIds(kEveryone, kEmergency, kFrontDesk);
    o.page->session().setSelectedChannels({kFrontDesk, kHygiene, kDoctors});
    // Made before any page is delivered, so that it is in place when the coordinator hands them
    // out.
    auto* store = new services::SignalStore(
        &o.page->coordinator(), [] { return kEmergency; }, &stage);
    QCoro::waitFor(o.page->layouts().channelItems());
    // A page has either values or a message of its own. With an empty message the values are
    // joined instead, as in "Dr. Lee Patient ready Op 2".
    struct Page {
        QString channel;
        QStringList values;
        QString message;
        int minutesAgo;
        bool acked;
    };
    // Rows run from newest to oldest within each channel, and a new row has to keep to that
    // because the loop walks them backwards. The order holds per channel, not overall: the
    // doctors' page from one minute ago is delivered first.
    const QList<Page> pages{
        {kFrontDesk, {"Dr. Lee", "Patient ready", "Op 2"}, {}, 2, false},
        {kFrontDesk, {"Hygienist", "Come please", "Op 1"}, {}, 9, true},
        {kFrontDesk, {}, QStringLiteral("Courier at the desk"), 25, true},
        {kHygiene, {"Assistant", "Need help", "Op 3"}, {}, 4, false},
        {kHygiene, {}, QStringLiteral("Sterilizer done"), 40, false},
        {kDoctors, {"Front Desk", "Call holding"}, {}, 1, false},
    };
    const qint64 now = kShotNowMs;
    int n = 0;
    // Oldest first, so the store files the newest on top.
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        const Page& p = *it;
        models::SignalFields f;
        f.messageName = QStringLiteral("NotifySignalBroadcasted");
        // Numbers follow the order of delivery, so the last row of the list becomes shot-page-1
        // and the first one shot-page-6.
        f.signalId = QStringLiteral("shot-page-") + QString::number(++n);
        f.channels = {p.channel};
        f.message = p.message.isEmpty() ? p.values.join(QLatin1Char(' ')) : p.message;
        for (int i = 0; i < p.values.size(); ++i)
            f.composedMessage << models::notifications::LayoutItem(i, p.values.at(i), QStringLiteral("none"), {});
        f.originDeviceId = QStringLiteral("dev-op-2");
        f.createdByUser = QStringLiteral("Dana Owner");
        // Minutes to milliseconds: a page from 9 minutes ago is dated 540000 ms before the shots'
        // moment.
        f.created = models::Timestamp::fromMSecs(now - p.minutesAgo * 60000);
        // Handed straight to the coordinator as a received signal, without a broadcast through the
        // backend.
        o.page->coordinator().deliverSignal(models::NotifySignalBroadcasted(f, f.signalId));
        if (p.acked) {
            models::SignalFields a;
            a.messageName = QStringLiteral("NotifySignalAcknowledged");
            // The acknowledgement finds its page by this id, so it has to follow the page's own
            // delivery.
            a.signalId = f.signalId;
            o.page->coordinator().deliverAck(models::NotifySignalAcknowledged(a, QStringLiteral("Front desk")));
        }
    }
    stage.settle(50);
    return store;
}

screens::BoardScreen* fullBoard(ShotStage& stage, Office& o) {
    // The pages are delivered before the board is built, so they are already there when it loads.
    services::SignalStore* store = boardPages(stage, o);
    screens::BoardScreenOptions options;
    options.replyLabels = QStringList{"On my way", "2 minutes", "Can't come", "Send someone else"};
    options.makeRoomsSurface = [] { return new QWidget; };
    auto* board = new screens::BoardScreen(*o.page, *store, *o.prefs, options);
    o.navigator->push(board);
    stage.waitUntil([board] { return !board->loading(); }, 5000);
    stage.settle(400);
    return board;
}

void embeddedBoard(ShotStage& stage, bool pane) {
    Office o = office(stage, false);
    services::SignalStore* store = boardPages(stage, o);
    screens::BoardScreenOptions options;
    options.embedded = true;
    options.pane = pane;
    options.replyLabels = QStringList();
    auto* board = new screens::BoardScreen(*o.page, *store, *o.prefs, options);
    if (pane)
        stage.centre(board, 460);
    else
        o.navigator->push(board);
    board->setMinimumHeight(pane ? 640 : 0);
    stage.waitUntil([board] { return !board->loading(); }, 5000);
    stage.settle(400);
}

void boardSheet(ShotStage& stage) {
    Office o = office(stage, false);
    auto* board = fullBoard(stage, o);
    // value(0) gives null when there are no columns. With no column or no card the state returns
    // early, and the picture is of the plain board.
    screens::BoardColumn* column = board->area()->columns().value(0);
    if (!column || column->cards().isEmpty()) return;
    // Opens the first card through the board's own tap handler. It is started without being
    // awaited, and the wait below looks for the sheet, not for the handler's end.
    platform::startUnawaited(board->onTapCard(column->cards().first()->state().page, column->channel()),
                             QStringLiteral("shot"));
    stage.waitUntil([board] { return board->sheet() != nullptr; }, 5000);
    stage.settle(300);
}

void boardReplyFailed(ShotStage& stage) {
    Office o = office(stage, false);
    o.page->waits().retryWait = [](int) { return std::chrono::milliseconds(0); };
    auto* board = fullBoard(stage, o);
    screens::BoardColumn* column = board->area()->columns().value(0);
    if (!column || column->cards().isEmpty()) return;
    // Both commands fail from here on, the broadcast and the acknowledgement. The rules come after
    // fullBoard so that the board itself loads normally.
    o.backend->setRouteRule(QStringLiteral("/command#BroadcastSignal"), backend::RouteRule::forceStatus(500));
    o.backend->setRouteRule(QStringLiteral("/command#AcknowledgeSignal"), backend::RouteRule::forceStatus(500));
    bool done = false;
    QObject::connect(board, &screens::BoardScreen::quickReplyFinished, board, [&done] { done = true; });
    // The finished signal is connected before the reply starts, so even an immediate end is
    // noticed.
    platform::startUnawaited(board->sendQuickReply(QStringLiteral("On my way"), column->cards().first()->state().page,
                                                   true, column->channel().channelId()),
                             QStringLiteral("shot"));
    stage.waitUntil([&done] { return done; }, 5000);
    stage.settle(500);
}

// The sample office's rooms with a few states, as cards or on the plan.
screens::RoomsScreen* showRooms(ShotStage& stage, Office& o, bool planView) {
    // The choice between cards and plan is made through the stored preference, so it has to be
    // written before the screen is built on the same preferences.
    const auto written = QCoro::waitFor(services::MainScreenStore(*o.prefs).setRoomsFloorPlanView(planView));
    (void)written;
    services::RoomStateStore states(*o.prefs, shotNow);
    const qint64 now = kShotNowMs;
    // Op 1 has been ready for four minutes and Op 2 has been turning over for 90 seconds, both
    // counted back from the shots' moment. The states are written to the preferences, so they
    // remain after this local store is gone.
    const auto stored = states.setRoomState(QStringLiteral("Op 1"), QStringLiteral("ready"), QStringLiteral("Ready"),
                                            models::Timestamp::fromMSecs(now - 240000));
    const auto turning = states.setRoomState(QStringLiteral("Op 2"), QStringLiteral("turning~t600"),
                                             QStringLiteral("Turning over"), models::Timestamp::fromMSecs(now - 90000));
    (void)stored;
    (void)turning;
    // No pages are delivered to this store here, unlike the one from boardPages.
    auto* pages = new services::SignalStore(
        &o.page->coordinator(), [] { return kEmergency; }, &stage);
    // A session offers a plan from a photo; the shot never reads one.
    widgets::PhotoDraft photo = [](QByteArray, QStringList) -> QCoro::Task<widgets::floor::PhotoDraftAnswer> {
        co_return widgets::floor::PhotoDraftAnswer{};
    };
    auto* options = new services::DeviceOptionsService(*o.prefs, &stage);
    auto* screen = new screens::RoomsScreen(
        *o.page, *pages, *o.prefs, *options, o.account, [] { return new QWidget; }, std::move(photo));
    o.navigator->push(screen);
    // Both conditions must hold: loading is over and the body has moved on from its spinner.
    stage.waitUntil([screen] { return !screen->loading() && screen->bodyName() != QStringLiteral("spinner"); }, 5000);
    stage.settle(500);
    return screen;
}

// Each state builds its own office on the stage it is given, signed in as the owner, so no state
// sees the pages, rules or preferences of another.
const std::vector<ShotState> kShots{
    {"emergency-1", [](ShotStage& s) { emergencyGrid(s, 1); }},
    {"emergency-3", [](ShotStage& s) { emergencyGrid(s, 3); }},
    {"emergency-8", [](ShotStage& s) { emergencyGrid(s, 8); }},
    {"emergency-saved", [](ShotStage& s) { emergencySaved(s); }},
    {"emergency-banner", [](ShotStage& s) { emergencyBanner(s); }},
    {"history-board-full",
     [](ShotStage& s) {
         // This struct is gone before the picture is taken. It holds plain pointers, so the
         // objects behind them stay in place for the grab.
         Office o = office(s, false);
         fullBoard(s, o);
     }},
    {"history-board-full-260wide",
     [](ShotStage& s) {
         // Narrowed before the office and board are built, so they are laid out at this width from
         // the start. Both listed sizes are 800 high, so both runs give a stage of 260 by 800,
         // while the file names keep the listed size.
         s.resize(260, s.height());
         Office o = office(s, false);
         fullBoard(s, o);
     }},
    {"history-board-view", [](ShotStage& s) { embeddedBoard(s, false); }},
    {"history-board-pane", [](ShotStage& s) { embeddedBoard(s, true); }},
    {"history-board-sheet", [](ShotStage& s) { boardSheet(s); }},
    {"history-board-reply-failed", [](ShotStage& s) { boardReplyFailed(s); }},
    {"rooms-cards",
     [](ShotStage& s) {
         Office o = office(s, false);
         showRooms(s, o, false);
     }},
    {"rooms-cards-260wide",
     [](ShotStage& s) {
         s.resize(260, s.height());
         Office o = office(s, false);
         showRooms(s, o, false);
     }},
    {"rooms-plan",
     [](ShotStage& s) {
         Office o = office(s, false);
         showRooms(s, o, true);
     }},
    {"rooms-picker",
     [](ShotStage& s) {
         Office o = office(s, false);
         auto* screen = showRooms(s, o, false);
         // Opened once the rooms are on screen, for the room that showRooms has set to ready.
         screen->openPicker(QStringLiteral("Op 1"));
         s.settle(300);
     }},
};

}  // namespace

// The list lasts for the whole run, so the caller may keep the reference.
const std::vector<ShotState>& workingShots() { return kShots; }

}  // namespace corvane::shots
