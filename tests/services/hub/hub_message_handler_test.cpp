// Decoding and dispatching the hub's "ReceiveMessage" pushes: the exact skip
// lines, the connection's ids and the account check, the channel rule on pages,
// acknowledgements, layout and channel notices, and self echoes by device hash.

#include "services/hub/hub_message_handler.h"

#include "services/app/ids.h"
#include "services/cloud/reconnect_health.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/hub/hub_connection_service.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace corvane::services {
namespace {

using models::Json;

// Written with a capital so that messages saying "dev-1" or "DEV-1" test the comparison without
// regard to case.
const QString kDevice = QStringLiteral("Dev-1");
const QString kHubAccount = QStringLiteral("acc-1");
const QString kMaster = QStringLiteral("chan-master");
const QString kEmergency = QStringLiteral("chan-emergency");

// Feeds messages straight into a HubMessageHandler whose session is a set of plain fields. The
// port's callbacks read and write those fields, and the handler's log and console output go to two
// separate lists.
class HubMessageHandlerTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and read its fields at each call, so a test changes the
    // session by assigning a field, even after the handler has been built.
    HubMessageHandlerTest() {
        port.deviceId = [this] { return device; };
        port.accountId = [this] { return asserted; };
        // The server's ids come from `applied`, so they are empty until a connection notice is
        // applied or a test sets them.
        port.serverAccountId = [this] { return applied.account; };
        port.tenantId = [this] { return applied.tenant; };
        port.connectionId = [this] { return applied.connection; };
        port.selection = [] { return QStringList{kMaster}; };
        port.emergencyChannelId = [] { return kEmergency; };
        port.applyConnectionCreated = [this](const HubConnectionIds& ids) {
            // Thrown before anything is stored, so a failed apply leaves the previous ids and the
            // count unchanged.
            if (throwOnApply) throw std::runtime_error("session refused the ids");
            applied = ids;
            ++applyCount;
        };
        handler = std::make_unique<HubMessageHandler>(
            hub, port, coordinator, nullptr, [this](const QString& l) { lines << l; },
            [this](const QString& l) { console << l; });
    }

    // Wraps the message as the hub does: a list of arguments whose first entry is the JSON as
    // text. Calls with other shapes go to onReceiveMessage directly.
    void receive(const Json& message) { handler->onReceiveMessage(Json::array({message.dump()})); }

    QString device = kDevice;
    // The account this device claims to belong to, as opposed to the one the server reports in
    // `applied`.
    QString asserted = kHubAccount;
    HubConnectionIds applied;
    int applyCount = 0;
    bool throwOnApply = false;
    HubSessionPort port;
    DeliveryCoordinator coordinator;
    // Never connected: the tests hand the handler each message themselves.
    ReconnectHealth health;
    // It takes a reference to `health`, which is therefore declared first. The handler is declared
    // after the hub, port and coordinator, so it is destroyed before them.
    HubConnectionService hub{health, nullptr, QUrl(), nullptr, [](const QString&) {}};
    std::unique_ptr<HubMessageHandler> handler;
    QStringList lines;
    QStringList console;
};

// Each row gives a raw argument list and the single line it must produce. The key "MessageName"
// has to match exactly: "messagename" leaves the name empty. An object in place of text is still
// accepted and gets as far as its name.
TEST_F(HubMessageHandlerTest, MalformedMessagesAreSkippedWithTheirLines) {
    struct Case {
        const char* name;
        Json arguments;
        QString line;
    };
    const std::vector<Case> cases = {
        {"no arguments", Json::array(), "ReceiveMessage with no arguments — skipped."},
        {"arguments not a list", Json::object(), "ReceiveMessage with no arguments — skipped."},
        {"not JSON", Json::array({"{not json"}), "Payload is not a JSON object — skipped."},
        {"a JSON array", Json::array({"[1,2]"}), "Payload is not a JSON object — skipped."},
        {"a number", Json::array({42}), "Payload is not a JSON object — skipped."},
        {"empty text", Json::array({""}), "Payload is not a JSON object — skipped."},
        {"unknown name", Json::array({R"({"MessageName":"NotifySomethingElse"})"}),
         "Unhandled MessageName \"NotifySomethingElse\" — skipped."},
        {"name in another case", Json::array({R"({"messagename":"NotifyLayoutChanged"})"}),
         "Unhandled MessageName \"\" — skipped."},
        {"an object argument uses its text form", Json::array({Json{{"MessageName", "Nope"}}}),
         "Unhandled MessageName \"Nope\" — skipped."},
    };
    for (const auto& c : cases) {
        lines.clear();
        handler->onReceiveMessage(c.arguments);
        // Comparing the whole list also proves that no second line is written for the same
        // message.
        EXPECT_EQ(lines, QStringList{c.line}) << c.name;
    }

    lines.clear();
    // The exception comes from the session's own callback. It must end as a log line and not leave
    // the handler, where it would reach the code that delivers hub messages.
    throwOnApply = true;
    receive({{"MessageName", "NotifyConnectionCreated"},
             {"Connections", Json::array({Json{{"DeviceId", "dev-1"}, {"AccountId", "acc-1"}}})}});
    EXPECT_EQ(lines, QStringList{"ERROR handling ReceiveMessage (skipped): session refused the ids"});
}

TEST_F(HubMessageHandlerTest, ConnectionCreatedForThisDeviceSetsTheIdsAndChecksTheAccount) {
    QSignalSpy created(handler.get(), &HubMessageHandler::connectionCreated);
    QSignalSpy mismatch(handler.get(), &HubMessageHandler::accountMismatchChanged);

    receive({{"MessageName", "NotifyConnectionCreated"},
             {"OriginAccountId", "acc-1"},
             {"Connections", Json::array({Json{{"DeviceId", "other"}}})}});
    EXPECT_EQ(lines.last(), "NotifyConnectionCreated for another device — ignored (not our DeviceId).");
    // A notice about another device must leave the session's ids alone.
    EXPECT_EQ(applyCount, 0);
    EXPECT_TRUE(created.isEmpty());

    // No "AccountId": the origin account; the device id compared without regard to case.
    lines.clear();
    // The list also holds "junk", which is not an object; it is passed over and the search goes on
    // to the entry that matches.
    receive({{"MessageName", "NotifyConnectionCreated"},
             {"OriginAccountId", "acc-1"},
             {"OriginTenantId", "corvane"},
             {"Connections", Json::array({"junk", Json{{"DeviceId", "dev-1"},
                                                       {"AccountId", nullptr},
                                                       {"UserId", "u-7"},
                                                       {"ConnectionId", "conn-9"}}})}});
    EXPECT_EQ(applied.account, "acc-1");
    EXPECT_EQ(applied.tenant, "corvane");
    // The session gets its own spelling "Dev-1", not the "dev-1" from the message.
    EXPECT_EQ(applied.device, kDevice);
    EXPECT_EQ(applied.connection, "conn-9");
    EXPECT_EQ(lines, (QStringList{"NotifyConnectionCreated: AccountId=acc-1 TenantId=corvane UserId=u-7 DeviceId=Dev-1 "
                                  "ConnectionId=conn-9",
                                  "Account match OK (\"acc-1\") — group hash will line up. ✅"}));
    EXPECT_EQ(created.size(), 1);
    EXPECT_FALSE(handler->accountMismatch());

    // The server groups this connection under another account: a warning state, not a quiet "Connected".
    lines.clear();
    receive({{"MessageName", "NotifyConnectionCreated"},
             {"Connections", Json::array({Json{{"DeviceId", "DEV-1"}, {"AccountId", "acc-2"}}})}});
    EXPECT_EQ(
        lines.last(),
        "⚠️⚠️⚠️ ACCOUNT MISMATCH: we asserted Account=\"acc-1\" but the server says AccountId=\"acc-2\". "
        "Group "
        "hashes will NOT line up — we will receive NOTHING. Fix the Account claim.");
    EXPECT_TRUE(handler->accountMismatch());
    // One signal so far: the earlier matching notice changed nothing, so it emitted none.
    ASSERT_EQ(mismatch.size(), 1);
    EXPECT_TRUE(mismatch.first().first().toBool());

    // A later notice with the right account lifts the warning, and this second change is signalled
    // too.
    receive({{"MessageName", "NotifyConnectionCreated"},
             {"Connections", Json::array({Json{{"DeviceId", "dev-1"}, {"AccountId", "acc-1"}}})}});
    EXPECT_FALSE(handler->accountMismatch());
    EXPECT_EQ(mismatch.size(), 2);
}

// Builds a page with the same value as message id and signal id. The device that created it
// differs from the origin device, so a test can tell which of them is reported as the sender.
Json hubPage(const QString& id, const QString& channel, const QString& origin = QStringLiteral("dev-9")) {
    return Json{{"Id", id.toStdString()},
                {"MessageName", "NotifySignalBroadcasted"},
                {"OriginDeviceId", origin.toStdString()},
                {"SignalId", id.toStdString()},
                {"CreatedOnDevice", "dev-created"},
                {"Message", "Room 1 ready"},
                {"Channels", Json::array({channel.toStdString()})},
                {"Acknowledgments", Json::array()}};
}

// With "chan-master" selected and "chan-emergency" as the emergency channel, p1 and p2 are kept
// and p3 is dropped. Each arrival is written to the console with its outcome, while the log
// explains the reason with the channels compared.
TEST_F(HubMessageHandlerTest, PagesPassTheChannelRuleBeforeTheCoordinator) {
    QSignalSpy pages(&coordinator, &DeliveryCoordinator::pages);
    QSignalSpy senders(handler.get(), &HubMessageHandler::pageAccepted);
    receive(hubPage("p1", kMaster));
    receive(hubPage("p2", kEmergency, QString()));  // emergency, though not selected
    receive(hubPage("p3", "chan-other"));
    EXPECT_EQ(console, (QStringList{"[arrival] transport=cloud outcome=delivered signalId=p1 channels=[chan-master]",
                                    "[arrival] transport=cloud outcome=delivered signalId=p2 channels=[chan-emergency]",
                                    "[arrival] transport=cloud outcome=filtered signalId=p3 channels=[chan-other]"}));
    EXPECT_EQ(lines,
              (QStringList{"PAGE kept \"Room 1 ready\" channels=[chan-master]",
                           "PAGE kept \"Room 1 ready\" channels=[chan-emergency]",
                           "PAGE dropped: channels=[chan-other] selected={chan-master} emergency=chan-emergency"}));
    // The dropped page emits no sender, so there are two entries for three arrivals.
    ASSERT_EQ(senders.size(), 2);
    EXPECT_EQ(senders[0].first().toString(), "dev-9");
    // This page has an empty origin, so the device that created it is named instead.
    EXPECT_EQ(senders[1].first().toString(), "dev-created");
    ASSERT_TRUE(corvane::testing::waitForCount(pages, 2));
    // An exact count after the wait, so a dropped page that still reached the coordinator would be
    // noticed.
    EXPECT_EQ(pages.size(), 2);
}

TEST_F(HubMessageHandlerTest, AcknowledgementsAreLoggedAndDelivered) {
    QSignalSpy acks(&coordinator, &DeliveryCoordinator::acks);
    receive({{"MessageName", "NotifySignalAcknowledged"},
             {"SignalId", "p1"},
             {"Channels", Json::array({"chan-master"})},
             {"AcknowledgedFromDeviceName", "Front desk"},
             {"Acknowledgments", Json::array({Json{{"UserId", "u"}, {"DeviceId", "d"}}})}});
    // The number after "acks=" is the length of the message's acknowledgement list, here one
    // entry.
    EXPECT_EQ(lines, QStringList{"ACK ⇐ signal=p1 from=\"Front desk\" acks=1"});
    ASSERT_TRUE(corvane::testing::waitForCount(acks, 1));
}

// Unlike "MessageName", the fields inside these notices are found in any letter case: "layoutid",
// "channelId" and "LAYOUTID" all work. A notice whose origin is this device is logged but not
// signalled, because the edit was made here.
TEST_F(HubMessageHandlerTest, LayoutAndChannelNotices) {
    QSignalSpy layouts(handler.get(), &HubMessageHandler::layoutChanged);
    QSignalSpy created(handler.get(), &HubMessageHandler::channelCreated);
    QList<ChannelChange> changed;
    QObject::connect(handler.get(), &HubMessageHandler::channelChanged, [&](const ChannelChange& c) { changed << c; });
    receive({{"MessageName", "NotifyLayoutChanged"}, {"OriginDeviceId", "Dev-1"}, {"LayoutId", "L1"}});
    receive({{"MessageName", "NotifyLayoutChanged"}, {"originDeviceId", "dev-9"}, {"layoutid", "L2"}});
    receive({{"MessageName", "NotifyLayoutChanged"}, {"OriginDeviceId", "dev-9"}});
    receive({{"MessageName", "NotifyChannelCreated"}, {"OriginDeviceId", "Dev-1"}, {"ChannelId", "c1"}});
    receive({{"MessageName", "NotifyChannelCreated"}, {"originDeviceId", "dev-9"}, {"channelId", "c2"}});
    receive(
        {{"MessageName", "NotifyChannelChanged"}, {"channelid", "c3"}, {"LAYOUTID", "L3"}, {"OriginDeviceId", "x"}});
    // Six messages give five lines, as the channel change is passed on by its signal without being
    // logged.
    EXPECT_EQ(lines,
              (QStringList{"NotifyLayoutChanged (own edit) — skipped.",
                           "NotifyLayoutChanged ⇐ layout=L2 (remote) — notifying screens.",
                           "NotifyLayoutChanged with no LayoutId — skipped.",
                           "NotifyChannelCreated (own) — local cache already refreshed.",
                           "NotifyChannelCreated ⇐ channel=c2 (remote) — refreshing channel name/live caches."}));
    ASSERT_EQ(layouts.size(), 1);
    EXPECT_EQ(layouts.first().first().toString(), "L2");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.first().first().toString(), "c2");
    ASSERT_EQ(changed.size(), 1);
    const ChannelChange change = changed.first();
    EXPECT_EQ(change.channelId, "c3");
    EXPECT_EQ(change.layoutId, "L3");
    EXPECT_EQ(change.originDeviceId, "x");
}

TEST_F(HubMessageHandlerTest, DeviceEchoesAreSelfByTheDeviceHash) {
    // Sets the server's account without a connection notice. The tenant stays empty, and a hash
    // made with "corvane" is still recognised as this device.
    applied.account = QStringLiteral("server-acc");
    QList<DeviceEcho> echoes;
    QObject::connect(handler.get(), &HubMessageHandler::deviceEcho, [&](const DeviceEcho& e) { echoes << e; });
    const QString hash = deviceSelfHash(QStringLiteral("server-acc"), kDevice, QStringLiteral("corvane"));
    receive({{"MessageName", "NotifyDeviceChanged"},
             {"DeviceId", hash.toUpper().toStdString()},
             {"SelectedChannels", Json::array({"a", nullptr, "", "b"})},
             {"ActiveChannelId", "a"},
             {"Name", "Front"}});
    // This hash is built from the claimed account "acc-1" instead of "server-acc".
    receive({{"MessageName", "NotifyDeviceSignedIn"},
             {"DeviceId", deviceSelfHash(kHubAccount, kDevice, QStringLiteral("corvane")).toStdString()}});
    ASSERT_EQ(echoes.size(), 2);
    EXPECT_TRUE(echoes[0].isSelf);
    // The null and the empty string among the selected channels are left out, and the order of the
    // others is kept.
    EXPECT_EQ(echoes[0].selected, (QStringList{"a", "b"}));
    EXPECT_EQ(echoes[0].activeChannelId, "a");
    EXPECT_EQ(echoes[0].messageName, "NotifyDeviceChanged");
    // The server's account wins over the asserted one, so this hash names another device.
    EXPECT_FALSE(echoes[1].isSelf);
    EXPECT_EQ(echoes[1].messageName, "NotifyDeviceSignedIn");
}

}  // namespace
}  // namespace corvane::services
