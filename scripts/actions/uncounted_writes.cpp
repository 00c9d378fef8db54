// Planted account writes made outside a user's action, for scripts/check-actions; never
// built. Read as a screen's file is compiled (the screens' flags and precompiled header):
// the compiler must refuse each line whose comment says `caught`, and no other line.
#include "platform/json_http.h"
#include "platform/unawaited_task.h"
#include "screens/main/shell/main_screen_deps.h"
#include "services/activity/activity_service.h"
#include "services/floor/floor_plan_saver.h"
#include "services/page/command_service.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"

#include <QTimer>

// The one-line spellings are planted as they stand.
// clang-format off

namespace fixture {

using namespace corvane;

QCoro::Task<void> uncounted(services::SignalRPageService& page, models::Layout board, models::FloorPlan plan,
                            models::ChannelItem channel, services::ThemeStore& themes, services::SoundStore& sounds,
                            services::LayoutPresetStore& presets, services::DeviceStore& device) {
    const QString id = board.layoutId();
    const QList<models::LayoutItemSet> sets = board.itemSets();
    // A write with no action to make it for.
    co_await page.layouts().replaceLayoutItemSets(id, sets);  // caught
    co_await page.layouts().createLayout(id, QStringLiteral("Main"), sets);  // caught
    co_await page.layouts().assignLayoutToChannel(channel.channelId(), id);  // caught
    co_await page.settingsLayouts().saveFloorPlan(plan);  // caught
    co_await page.settingsLayouts().saveAccountSettings(models::AccountSettings());  // caught
    co_await page.settingsLayouts().saveStaffDays(models::StaffDays());  // caught
    co_await page.settingsLayouts().saveStatusLists({});  // caught
    co_await page.settingsLayouts().saveRoomStateList({}, std::nullopt, std::nullopt);  // caught
    co_await page.settingsLayouts().saveQuickReplies({QStringLiteral("On my way")});  // caught
    co_await page.settingsLayouts().changeQuickReplies([](const models::QuickReplySet& s) { return std::optional(s); });  // caught
    co_await page.channelAdmin().createChannel(QStringLiteral("Lab"));  // caught
    co_await page.channelAdmin().renameChannel(channel.channelId(), QStringLiteral("Lab"));  // caught
    co_await page.channelAdmin().deleteChannel(channel.channelId());  // caught
    co_await page.channelAdmin().setChannelPreferences(channel, 2);  // caught
    co_await page.channelAdmin().renameDevice(QStringLiteral("Front desk"));  // caught
    // This device's channels, as the account keeps them.
    co_await page.selectChannels({channel.channelId()});  // caught
    co_await page.setActiveChannel(channel.channelId());  // caught
    // The ops the editors and starters write through, and the plan's saver.
    services::BoardOps boardOps = services::boardOpsOf(page);  // caught
    services::SettingsOps settingsOps = services::settingsOpsOf(page);  // caught
    services::DemoBoardOps demoOps = services::demoBoardOpsOf(page);  // caught
    services::DemoSeeder seeder = services::demoSeederOf(page, themes, sounds, presets, device);  // caught
    services::FloorPlanSaver saver([&page](models::FloorPlan p) { return page.settingsLayouts().saveFloorPlan(p); });  // caught
    // The clients are the page service's own: a screen neither reaches nor makes one.
    co_await page._commandService().post(models::Json::object(), QString());  // caught
    co_await page._queryService().device(QString(), QString(), QString(), QString());  // caught
    services::CommandService own(QUrl(), nullptr);  // caught
    // A pass comes from an action only, and an action from the page service's count: no
    // ticket counting nothing, no registry of a screen's own.
    services::ActionPass made;  // caught
    co_await page.channelAdmin().renameDevice(services::UserAction().pass(), QStringLiteral("Front desk"));  // caught
    services::UserAction none;  // caught
    services::CommandsInFlight registry;  // caught
    services::CommandsInFlight* heap = new services::CommandsInFlight();  // caught
    services::CommandsInFlight copied = page.inFlight();  // caught
    services::UserActions mine(*heap);  // caught
}

// A pass counts only while its action runs: none of an action no one holds (the others, of an
// action that ended or a ticket moved away, are planted in ended_passes.cpp).
QCoro::Task<void> ended(services::SignalRPageService& page) {
    co_await page.channelAdmin().renameDevice(page.userActions().start(QStringLiteral("Device name Front desk")).pass(), QStringLiteral("Front desk"));  // caught (deleted member function 'pass')
}


// The main screen's own HTTP client is no road for a command: the screens hold it only to
// hand it to the account service's clients.
QCoro::Task<void> rawCommand(screens::MainScreenDeps& deps, QUrl command, QByteArray body) {
    co_await platform::postJson(*deps.http, command, body, QString(), std::chrono::seconds(10));  // caught (SessionHttp)
    co_await deps.http->post(command, {}, body, std::chrono::seconds(10));  // caught (SessionHttp)
    platform::HttpClientPtr taken = deps.http;  // caught (SessionHttp)
}

// What a screen may do: read, and write through an action counted from the click.
QCoro::Task<void> counted(services::SignalRPageService& page, models::Layout board, models::FloorPlan plan) {
    const std::optional<models::Layout> main = co_await page.layouts().mainLayout();
    const models::AccountSettings settings = co_await page.settingsLayouts().accountSettings();
    // Where no page service is left, no action, and nothing is written.
    std::optional<services::UserAction> none;
    services::UserAction action = page.userActions().start(QStringLiteral("Device name Front desk"));
    co_await page.channelAdmin().renameDevice(action.pass(), QStringLiteral("Front desk"));
    co_await page.layouts().replaceLayoutItemSets(action.pass(), board.layoutId(), board.itemSets());
    co_await page.settingsLayouts().saveFloorPlan(action.pass(), plan);
    co_await page.setActiveChannel(action.pass(), board.layoutId());
    services::BoardOps boardOps = services::boardOpsOf(page, action.pass());
    services::DemoBoardOps demoOps = services::demoBoardOpsOf(page, action.pass());
    services::BoardOps reads = services::boardReadsOf(page);
    co_await page.settingsLayouts().changeQuickReplies(action.pass(),
                                                       [](const models::QuickReplySet& s) { return std::optional(s); });
    services::FloorPlanSaver saver([&page](services::ActionPass pass, models::FloorPlan p) {
        return page.settingsLayouts().saveFloorPlan(std::move(pass), std::move(p));
    });
    co_await saver.save(action.pass(), plan);
    co_await page.userActions().run(QStringLiteral("New channel Lab"), [&page](services::ActionPass pass) {
        return page.channelAdmin().createChannel(std::move(pass), QStringLiteral("Lab"));
    });
    // A pass of the ticket that counts the action, moved or not, while it runs; and a timer's
    // callback may hold one: the action stays counted until it goes.
    services::UserAction moving = std::move(action);
    co_await page.channelAdmin().renameDevice(moving.pass(), QStringLiteral("Front desk"));
    QTimer::singleShot(0, [&page, pass = moving.pass()] {
        platform::startUnawaited(page.channelAdmin().renameDevice(pass, QStringLiteral("Front desk")), QString());
    });
    moving.release();
    (void)none;
    (void)main;
    (void)settings;
    (void)boardOps;
    (void)demoOps;
    (void)reads;
}

// The screens hand the session's client to the account service's clients.
std::unique_ptr<services::ActivityService> activityOn(const screens::MainScreenDeps& deps) {
    return deps.http.activity(deps.sessionLookup, deps.accountBase);
}

}  // namespace fixture
