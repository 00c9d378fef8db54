// The channel list cache, the layout choice, the layout writes and the channel
// administration against the local backend.

#include "services/device/device_store.h"
#include "services/page/page_fixture.h"
#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"
#include "support/test_pass.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

using corvane::backend::RouteRule;
using corvane::models::ChannelItem;
using corvane::models::Json;
using corvane::models::LayoutItemSet;
using corvane::services::SignalRPageService;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;
using LogCapture = corvane::testing::WindowLogCapture;

namespace {

// Runs the page service's layout and channel calls against the fixture's backend and checks both
// the answers and the requests that produced them. The list cache is tested with a clock the tests
// set by hand, and query counts show whether an answer was kept or fetched. Write tests look at
// the recorded command bodies for key order, trimmed names and bounded values, and at the command
// count for calls that must send nothing. The last test replaces the backend with a loopback
// server, so that it can serve channel lists in an order and shape of its own.
const QString kLayoutsMaster = QString::fromLatin1(TestOffice::masterA);
const QString kLayoutsEmergency = QString::fromLatin1(TestOffice::emergencyA);
const QString kLayoutsUserChannel = QString::fromLatin1(TestOffice::userChannelA);
const QString kLayoutA = QString::fromLatin1(TestOffice::layoutA);

// The name is the one thing the tests vary, so it is also how they recognise a set when it is read
// back.
LayoutItemSet namedSet(const QString& name, const QString& tag = {}) {
    return LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), tag, {});
}

}  // namespace

struct PageLayoutsTest : PageFixture {
    // Stands still until a test assigns to it, so a kept list does not expire by the time a test
    // takes to run.
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));

    void SetUp() override {
        PageFixture::SetUp();
        // The base SetUp has to run first, because it provides the service. The lambda reads the
        // member at each call, so assigning to now takes effect at the next lookup.
        service->layouts().channelCache().setClock([this] { return now; });
    }

    // All queries share one path, so the message name is what separates them.
    qsizetype queries(const char* name) const {
        qsizetype n = 0;
        for (const auto& r : backend->requestsTo(QStringLiteral("/query")))
            if (r.messageName() == QLatin1String(name)) ++n;
        return n;
    }
    // May be answered from the cache; the tests compare the query count before and after to see
    // which it was.
    QList<ChannelItem> channels() { return corvane::testing::awaitTask(service->layouts().channelItems()); }
};

TEST_F(PageLayoutsTest, ChannelListIsSharedInFlightAndKeptUnderFiveSeconds) {
    // Both calls are made before either is awaited, so the second finds the first still in flight
    // and shares its request: two answers, one query.
    auto first = service->layouts().channelItems();
    auto second = service->layouts().channelItems();
    const QList<ChannelItem> a = corvane::testing::awaitTask(std::move(first));
    const QList<ChannelItem> b = corvane::testing::awaitTask(std::move(second));
    EXPECT_EQ(a.size(), 4);
    EXPECT_EQ(b.size(), 4);
    EXPECT_EQ(queries("QueryChannelList"), 1);
    // The kept list fed the channel maps.
    EXPECT_EQ(service->channels().channelTypes().value(kLayoutsEmergency), 3);

    // At 4,900 ms the list is still kept. Another 100 ms makes exactly 5,000, which already counts
    // as expired, so the limit itself is outside the span.
    now = now.addMSecs(4900);
    EXPECT_EQ(channels().size(), 4);
    EXPECT_EQ(queries("QueryChannelList"), 1);
    now = now.addMSecs(100);
    EXPECT_EQ(channels().size(), 4);
    EXPECT_EQ(queries("QueryChannelList"), 2);
}

TEST_F(PageLayoutsTest, EmptyAndInvalidatedAnswersAreGivenButNotKept) {
    // The forced empty answer is used up by the first query; the second reaches the real office
    // and gets 4 channels. Had the empty list been kept, the count would have stayed at 1.
    backend->setRouteRule(QStringLiteral("/query#QueryChannelList"),
                          RouteRule::forceStatus(200, 1, QByteArrayLiteral("{\"Items\":[]}")));
    EXPECT_TRUE(channels().isEmpty());
    EXPECT_EQ(channels().size(), 4);
    EXPECT_EQ(queries("QueryChannelList"), 2);

    // Drops the list kept by the query above, so the next call has to go to the backend and can be
    // caught in flight.
    service->layouts().invalidateChannelCache();
    auto during = service->layouts().channelItems();
    // Invalidated while the request is running: the caller still gets its 4 channels, but the
    // answer may predate the change and must not be stored.
    service->layouts().invalidateChannelCache();
    EXPECT_EQ(corvane::testing::awaitTask(std::move(during)).size(), 4);
    EXPECT_EQ(queries("QueryChannelList"), 3);
    // That answer began before the invalidation: not kept.
    EXPECT_EQ(channels().size(), 4);
    EXPECT_EQ(queries("QueryChannelList"), 4);
    // The fourth query began after the last invalidation, so its answer is kept and this call adds
    // none.
    EXPECT_EQ(channels().size(), 4);
    EXPECT_EQ(queries("QueryChannelList"), 4);
}

TEST_F(PageLayoutsTest, MainLayoutTakesAForkUntilTheBackendNamesIt) {
    auto main = corvane::testing::awaitTask(service->layouts().mainLayout());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->layoutId(), kLayoutA);

    const QString fork = QStringLiteral("f0000000-0000-4000-8000-0000000000f1");
    ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().createLayout(
        corvane::testing::testPass(), fork, QStringLiteral("Fork"), {namedSet("Doctors")})));
    // Until the backend assigns the fork to the channel, the override is what makes mainLayout
    // choose it over layout A.
    service->layouts().setLayoutOverride(kLayoutsMaster, fork);
    main = corvane::testing::awaitTask(service->layouts().mainLayout());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->layoutId(), fork);
    // Shows that the fork's content was loaded and not just its id exchanged. value(0) gives a
    // default item on an empty list, so a missing set fails the check without a crash.
    EXPECT_EQ(main->itemSets().value(0).name(), "Doctors");

    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().assignLayoutToChannel(corvane::testing::testPass(), kLayoutsMaster, fork)));
    // Taken after the assignment, so the one extra query belongs to the mainLayout call below.
    const qsizetype before = queries("QueryChannelList");
    main = corvane::testing::awaitTask(service->layouts().mainLayout());
    ASSERT_TRUE(main);
    EXPECT_EQ(main->layoutId(), fork);
    // The assignment dropped the kept list, and the confirmed override is gone.
    EXPECT_EQ(queries("QueryChannelList"), before + 1);
    // Checked after mainLayout has read the new list, since that read is what shows the channel
    // naming the fork and makes the override needless.
    EXPECT_TRUE(service->layouts().layoutOverrides().isEmpty());
}

TEST_F(PageLayoutsTest, LayoutOfAChannelAndTheEmergencyLayout) {
    // Created before the calls, so that it catches the lines they write.
    LogCapture log;
    // An empty id and a channel without a layout both give an empty result, but the test expects a
    // log line for the second.
    EXPECT_FALSE(corvane::testing::awaitTask(service->layouts().layoutForChannel(QString())));
    EXPECT_FALSE(corvane::testing::awaitTask(service->layouts().layoutForChannel(kLayoutsUserChannel)));
    EXPECT_TRUE(log.contains("layoutForChannel: channel " + kLayoutsUserChannel + " has no layout."));
    EXPECT_FALSE(corvane::testing::awaitTask(service->layouts().emergencyLayout()));
    EXPECT_TRUE(log.contains("emergencyLayout: no layout on the emergency channel."));

    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().assignLayoutToChannel(corvane::testing::testPass(), kLayoutsEmergency, kLayoutA)));
    // The earlier calls had already loaded the list, so finding the layout now depends on the
    // assignment having dropped it.
    const auto emergency = corvane::testing::awaitTask(service->layouts().emergencyLayout());
    ASSERT_TRUE(emergency);
    EXPECT_EQ(emergency->layoutId(), kLayoutA);
    const auto account = corvane::testing::awaitTask(
        service->layouts().layoutForChannel(QString::fromLatin1(TestOffice::accountChannelA)));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->layoutId(), kLayoutA);
}

// Covers the accepted writes first, then the same calls with an empty id, which must return false
// and send nothing.
TEST_F(PageLayoutsTest, LayoutWritesCarryTheirKeysAndSkipWithoutIds) {
    const QString id = QStringLiteral("f0000000-0000-4000-8000-0000000000f2");
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().createLayout(corvane::testing::testPass(), id, QStringLiteral("Board"), {namedSet("A")})));
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), id, {namedSet("B"), namedSet("C")})));
    const auto create = bodyOf(commands("CreateLayout").value(0));
    // Compares the leading keys in order and leaves room for further keys behind them.
    EXPECT_EQ(keysOf(create).mid(0, 6),
              (QStringList{"MessageName", "LayoutId", "Name", "IsDefault", "Template", "ItemSets"}));
    EXPECT_EQ(create["IsDefault"], false);
    EXPECT_EQ(create["Template"], 0);
    const auto replace = bodyOf(commands("ReplaceLayoutItemSets").value(0));
    EXPECT_EQ(keysOf(replace).mid(0, 3), (QStringList{"MessageName", "LayoutId", "LayoutItemSets"}));
    EXPECT_EQ(replace["LayoutItemSets"].size(), 2u);
    const auto stored = corvane::testing::awaitTask(service->layouts().queryLayoutById(id));
    ASSERT_TRUE(stored);
    // Index 1 tells replacing from appending: replaced sets read B, C and give C, while appended
    // ones would read A, B, C and give B.
    EXPECT_EQ(stored->itemSets().value(1).name(), "C");

    // One count for all three refused calls: an empty layout id stops a create, a replace and an
    // assign alike.
    const qsizetype sent = commandCount();
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->layouts().createLayout(corvane::testing::testPass(), QString(), QStringLiteral("x"), {})));
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->layouts().replaceLayoutItemSets(corvane::testing::testPass(), QString(), {})));
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->layouts().assignLayoutToChannel(corvane::testing::testPass(), kLayoutsMaster, QString())));
    EXPECT_EQ(commandCount(), sent);

    QSignalSpy updates(&service->events(), &corvane::services::PageEvents::layoutUpdates);
    // An empty id announces nothing, so the single signal comes from the second call and carries
    // its id.
    service->layouts().announceLayoutChanged(QString());
    service->layouts().announceLayoutChanged(id);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0][0].toString(), id);
}

TEST_F(PageLayoutsTest, CreateChannelReusesTheMasterLayoutAndRefusesABlankName) {
    int reloads = 0;
    // Puts a counter in place of the name reload, so the test can see how often it is asked for.
    service->channelAdmin().reloadChannelNames = [&reloads] { ++reloads; };
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->channelAdmin().createChannel(corvane::testing::testPass(), QStringLiteral("   "))));
    // A name of spaces alone is refused before any command is built.
    EXPECT_TRUE(commands("CreateChannel").isEmpty());

    ASSERT_TRUE(corvane::testing::awaitTask(
        service->channelAdmin().createChannel(corvane::testing::testPass(), QStringLiteral("  Lab  "))));
    const Json body = bodyOf(commands("CreateChannel").value(0));
    // The surrounding spaces are gone: "  Lab  " is sent as "Lab".
    EXPECT_EQ(body["ChannelName"], "Lab");
    EXPECT_EQ(body["Type"], 5);
    // The call named no layout; the id comes from the master channel, which carries layout A.
    EXPECT_EQ(body["LayoutId"], TestOffice::layoutA);
    EXPECT_EQ(body["SignalExpirationInMinutes"], 1);
    EXPECT_EQ(body["ReadOnlySignals"], false);
    // One reload for the created channel and none for the refused name.
    EXPECT_EQ(reloads, 1);
    // The list is asked for again, which shows that the new channel is not hidden behind a kept
    // list.
    bool listed = false;
    for (const ChannelItem& c : channels()) listed = listed || c.name() == "Lab";
    EXPECT_TRUE(listed);
}

// The service as the application builds it: nothing stands in for the name reload.
TEST_F(PageLayoutsTest, AChannelCreatedRenamedOrDeletedHereIsNamedAndLiveHereAtOnce) {
    // Polls for both conditions together, because the name and the live state are updated by a
    // reload that can end after the command has returned.
    const auto named = [&](const QString& id, const QString& name) {
        return corvane::testing::waitUntil(
            [&] { return service->channels().isLiveChannel(id) && service->session().channelNames.value(id) == name; });
    };
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->channelAdmin().createChannel(corvane::testing::testPass(), QStringLiteral("Lab"))));
    // The create call reports success and no id, so the new channel is looked up by its name.
    QString lab;
    for (const ChannelItem& c : channels())
        if (c.name() == "Lab") lab = c.channelId();
    ASSERT_FALSE(lab.isEmpty());
    EXPECT_TRUE(named(lab, QStringLiteral("Lab")));
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->channelAdmin().renameChannel(corvane::testing::testPass(), lab, QStringLiteral("Lab 2"))));
    EXPECT_TRUE(named(lab, QStringLiteral("Lab 2")));
    ASSERT_TRUE(corvane::testing::awaitTask(service->channelAdmin().deleteChannel(corvane::testing::testPass(), lab)));
    EXPECT_TRUE(corvane::testing::waitUntil([&] { return !service->channels().isLiveChannel(lab); }));
}

TEST_F(PageLayoutsTest, ChannelPreferencesAreBounded) {
    // The fourth entry of the list; the assert ties that position to the user channel, so a
    // reordered office fails here and not in the bounds below.
    const ChannelItem channel = channels().value(3);
    ASSERT_EQ(channel.channelId(), kLayoutsUserChannel);
    struct Case {
        std::optional<int> sound, expiry;
        int wantSound, wantExpiry;
    };
    // A sound out of range falls back to 1 and is not moved to the nearest bound: 7 and 0 both
    // give 1, while 3 stays. The expiry is clamped to 1 through 5: 0 becomes 1, 9 becomes 5 and 4
    // stays.
    const Case cases[] = {{7, 0, 1, 1}, {3, 9, 3, 5}, {0, 4, 1, 4}};
    for (const Case& c : cases) {
        // The expiry comes before the sound here, the reverse of the order in Case.
        const Json fields = corvane::services::ChannelAdmin::setChannelPreferencesFields(channel, c.expiry, c.sound);
        EXPECT_EQ(fields["SignalSound"], c.wantSound);
        EXPECT_EQ(fields["SignalExpirationInMinutes"], c.wantExpiry);
    }
    // Both numbers are out of range, so the command must carry the fallback sound 1 and the upper
    // expiry 5, which shows that the bounds also hold on the sending path.
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->channelAdmin().setChannelPreferences(corvane::testing::testPass(), channel, 7, 9)));
    const Json body = bodyOf(commands("SetChannelPreferences").value(0));
    EXPECT_EQ(keysOf(body).mid(0, 7), (QStringList{"MessageName", "ChannelId", "Active", "EmergencySound",
                                                   "SignalExpirationInMinutes", "SignalSound", "ReadOnlySignals"}));
    EXPECT_EQ(body["SignalSound"], 1);
    EXPECT_EQ(body["SignalExpirationInMinutes"], 5);
}

TEST_F(PageLayoutsTest, DeletingAnUnselectedChannelHidesItAndTicks) {
    QSignalSpy ticks(&service->events(), &corvane::services::PageEvents::channelUpdates);
    // A copy from before the delete, to show that removing an unselected channel leaves the
    // selection as it was.
    const QStringList selection = service->session().selectedChannels();
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->channelAdmin().deleteChannel(corvane::testing::testPass(), kLayoutsUserChannel)));
    EXPECT_FALSE(service->channels().isChannelVisible(kLayoutsUserChannel));
    EXPECT_EQ(service->session().selectedChannels(), selection);
    // One deletion, one tick, so listeners refresh once.
    EXPECT_EQ(ticks.size(), 1);
    // Not selected: the stored selection is not written.
    const QStringList keys = prefs.keys().value();
    for (const QString& key : keys) EXPECT_FALSE(key.contains("selected_channels")) << key.toStdString();
}

TEST_F(PageLayoutsTest, DeletingASelectedChannelStoresTheSelectionWithoutIt) {
    int reloads = 0;
    service->channelAdmin().reloadChannelNames = [&reloads] { ++reloads; };
    // Selected first, so that the delete has a selection to change and therefore one to store.
    service->session().setSelectedChannels({kLayoutsUserChannel});
    ASSERT_TRUE(service->session().isSelected(kLayoutsUserChannel));
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->channelAdmin().deleteChannel(corvane::testing::testPass(), kLayoutsUserChannel)));
    EXPECT_FALSE(service->session().isSelected(kLayoutsUserChannel));
    // Reads through a second store over the same preferences, so the check sees what was written
    // and not what the session holds in memory.
    corvane::services::DeviceStore store(prefs);
    const auto stored = corvane::testing::awaitTask(store.selectedChannels());
    ASSERT_TRUE(stored.ok());
    // Compared with the session's own list, since the selection can hold other channels besides
    // the deleted one.
    EXPECT_EQ(stored.value(), service->session().selectedChannels());
    EXPECT_EQ(reloads, 1);
    const Json body = bodyOf(commands("DeleteChannel").value(0));
    EXPECT_EQ(body["ChannelId"], TestOffice::userChannelA);
}

TEST_F(PageLayoutsTest, RenameDeviceKeepsTheDevicesLayoutAndSwitches) {
    // The row goes straight into the backend's state with a layout and a mute switch, so the test
    // can see whether a rename passes them on.
    corvane::backend::Device device;
    device.id = QStringLiteral("dev-1");
    device.name = QStringLiteral("Front PC");
    device.layoutId = kLayoutA;
    device.muteAllSounds = true;
    // The login signed in on it: a command never takes a row over.
    device.ownerLogin = QString::fromLatin1(TestOffice::ownerA);
    backend->state().account(QString::fromLatin1(TestOffice::accountA))->devices << device;
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->channelAdmin().renameDevice(corvane::testing::testPass(), QStringLiteral("   "))));
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->channelAdmin().renameDevice(corvane::testing::testPass(), QStringLiteral(" Lab PC "))));
    // The command carries all the device's preferences and not just the name, so the rename has to
    // read the current values and send them back: layout A and mute true come from the row above,
    // and " Lab PC " arrives trimmed.
    const Json body = bodyOf(commands("SetDevicePreferences").value(0));
    EXPECT_EQ(keysOf(body).mid(0, 7),
              (QStringList{"MessageName", "DeviceName", "MuteAllSoundsOnDevice", "UseDeviceLayout", "LayoutId",
                           "AllowNotifications", "OriginalVersion"}));
    EXPECT_EQ(body["DeviceName"], "Lab PC");
    EXPECT_EQ(body["LayoutId"], TestOffice::layoutA);
    EXPECT_EQ(body["MuteAllSoundsOnDevice"], true);
    EXPECT_EQ(body["UseDeviceLayout"], false);
    // The blank name was refused without a command, so the one counted is the accepted rename.
    EXPECT_EQ(commands("SetDevicePreferences").size(), 1);
}

// No device row is added here, so the read has nothing to return. Sending anyway would put values
// nobody chose into the layout and switch fields, which is why the rename stops, returns false and
// logs once.
TEST_F(PageLayoutsTest, RenameDeviceSendsNothingWhenTheDeviceCannotBeRead) {
    LogCapture log;
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->channelAdmin().renameDevice(corvane::testing::testPass(), QStringLiteral("Lab PC"))));
    EXPECT_TRUE(commands("SetDevicePreferences").isEmpty());
    EXPECT_EQ(log.countStartingWith("SetDevicePreferences ABORTED"), 1);
}

namespace {

struct ListedChannel {
    QString id;
    int type;
    QString layoutId;
};

// what is the text printed when a case fails; an empty layoutId in channels means that the channel
// carries none.
struct ChoiceCase {
    const char* what;
    QList<ListedChannel> channels;
    QString wantMain;       // "" for none
    QString wantEmergency;  // "" for none
};

}  // namespace

// The layout choice over channel lists the office backend does not hold, served from a loopback server.
TEST(PageLayoutChoiceTest, MainAndEmergencyLayoutsFollowTheirFallbacks) {
    // The main layout is sought in three steps: the send channel's own, then the first type 2
    // channel with one, then the first channel with one. In the second case L5 stands earlier in
    // the list, yet L2 wins because its channel has type 2. The emergency layout goes by type and
    // not by id: e2 is accepted as the first type 3 channel, and when e2 is empty the later e3 is
    // not tried.
    const QList<ChoiceCase> cases{
        {"the send channel's own layout", {{kLayoutsMaster, 2, "LM"}, {kLayoutsEmergency, 3, "LE"}}, "LM", "LE"},
        {"a listed send channel without a layout falls to the first master-type layout",
         {{kLayoutsUserChannel, 5, "L5"}, {kLayoutsMaster, 2, ""}, {"m2", 2, "L2"}, {kLayoutsEmergency, 3, ""}},
         "L2",
         ""},
        {"no master-type layout: the first channel with one",
         {{kLayoutsMaster, 2, ""}, {kLayoutsUserChannel, 5, "L5"}, {"e2", 3, "LE2"}},
         "L5",
         "LE2"},
        {"the first type-3 channel decides even when empty",
         {{kLayoutsMaster, 2, "LM"}, {"e2", 3, ""}, {"e3", 3, "LE3"}},
         "LM",
         ""},
        {"no channel carries a layout", {{kLayoutsMaster, 2, ""}, {kLayoutsEmergency, 3, ""}}, "", ""},
    };
    for (const ChoiceCase& c : cases) {
        // Server, preferences and service are new for each case, so no kept channel list reaches
        // the next one.
        corvane::testing::LoopbackHttpServer server;
        server.setHandler([&c](const corvane::testing::LoopbackHttpServer::Request& request) {
            // A body that does not parse becomes an empty object, matches neither message name and
            // gets an empty answer.
            const Json body =
                corvane::models::parseJson(std::string_view(request.body.constData(), size_t(request.body.size())))
                    .value_or(Json::object());
            Json answer = Json::object();
            if (body.value("MessageName", "") == "QueryChannelList") {
                // The items keep the order of the case, on which the word "first" in the fallbacks
                // depends.
                Json items = Json::array();
                for (const ListedChannel& ch : c.channels)
                    items.push_back(Json{{"ChannelId", ch.id.toStdString()},
                                         {"Name", "n"},
                                         {"Type", ch.type},
                                         {"LayoutId", ch.layoutId.toStdString()},
                                         {"Active", true}});
                answer["Items"] = items;
            } else if (body.value("MessageName", "") == "QueryLayout") {
                // Sends the requested id back as the layout's id, so the result shows which layout
                // the service chose to ask for.
                answer =
                    Json{{"LayoutId", body.value("AggregateId", "")}, {"Name", "Board"}, {"ItemSets", Json::array()}};
            }
            return corvane::testing::LoopbackHttpServer::Response::json(200, QByteArray::fromStdString(answer.dump()));
        });
        corvane::platform::MemoryPreferenceStore prefs;
        corvane::services::PageServiceEnvironment env;
        env.apiBase = server.baseUrl();
        // The coordinator is null, as no page is delivered in this test; the preferences are
        // declared before the service and so outlive it.
        SignalRPageService service(nullptr, std::make_unique<corvane::services::Session>(), prefs, env);
        // Makes the master channel the send channel, the one whose own layout is tried first.
        service.session().applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA,
                                                 TestOffice::masterA);
        service.session().accountId = QString::fromLatin1(TestOffice::accountA);
        // Gives the service its token and device without a connect, so no hub is needed for the
        // queries.
        service.adoptPreparedSession(QStringLiteral("token"), QStringLiteral("dev-1"), QStringLiteral("PC"));
        const auto main = corvane::testing::awaitTask(service.layouts().mainLayout());
        // A missing layout is compared as an empty string, which equals the "" in the case.
        EXPECT_EQ(main ? main->layoutId() : QString(), c.wantMain) << c.what;
        const auto emergency = corvane::testing::awaitTask(service.layouts().emergencyLayout());
        EXPECT_EQ(emergency ? emergency->layoutId() : QString(), c.wantEmergency) << c.what;
        // Ends the service while the server and the preferences of this round still exist.
        corvane::testing::awaitTask(service.dispose());
    }
}
