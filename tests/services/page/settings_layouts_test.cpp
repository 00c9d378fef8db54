// The settings layouts against the local backend: lookup by name or tag, the
// first save creating and later saves replacing, the checked readers, and no
// write at all when the lookup fails (status, non-JSON, drop, hang).

#include "models/board/quick_reply_layout.h"
#include "models/layout/account_settings_items.h"
#include "services/page/page_fixture.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/test_pass.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using corvane::models::AccountSettings;
using corvane::models::FloorPlan;
using corvane::models::Json;
using corvane::models::Layout;
using corvane::models::LayoutItemSet;
using corvane::models::RoomStateButton;
using corvane::models::StaffDays;
using corvane::models::StatusList;
using corvane::services::SettingsKind;
using corvane::services::SettingsLayouts;
using corvane::services::SignalRPageService;
using corvane::testing::LoopbackHttpServer;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;

namespace {

// Only the tag matters to the lookup, so the set carries no items.
LayoutItemSet taggedSet(const QString& tag) {
    return LayoutItemSet(QStringLiteral("S"), 1, QStringLiteral("white"), QStringLiteral("black"), tag, {});
}

// Without a tag the layout gets no item set at all, which leaves its name as the only thing a
// lookup can match.
Layout layoutOf(const QString& id, const QString& name, const QString& tag = {}) {
    return Layout(id, QString(), name, false, false,
                  tag.isEmpty() ? QList<LayoutItemSet>{} : QList<LayoutItemSet>{taggedSet(tag)});
}

}  // namespace

// Runs pickSettingsLayout on plain lists, without a service or backend, so these rows show the
// matching rules alone.
TEST(SettingsLookupTest, TakesTheFirstLayoutByExactNameOrTagWord) {
    struct Case {
        const char* what;
        QList<Layout> layouts;
        SettingsKind kind;
        QString want;  // "" for none
    };
    // Names must match exactly, letter case included, while tag words match in any case:
    // "StatusLists;id=people;" is found, "corvane floor plan" is not. A layout named for one
    // setting is not taken for another through its tag, so in the room states row "replies" is
    // passed over and "rooms" wins. List order decides between a tag match and a name match, as
    // the first row shows.
    const QList<Case> cases{
        {"a board tagged for replies listed first wins",
         {layoutOf("board", "Front", "quickreplies;"), layoutOf("named", "Corvane Quick Replies")},
         SettingsKind::quickReplies(),
         "board"},
        {"the exact name without any tag",
         {layoutOf("x", "Main"), layoutOf("plan", "Corvane Floor Plan")},
         SettingsKind::floorPlan(),
         "plan"},
        {"a name in other letter case is not the name",
         {layoutOf("plan", "corvane floor plan")},
         SettingsKind::floorPlan(),
         ""},
        {"the tag word in capitals inside a longer word",
         {layoutOf("lists", "Lists", "StatusLists;id=people;")},
         SettingsKind::statusLists(),
         "lists"},
        {"nothing matching", {layoutOf("x", "Main", "board;")}, SettingsKind::staffDays(), ""},
        {"the staff register's tags are no account settings",
         {layoutOf("who", "Corvane Who Is In", "accountsettings;"), layoutOf("named", "Corvane Account Settings")},
         SettingsKind::accountSettings(),
         "named"},
        {"nor a floor plan when nothing else is one",
         {layoutOf("who", "Corvane Who Is In", "floorplan")},
         SettingsKind::floorPlan(),
         ""},
        {"a board named for quick replies is no room states board",
         {layoutOf("replies", "Corvane Quick Replies", "roomstates"), layoutOf("rooms", "Rooms", "RoomStates")},
         SettingsKind::roomStates(),
         "rooms"},
        {"the register itself is still found by its tag",
         {layoutOf("who", "Register", "staffday;on=1")},
         SettingsKind::staffDays(),
         "who"},
    };
    for (const Case& c : cases) {
        const auto found = SettingsLayouts::pickSettingsLayout(c.layouts, c.kind);
        // No match becomes a null QString, which compares equal to the empty string the table uses
        // for none.
        EXPECT_EQ(found ? found->layoutId() : QString(), c.want) << c.what;
    }
}

// Adds to the page fixture a second service that can be pointed at another server, for the faults
// the fixture's own backend is not used for.
struct SettingsLayoutsTest : PageFixture {
    // The service gets a session of its own but shares the fixture's prefs and token. The caller
    // owns it and should await dispose() before letting it go.
    std::unique_ptr<SignalRPageService> serviceAt(const QUrl& base) {
        corvane::services::PageServiceEnvironment env;
        env.apiBase = base;
        env.netTime = std::make_shared<corvane::platform::NetTime>(&corvane::testing::fixedNetNow);
        auto other =
            std::make_unique<SignalRPageService>(nullptr, std::make_unique<corvane::services::Session>(), prefs, env);
        // The ids are set by hand, since the server behind this address need not answer with any
        // account data.
        other->session().applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA,
                                                TestOffice::masterA);
        other->session().accountId = QString::fromLatin1(TestOffice::accountA);
        other->adoptPreparedSession(token, QStringLiteral("dev-1"), QStringLiteral("Front PC"));
        return other;
    }
};

TEST_F(SettingsLayoutsTest, FirstSaveCreatesAndTheNextReplacesTheSameLayout) {
    // The spy has to exist before the save, because it records only signals emitted after its
    // construction.
    QSignalSpy updates(&service->events(), &corvane::services::PageEvents::layoutUpdates);
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {"On my way", "Busy"})));
    // A first save sends two commands: a create and then a replace, both carrying the same item
    // sets and the same layout id.
    const auto created = commands("CreateLayout");
    const auto replaced = commands("ReplaceLayoutItemSets");
    ASSERT_EQ(created.size(), 1);
    ASSERT_EQ(replaced.size(), 1);
    const Json create = bodyOf(created[0]);
    const Json replace = bodyOf(replaced[0]);
    EXPECT_EQ(create["Name"], "Corvane Quick Replies");
    EXPECT_EQ(create["ItemSets"], replace["LayoutItemSets"]);
    EXPECT_EQ(create["ItemSets"][0]["Tag"], "quickreplies;");
    // The id is read from the create request itself, so it was chosen on this side and not handed
    // out by the backend.
    const std::string id = create["LayoutId"].get<std::string>();
    EXPECT_EQ(replace["LayoutId"], id);
    // Two commands went out, but listeners hear of the change once.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0][0].toString().toStdString(), id);

    // The extra map marks "Done" as not meaning going; the read at the end has to bring that
    // override back.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {"Done"}, {{"Done", false}})));
    // Still the one create from the first save: the second save found the layout and only replaced
    // its sets.
    EXPECT_EQ(commands("CreateLayout").size(), 1);
    const auto again = commands("ReplaceLayoutItemSets");
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(bodyOf(again[1])["LayoutId"], id);

    const auto set = corvane::testing::awaitTask(service->settingsLayouts().quickReplySet());
    EXPECT_EQ(set.replies(), QStringList{"Done"});
    EXPECT_TRUE(set.customized());
    EXPECT_EQ(set.layoutId().value_or(QString()).toStdString(), id);
    EXPECT_FALSE(set.meansGoing("Done"));
}

// Saves three settings and reads them back through the checked readers, then reads two that were
// never saved to show what those readers give without a layout.
TEST_F(SettingsLayoutsTest, EverySettingReadsBackWhatWasSaved) {
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveStatusLists(
        corvane::testing::testPass(),
        {StatusList("people", "People", {RoomStateButton({.id = "in", .label = "In", .tone = 1})})})));
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveRoomStateList(
        corvane::testing::testPass(), {RoomStateButton({.id = "ready", .label = "Ready", .tone = 2})},
        QString::fromLatin1(TestOffice::masterA), QStringLiteral("Rooms"))));
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveAccountSettings(
        corvane::testing::testPass(), AccountSettings(true, {{QString::fromLatin1(TestOffice::masterA), 4}}, {600},
                                                      std::nullopt, true, std::nullopt))));

    const auto lists = corvane::testing::awaitTask(service->settingsLayouts().statusListsChecked());
    // The optional tells whether the read worked; what was read is looked at only after that.
    ASSERT_TRUE(lists);
    ASSERT_EQ(lists->size(), 1);
    EXPECT_EQ(lists->first().id(), "people");
    const auto config = corvane::testing::awaitTask(service->settingsLayouts().roomStateConfigChecked());
    ASSERT_TRUE(config);
    ASSERT_EQ(config->buttons().size(), 1);
    EXPECT_EQ(config->buttons()[0].label(), "Ready");
    EXPECT_EQ(config->channel(), QString::fromLatin1(TestOffice::masterA));
    EXPECT_EQ(config->roomColumnTitle(), QStringLiteral("Rooms"));
    const AccountSettings settings = corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked());
    EXPECT_EQ(settings.lanEnabled(), true);
    // The sound in the account settings also ends up in the channel book, where sounds are looked
    // up per channel.
    EXPECT_EQ(service->channels().channelSounds().value(QString::fromLatin1(TestOffice::masterA)), 4);
    // Nothing saved yet: the readers' defaults, but read.
    const auto plan = corvane::testing::awaitTask(service->settingsLayouts().floorPlanChecked());
    // An engaged optional holding an empty plan means the backend was asked and has none. A failed
    // read would leave the optional empty.
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->isEmpty());
    const auto days = corvane::testing::awaitTask(service->settingsLayouts().staffDaysChecked());
    ASSERT_TRUE(days);
    EXPECT_EQ(*days, StaffDays());
}

TEST_F(SettingsLayoutsTest, TheBackendsLayoutsAreFoundByTagOrByExactName) {
    // Fixed ids, so the checks can say exactly which of the three layouts was found.
    const QString board = QStringLiteral("f0000000-0000-4000-8000-0000000000b1");
    const QString named = QStringLiteral("f0000000-0000-4000-8000-0000000000b2");
    const QString plan = QStringLiteral("f0000000-0000-4000-8000-0000000000b3");
    // This layout has an unrelated name and qualifies only through the tag of its quick replies
    // set.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().createLayout(corvane::testing::testPass(), board, QStringLiteral("Front"),
                                        {corvane::models::quickRepliesItemSet({"From the board"})})));
    // The reverse case: the exact name and no item sets. Taking this one would give no "From the
    // board".
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().createLayout(
        corvane::testing::testPass(), named, QStringLiteral("Corvane Quick Replies"), {})));
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().createLayout(corvane::testing::testPass(), plan, QStringLiteral("Corvane Floor Plan"), {})));

    const auto set = corvane::testing::awaitTask(service->settingsLayouts().quickReplySet());
    EXPECT_EQ(set.layoutId(), board);
    EXPECT_EQ(set.replies(), QStringList{"From the board"});
    const auto lookup = corvane::testing::awaitTask(service->settingsLayouts().lookupSettingsLayout(
        QStringLiteral("Corvane Floor Plan"), QStringLiteral("floorplan")));
    // The lookup reports reaching the backend separately from finding a layout, so a caller can
    // tell an absent layout from a failed query.
    EXPECT_TRUE(lookup.reached);
    ASSERT_TRUE(lookup.layout);
    EXPECT_EQ(lookup.layout->layoutId(), plan);
    // None of the three layouts is a staff register, so the find comes back empty.
    const auto none = corvane::testing::awaitTask(service->settingsLayouts().findStaffDayLayout());
    EXPECT_FALSE(none);

    // A save of the floor plan now replaces that layout's sets.
    const qsizetype created = commands("CreateLayout").size();
    // The plan has no content but is locked, so it is not the empty value that a save may skip,
    // and it is written.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveFloorPlan(corvane::testing::testPass(), FloorPlan({}, true))));
    EXPECT_EQ(commands("CreateLayout").size(), created);
    // This is the first replace of the whole test, as creating layouts directly sends none.
    // value(0) gives a default element instead of failing an assertion if no replace was sent.
    EXPECT_EQ(bodyOf(commands("ReplaceLayoutItemSets").value(0))["LayoutId"], plan.toStdString());
    const auto locked = corvane::testing::awaitTask(service->settingsLayouts().floorPlanChecked());
    ASSERT_TRUE(locked);
    EXPECT_TRUE(locked->locked());
}

// With no layout stored, an empty value is already what a reader would get. The save therefore
// succeeds without creating anything.
TEST_F(SettingsLayoutsTest, EmptyValuesWithoutALayoutWriteNothing) {
    EXPECT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveFloorPlan(corvane::testing::testPass(), FloorPlan())));
    EXPECT_TRUE(
        corvane::testing::awaitTask(service->settingsLayouts().saveStatusLists(corvane::testing::testPass(), {})));
    EXPECT_EQ(commandCount(), 0);
}

// The ways the layout query can go wrong: an error status, a body that is not JSON, a closed
// connection, and no answer until the test releases the request.
enum class Fault { status, notJson, drop, hang };

// A save must know whether a layout exists before it writes, otherwise it could create a second
// one. Each kind of save is run against each fault and has to answer false without sending a
// command.
TEST_F(SettingsLayoutsTest, AFailedLookupWritesNothingAndAnswersFalse) {
    using Save = std::function<QCoro::Task<bool>(SignalRPageService&)>;
    // The floor plan and status list entries save empty values. Those succeed without a write when
    // the backend says there is no layout, so here they show that an unanswered lookup is not
    // taken for an absent layout.
    const QList<QPair<const char*, Save>> saves{
        {"account settings",
         [](SignalRPageService& s) {
             return s.settingsLayouts().saveAccountSettings(corvane::testing::testPass(), AccountSettings());
         }},
        {"staff days",
         [](SignalRPageService& s) {
             return s.settingsLayouts().saveStaffDays(corvane::testing::testPass(), StaffDays());
         }},
        {"clearing the floor plan",
         [](SignalRPageService& s) {
             return s.settingsLayouts().saveFloorPlan(corvane::testing::testPass(), FloorPlan());
         }},
        {"no status lists",
         [](SignalRPageService& s) { return s.settingsLayouts().saveStatusLists(corvane::testing::testPass(), {}); }},
        {"room states",
         [](SignalRPageService& s) {
             return s.settingsLayouts().saveRoomStateList(
                 corvane::testing::testPass(), {RoomStateButton({.id = "a", .label = "A", .tone = 1})}, {}, {});
         }},
        {"quick replies",
         [](SignalRPageService& s) {
             return s.settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {"Yes"});
         }},
    };
    for (Fault fault : {Fault::status, Fault::notJson, Fault::drop, Fault::hang}) {
        // Declared before the service that talks to it, so it is destroyed after that service.
        LoopbackHttpServer server;
        // The fault is captured by value and applied to each query the server gets, for all the
        // saves in this round.
        server.setHandler([fault](const LoopbackHttpServer::Request& request) {
            LoopbackHttpServer::Response response = LoopbackHttpServer::Response::json(200, "{}");
            // Only queries fail. A command would be answered with 200, so a save that wrongly went
            // on to write would show up in the count.
            if (request.path != "/query") return response;
            switch (fault) {
                case Fault::status: response.status = 503; break;
                // The status stays 200 here, so the failure has to be noticed from the body alone.
                case Fault::notJson: response.body = "<html>gateway</html>"; break;
                case Fault::drop: response.drop = true; break;
                case Fault::hang: response.hang = true; break;
            }
            return response;
        });
        auto other = serviceAt(server.baseUrl());
        for (const auto& [what, save] : saves) {
            // The service and server are reused for all saves of a fault, so the requests are
            // cleared to make the counts belong to this save.
            server.clearRequests();
            // A QCoro task starts running when it is called, so the query is already under way
            // before the task is awaited. The hang case depends on this.
            QCoro::Task<bool> saving = save(*other);
            if (fault == Fault::hang) {
                // The request must have reached the server before it can be released; releasing
                // earlier would leave the later request hanging.
                ASSERT_TRUE(server.waitForRequests(1));
                LoopbackHttpServer::Response dropped;
                dropped.drop = true;
                // Ends the held request as a dropped connection, so the save finishes here instead
                // of waiting on an answer that doesn't come.
                server.releaseHung(dropped);
            }
            EXPECT_FALSE(corvane::testing::awaitTask(std::move(saving))) << what << " fault " << int(fault);
            EXPECT_EQ(server.count("/command"), 0) << what << " fault " << int(fault);
        }
        // The checked readers tell the failure apart from an absent layout.
        if (fault != Fault::hang) {
            EXPECT_FALSE(corvane::testing::awaitTask(other->settingsLayouts().staffDaysChecked()));
            EXPECT_FALSE(corvane::testing::awaitTask(other->settingsLayouts().floorPlanChecked()));
            EXPECT_FALSE(corvane::testing::awaitTask(other->settingsLayouts().statusListsChecked()));
            EXPECT_FALSE(corvane::testing::awaitTask(other->settingsLayouts().roomStateConfigChecked()));
            EXPECT_FALSE(corvane::testing::awaitTask(other->settingsLayouts().quickReplySetChecked()));
            // The unchecked reader hides the failure and answers default settings, which is why it
            // cannot tell a failed read from nothing saved.
            EXPECT_EQ(corvane::testing::awaitTask(other->settingsLayouts().accountSettings()), AccountSettings());
        }
        // Awaited inside the loop, while the server and the service both still exist.
        corvane::testing::awaitTask(other->dispose());
    }
}

// The save leaves a copy on the device, and quickReplySet answers from it when the query fails.
TEST_F(SettingsLayoutsTest, QuickRepliesFallBackToTheDeviceCopyWhenUnreachable) {
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {"Coming"})));
    // The rule names the layouts query only, so other requests to the backend are not affected by
    // it.
    backend->setRouteRule(QStringLiteral("/query#QueryLayouts"), corvane::backend::RouteRule::forceStatus(500));
    const auto set = corvane::testing::awaitTask(service->settingsLayouts().quickReplySet());
    EXPECT_EQ(set.replies(), QStringList{"Coming"});
    // The fallback keeps the customized mark too, so it is not mistaken for the built-in replies.
    EXPECT_TRUE(set.customized());
}

namespace {

// What the read pass writes: a mark on one reply, onto whatever the list is now.
std::optional<corvane::models::QuickReplySet> markRead(const corvane::models::QuickReplySet& now) {
    // nullopt tells changeQuickReplies that there is nothing to write, which it reports as
    // success.
    if (!now.replies().contains(QStringLiteral("Heading over"))) return std::nullopt;
    QSet<QString> read = now.read();
    read.insert(QStringLiteral("Heading over"));
    // Everything but the read marks is taken over from the set passed in. Building it from an
    // older copy would lose replies added in between.
    return corvane::models::QuickReplySet(now.replies(), now.goingOverrides(), read, true, now.layoutId());
}

}  // namespace

// A change of the quick replies lands on what the account holds as its write starts:
// another computer's write that landed while the change's read was held stays.
TEST_F(SettingsLayoutsTest, AQuickReplyChangeKeepsAWriteThatLandedWhileItsReadWasHeld) {
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {"Heading over", "Later"})));
    const std::optional<corvane::models::QuickReplySet> first =
        corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    // The layout id is needed below to find the stored layout in the backend's state.
    ASSERT_TRUE(first && first->layoutId());
    backend->setRouteRule(QStringLiteral("/query"), corvane::backend::RouteRule::holdRequest());
    // The task is started but not awaited yet, so its read can be caught at the backend while the
    // test changes the data underneath.
    QCoro::Task<bool> changing = service->settingsLayouts().changeQuickReplies(corvane::testing::testPass(), markRead);
    // Only once the read is held is it certain that the following write falls between the start of
    // the change and the answer to it.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return backend->heldRequests() == 1; }));
    // Another computer's write lands meanwhile: one reply more.
    for (corvane::backend::Layout& layout :
         backend->state().account(QString::fromLatin1(TestOffice::accountA))->layouts) {
        if (layout.id != *first->layoutId()) continue;
        // The stored sets are overwritten in the backend's state directly, without a command from
        // this service, which therefore has no way of knowing about "Back soon" beforehand.
        layout.itemSets = Json::array(
            {corvane::models::quickRepliesItemSet({"Heading over", "Later", "Back soon"}, {}, {}).toJson()});
        layout.measure();
    }
    // The rule goes before the release, so that further queries, including the check below, are
    // answered and not held as well.
    backend->clearRouteRules();
    backend->releaseHeldRequests();
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(changing)));
    const std::optional<corvane::models::QuickReplySet> kept =
        corvane::testing::awaitTask(service->settingsLayouts().quickReplySetChecked());
    ASSERT_TRUE(kept);
    // The change began when there were two replies. The third one surviving, together with the new
    // mark, shows that the change was made on the list as it stood after the other write.
    EXPECT_EQ(kept->replies(), (QStringList{"Heading over", "Later", "Back soon"}));
    EXPECT_TRUE(kept->read().contains(QStringLiteral("Heading over")));
}

// Unread replies write nothing; nor does a change with nothing left to mark.
TEST_F(SettingsLayoutsTest, AQuickReplyChangeWritesNothingWhenTheRepliesCannotBeReadOrNothingChanges) {
    // The only reply is not the one markRead looks for, so that change has nothing to do.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveQuickReplies(corvane::testing::testPass(), {"Later"})));
    // Counted after the save, which sends a replace of its own; the changes that follow must not
    // raise the number.
    const auto writes = commands("ReplaceLayoutItemSets").size();
    EXPECT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().changeQuickReplies(corvane::testing::testPass(), markRead)))
        << "nothing to mark is no failure";
    backend->setRouteRule(QStringLiteral("/query"), corvane::backend::RouteRule::forceStatus(500));
    // This change returns a set whenever it is called, so the false answer comes from the failed
    // read and not from having nothing to write. The device copy that quickReplySet would fall
    // back to is not used as a base for a write.
    EXPECT_FALSE(corvane::testing::awaitTask(service->settingsLayouts().changeQuickReplies(
        corvane::testing::testPass(), [](const corvane::models::QuickReplySet& now) { return std::optional(now); })));
    backend->clearRouteRules();
    EXPECT_EQ(commands("ReplaceLayoutItemSets").size(), writes);
}
