// The senders against the local backend, asserting on what it received.

#include "services/page/page_fixture.h"
#include "services/window/window_log_capture.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using corvane::models::Json;
using corvane::models::NotifySignalBroadcasted;
using corvane::models::SignalFields;
using corvane::models::Timestamp;
using corvane::services::PageRequest;
using corvane::services::PageSendResult;
using LogCapture = corvane::testing::WindowLogCapture;
using corvane::testing::PageFixture;
using corvane::testing::TestOffice;
using std::chrono::milliseconds;

namespace {

// The master channel is the expected target when no override, selection or emergency decides
// otherwise. The user channel stands for an ordinary channel that a test must select before a page
// may go to it.
const QString kSendersMaster = QString::fromLatin1(TestOffice::masterA);
const QString kSendersEmergency = QString::fromLatin1(TestOffice::emergencyA);
const QString kSendersUserChannel = QString::fromLatin1(TestOffice::userChannelA);

// The keys expected after a command's own keys. They are compared as a list, so moving one entry
// fails a test even though the JSON would hold the same data.
const QStringList kEnvelopeKeys = {"Created",     "MessageId", "CorrelationId", "CausationId",
                                   "TenantId",    "AccountId", "UserId",        "DeviceId",
                                   "Application", "Active",    "MessageType",   "DeviceIdentity"};

// Own keys come first and the envelope follows. The five page keys, for example, give an expected
// list of seventeen.
QStringList withEnvelopeKeys(QStringList own) { return own + kEnvelopeKeys; }

}  // namespace

using SenderTest = PageFixture;

// Checks one page body key by key. Type checks stand beside the value checks for the whole-number
// fields because a JSON 0.0 could compare equal to 0.
TEST_F(SenderTest, APageCarriesItsKeysAndTheEnvelopeInOrderWithTheirTypes) {
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->broadcast({"Dr. Lee", "Room 2", "Now"}, "Dr. Lee Room 2 Now", std::nullopt, {"2"}, {})));
    const auto sent = commands("BroadcastSignal");
    // An ASSERT, since sent[0] is read next and an empty list would crash the run instead of
    // failing the test.
    ASSERT_EQ(sent.size(), 1);
    const Json body = bodyOf(sent[0]);
    EXPECT_EQ(keysOf(body), withEnvelopeKeys({"MessageName", "SignalId", "Message", "ComposedMessage", "ChannelIds"}));
    EXPECT_EQ(body["MessageName"], "BroadcastSignal");
    EXPECT_EQ(body["Message"], "Dr. Lee Room 2 Now");
    // With no override and nothing selected by the test, the master channel is the only target.
    EXPECT_EQ(body["ChannelIds"], Json::array({kSendersMaster.toStdString()}));
    // A version 4 UUID in lower case: the third group starts with 4 and the fourth with 8, 9, a or
    // b. The anchors also reject the braces that QUuid::toString() adds by default.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(QString::fromStdString(body["SignalId"].get<std::string>()))
                    .hasMatch());

    // Three values, one sound, no tags.
    const Json& items = body["ComposedMessage"];
    ASSERT_EQ(items.size(), 3u);
    // A sound belongs to the value at the same index. The single "2" goes to "Dr. Lee", and the
    // two values without one are expected to say "none" rather than repeat it or drop the key.
    const char* sounds[] = {"2", "none", "none"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(keysOf(items[i]),
                  QStringList({"MessageName", "SortOrder", "Value", "Sound", "Tag", "Active", "MessageType"}));
        EXPECT_EQ(items[i]["MessageName"], "LayoutItem");
        EXPECT_TRUE(items[i]["SortOrder"].is_number_integer());
        EXPECT_EQ(items[i]["SortOrder"], i);
        EXPECT_EQ(items[i]["Sound"], sounds[i]);
        // The tag list was empty, so each item still carries the Tag key with an empty string.
        EXPECT_EQ(items[i]["Tag"], "");
        EXPECT_EQ(items[i]["Active"], true);
        EXPECT_EQ(items[i]["MessageType"], 5);
    }

    // An exact match needs the creation time to come from a clock the test setup holds still. The
    // format is UTC with six fraction digits.
    EXPECT_EQ(body["Created"], "2026-12-14T10:00:00.123456Z");
    const std::string id = body["MessageId"].get<std::string>();
    // rfind with position 0 can only match at the start, so this is a prefix test. The size below
    // is the four characters of "cmd_" plus a 36-character hyphenated UUID.
    EXPECT_EQ(id.rfind("cmd_", 0), 0u);
    EXPECT_EQ(id.size(), 4u + 36u);
    // A command sent by the user starts its own chain: correlation and causation both repeat its
    // message id.
    EXPECT_EQ(body["CorrelationId"], id);
    EXPECT_EQ(body["CausationId"], id);
    EXPECT_EQ(body["TenantId"], "corvane");
    EXPECT_EQ(body["AccountId"], TestOffice::accountA);
    // No user id has been reported to the session yet, so the key is present but empty. The next
    // test shows it filled.
    EXPECT_EQ(body["UserId"], "");
    EXPECT_EQ(body["DeviceId"], "dev-1");
    EXPECT_TRUE(body["Application"].is_number_integer());
    EXPECT_EQ(body["Application"], 0);
    EXPECT_TRUE(body["Active"].is_boolean());
    EXPECT_EQ(body["Active"], true);
    EXPECT_TRUE(body["MessageType"].is_number_integer());
    EXPECT_EQ(body["MessageType"], 0);
    // The nested object repeats the flat DeviceId, AccountId and TenantId, and both places have to
    // agree.
    const Json& identity = body["DeviceIdentity"];
    EXPECT_EQ(keysOf(identity), QStringList({"DeviceId", "Account"}));
    EXPECT_EQ(identity["DeviceId"], "dev-1");
    EXPECT_EQ(keysOf(identity["Account"]), QStringList({"AccountId", "TenantId"}));
    EXPECT_EQ(identity["Account"]["AccountId"], TestOffice::accountA);
    EXPECT_EQ(identity["Account"]["TenantId"], "corvane");

    // Exactly the two headers; the token in the header only.
    EXPECT_EQ(sent[0].header("Authorization").value_or(""), "Bearer " + token.toUtf8());
    EXPECT_EQ(sent[0].header("Content-Type").value_or(""), "application/json");
    EXPECT_FALSE(sent[0].header("Accept"));
    EXPECT_FALSE(sent[0].body.contains(token.toUtf8()));
}

TEST_F(SenderTest, TheServersIdsWinInTheEnvelope) {
    // The ids reported with the connection replace the earlier ones: the tenant changes from
    // "corvane" to "tenant-x" in the flat key and in the nested account, and the empty user id
    // becomes "user-7".
    service->session().applyConnectionCreated(TestOffice::accountA, "conn", "dev-1", "tenant-x", "user-7");
    // The forced 200 keeps the result independent of what the backend makes of the changed tenant.
    backend->setRouteRule("/command", corvane::backend::RouteRule::forceStatus(200));
    ASSERT_TRUE(corvane::testing::awaitTask(service->broadcast({}, "typed", std::nullopt)));
    const Json body = bodyOf(commands("BroadcastSignal").last());
    // A page typed as plain text has no values, and its item list is sent as an empty array, not
    // as null or a missing key.
    EXPECT_EQ(body["ComposedMessage"], Json::array());
    EXPECT_EQ(body["TenantId"], "tenant-x");
    EXPECT_EQ(body["UserId"], "user-7");
    EXPECT_EQ(body["DeviceIdentity"]["Account"]["TenantId"], "tenant-x");
}

// An override that cannot be used does not stop the page. It falls back to the master channel and
// is still posted, so each row expects success and differs only in the target.
TEST_F(SenderTest, AnOverrideIsTakenOnlyWhenSelectedAndVisibleHere) {
    struct Case {
        const char* name;
        QString overrideId;
        bool select;
        bool deleteHere;
        QString expected;
    };
    // The order of the rows matters. They share one service, and the deletion noted in the third
    // row is not undone, so the row that needs the user channel visible has to run first.
    const std::vector<Case> cases = {
        {"selected and visible", kSendersUserChannel, true, false, kSendersUserChannel},
        {"not selected", kSendersUserChannel, false, false, kSendersMaster},
        {"deleted here", kSendersUserChannel, true, true, kSendersMaster},
        {"empty", "", true, false, kSendersMaster},
    };
    for (const auto& c : cases) {
        // The selection is set anew for each row, which keeps the first row's choice from leaking
        // into the "not selected" one.
        service->session().setSelectedChannels(c.select ? QStringList{kSendersUserChannel} : QStringList{});
        if (c.deleteHere) service->channels().noteDeleted(kSendersUserChannel);
        ASSERT_TRUE(corvane::testing::awaitTask(service->broadcast({"a"}, "a", c.overrideId))) << c.name;
        // last() picks this row's post, as the backend's record is not cleared between rows.
        EXPECT_EQ(bodyOf(commands("BroadcastSignal").last())["ChannelIds"], Json::array({c.expected.toStdString()}))
            << c.name;
    }
}

// The waits add up on the fake clock: the first post is at 0, the second after 1000 ms, and the
// third after a further 3000 ms, so at 4000. When the third post fails as well, the send gives up
// and returns false without another wait.
TEST_F(SenderTest, RetriesTwiceAfterOneAndThreeSecondsWithTheSameBytes) {
    struct Case {
        const char* name;
        int failures;
        bool posted;
        QList<milliseconds> waits;
        QList<milliseconds> postedAt;
    };
    const std::vector<Case> cases = {
        {"first post taken", 0, true, {}, {milliseconds(0)}},
        {"second post taken", 1, true, {milliseconds(1000)}, {milliseconds(0), milliseconds(1000)}},
        {"third post taken",
         2,
         true,
         {milliseconds(1000), milliseconds(3000)},
         {milliseconds(0), milliseconds(1000), milliseconds(4000)}},
        {"three failures",
         3,
         false,
         {milliseconds(1000), milliseconds(3000)},
         {milliseconds(0), milliseconds(1000), milliseconds(4000)}},
    };
    for (const auto& c : cases) {
        // The rows share one backend and one set of recorders, so all of them start afresh here.
        // Without the clock reset the "third post taken" row would begin at 1000, where the row
        // before it stopped, and its expected times would not match.
        backend->clearRequests();
        backend->clearRouteRules();
        waits.clear();
        commandTimes.clear();
        fakeClock = milliseconds(0);
        if (c.failures > 0) failCommand("BroadcastSignal", c.failures);
        EXPECT_EQ(corvane::testing::awaitTask(service->broadcast({"Room 1"}, "Room 1")), c.posted) << c.name;
        EXPECT_EQ(waits, c.waits) << c.name;
        EXPECT_EQ(commandTimes, c.postedAt) << c.name;
        const auto sent = commands("BroadcastSignal");
        // One post per expected time. This also guards the sent[0] reads in the loop below.
        ASSERT_EQ(sent.size(), c.postedAt.size()) << c.name;
        for (const auto& r : sent) {
            // Equal bytes mean equal SignalId, MessageId and Created. The body therefore has to be
            // built once, before the first post, and not again for each attempt.
            EXPECT_EQ(r.body, sent[0].body) << c.name;
            EXPECT_EQ(r.header("Authorization"), sent[0].header("Authorization")) << c.name;
        }
    }
}

// Even the success codes 201 and 204 count as failures; only an exact 200 is taken. An
// acknowledgement serves as the probe because it is posted once, so no retry waits come into play.
TEST_F(SenderTest, StatusesOtherThan200AreFailures) {
    for (int status : {201, 204, 401, 500}) {
        backend->setRouteRule("/command", corvane::backend::RouteRule::forceStatus(status));
        EXPECT_FALSE(corvane::testing::awaitTask(service->acknowledge(kSendersMaster, "sig", 0))) << status;
    }
}

// A 403 to a command any login sends from its own computer means the backend no longer takes
// this login here: the session has ended, and posting again cannot help. A setup command's 403
// only refuses the caller's role.
TEST_F(SenderTest, A403ToTheComputersOwnCommandEndsTheSessionAndIsNotPostedAgain) {
    // Here `posts` is how many times the command must reach the backend, and `ended` how many
    // times sessionExpired must fire. The 500 row is the contrast: it uses up all three attempts
    // and leaves the session alone.
    struct Row {
        const char* what;
        const char* command;
        int status;
        std::function<QCoro::Task<bool>()> send;
        int posts;
        int ended;
    };
    const Row rows[] = {
        {"a page refused 403", "BroadcastSignal", 403, [this] { return service->broadcast({"Room 1"}, "Room 1"); }, 1,
         1},
        {"an acknowledgement refused 403", "AcknowledgeSignal", 403,
         [this] { return service->acknowledge(kSendersMaster, "sig", 0); }, 1, 1},
        {"a setup command refused 403", "RenameChannel", 403,
         [this] {
             return service->channelAdmin().renameChannel(corvane::testing::testPass(), kSendersUserChannel,
                                                          "Hygiene 2");
         },
         1, 0},
        {"a page refused 500", "BroadcastSignal", 500, [this] { return service->broadcast({"Room 1"}, "Room 1"); }, 3,
         0},
    };
    // The service is not rebuilt between rows. The acknowledgement is still posted after the first
    // row has ended the session, so sessionExpired tells the listeners but does not by itself take
    // the token away.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        backend->clearRequests();
        backend->clearRouteRules();
        // The part after '#' limits the forced status to the one command named in the row.
        backend->setRouteRule(QStringLiteral("/command#") + QLatin1String(row.command),
                              corvane::backend::RouteRule::forceStatus(row.status));
        // A new spy for each row counts only that row's signals. It is read right after the send
        // returns, so a signal that arrived later would be missed and fail the test.
        QSignalSpy ended(&service->events(), &corvane::services::PageEvents::sessionExpired);
        EXPECT_FALSE(corvane::testing::awaitTask(row.send()));
        EXPECT_EQ(commands(QString::fromLatin1(row.command)).size(), row.posts);
        EXPECT_EQ(ended.count(), row.ended) << "told before the send returned";
    }
}

// One send keeps the token it started with. A token adopted between two attempts serves later
// sends, and the retry must match the first post in its header too.
TEST_F(SenderTest, ATokenRefreshedDuringTheWaitsIsNotTakenUp) {
    failCommand("BroadcastSignal", 1);
    const QString fresh = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA, 3600);
    // The delay hook runs after the first post has failed and before the second one goes out,
    // which is exactly the moment to swap the token. It then waits for zero fake time so that the
    // retry follows at once.
    service->waits().delay = [this, fresh](milliseconds) {
        service->adoptPreparedSession(fresh, "dev-1", "Front PC");
        return fakeWait(this, milliseconds(0));
    };
    ASSERT_TRUE(corvane::testing::awaitTask(service->broadcast({"Room 1"}, "Room 1")));
    const auto sent = commands("BroadcastSignal");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].header("Authorization").value_or(""), "Bearer " + token.toUtf8());
}

// The twin is the copy of the page handed to the peers directly. It must go out once, before the
// first post, and carry the same ids, time and items as the command.
TEST_F(SenderTest, ThePageTwinReachesThePeersBeforeThePostAndMatchesTheCommand) {
    // Three failures use up every attempt. The send returns false, yet the peers have had the
    // page, and only once in spite of the three posts.
    failCommand("BroadcastSignal", 3);
    EXPECT_FALSE(corvane::testing::awaitTask(
        service->broadcast({"Room 2", "Ready"}, "Room 2: Ready", std::nullopt, {"3"}, {"", "status;id=ready;"})));
    ASSERT_EQ(peerPages.size(), 1);
    // Each entry is the number of commands the backend had received when a peer send took place. A
    // single 0 shows that the twin left before the first post.
    EXPECT_EQ(commandsSeenAtPeerSend, QList<qsizetype>({0}));
    const Json body = bodyOf(commands("BroadcastSignal").first());
    const NotifySignalBroadcasted& twin = peerPages.first();
    EXPECT_EQ(twin.messageName(), "NotifySignalBroadcasted");
    // The twin's own id and its signal id are both the command's SignalId, which lets a receiver
    // recognise the two copies as one page.
    EXPECT_EQ(twin.id().toStdString(), body["SignalId"]);
    EXPECT_EQ(twin.signalId().toStdString(), body["SignalId"]);
    EXPECT_EQ(twin.originAccountId(), TestOffice::accountA);
    EXPECT_EQ(twin.originTenantId(), "corvane");
    EXPECT_EQ(twin.originDeviceId(), "dev-1");
    EXPECT_EQ(twin.createdOnDevice(), "dev-1");
    EXPECT_EQ(twin.createdByUser(), "");
    EXPECT_EQ(twin.version(), 0);
    EXPECT_EQ(twin.message(), "Room 2: Ready");
    EXPECT_EQ(twin.channels(), QStringList({kSendersMaster}));
    EXPECT_TRUE(twin.acknowledgments().isEmpty());
    // To the microsecond.
    ASSERT_TRUE(twin.created());
    EXPECT_EQ(twin.created()->toIsoUtc().toStdString(), body["Created"]);
    ASSERT_EQ(twin.composedMessage().size(), 2);
    EXPECT_EQ(twin.composedMessage()[0].value(), "Room 2");
    EXPECT_EQ(twin.composedMessage()[0].sound(), "3");
    EXPECT_EQ(twin.composedMessage()[1].sortOrder(), 1);
    // The second value had no sound of its own, so the twin says "none" just as the command does.
    EXPECT_EQ(twin.composedMessage()[1].sound(), "none");
    EXPECT_EQ(twin.composedMessage()[1].tag(), "status;id=ready;");
}

TEST_F(SenderTest, ARetryOfAFailedPageSendsTheSamePageOnce) {
    // This uses up the three attempts of the first send only, so the two retries further down meet
    // a backend that accepts them.
    failCommand("BroadcastSignal", 3);
    PageRequest request;
    request.values = {"Room 3"};
    request.message = "Room 3";
    const PageSendResult failed = corvane::testing::awaitTask(service->sendPage(request));
    ASSERT_FALSE(failed.posted);
    // A failed result still carries the signal id and the channel, because the caller needs both
    // to send the same page again.
    ASSERT_FALSE(failed.signalId.isEmpty());
    EXPECT_EQ(failed.channelId, kSendersMaster);

    // The retry is the same request with two additions: the id makes it the same page, and the
    // override names the channel the failed send had resolved.
    PageRequest retry = request;
    retry.resendSignalId = failed.signalId;
    retry.channelIdOverride = failed.channelId;
    const PageSendResult first = corvane::testing::awaitTask(service->sendPage(retry));
    // Sending the retry a second time must also report success, even though the backend already
    // holds the page.
    const PageSendResult second = corvane::testing::awaitTask(service->sendPage(retry));
    EXPECT_TRUE(first.posted);
    EXPECT_TRUE(second.posted);
    EXPECT_EQ(first.signalId, failed.signalId);

    // Peers got the one id each time (their coordinators keep the first), the backend one page.
    ASSERT_EQ(peerPages.size(), 3);
    for (const auto& page : peerPages) EXPECT_EQ(page.signalId(), failed.signalId);
    int pages = 0;
    // The comparison adds 1 for each stored page with this id and 0 for the others, so a duplicate
    // would give 2.
    for (const auto& s : backend->state().account(TestOffice::accountA)->pages) pages += s.id == failed.signalId;
    EXPECT_EQ(pages, 1);

    // A new send is a new page.
    const PageSendResult fresh = corvane::testing::awaitTask(service->sendPage(request));
    EXPECT_NE(fresh.signalId, failed.signalId);
}

TEST_F(SenderTest, TheEmergencyGoesToTheEmergencyChannelEvenWhenNotSelected) {
    // Taken out of the selection first, and checked, so that the emergency page cannot succeed
    // merely because its channel happened to be selected.
    service->session().removeFromSelection(kSendersEmergency);
    ASSERT_FALSE(service->session().isSelected(kSendersEmergency));
    ASSERT_TRUE(corvane::testing::awaitTask(service->broadcastEmergency("Fire in Room 2")));
    const Json body = bodyOf(commands("BroadcastSignal").last());
    // The "EMERGENCY: " prefix is added to the message text only. The single item keeps the bare
    // text, as the check on its Value shows.
    EXPECT_EQ(body["Message"], "EMERGENCY: Fire in Room 2");
    EXPECT_EQ(body["ChannelIds"], Json::array({kSendersEmergency.toStdString()}));
    ASSERT_EQ(body["ComposedMessage"].size(), 1u);
    EXPECT_EQ(body["ComposedMessage"][0]["Value"], "Fire in Room 2");
    EXPECT_EQ(body["ComposedMessage"][0]["Sound"], "none");
    EXPECT_EQ(body["ComposedMessage"][0]["Tag"], "");
    ASSERT_EQ(peerPages.size(), 1);
    EXPECT_EQ(peerPages[0].message(), "EMERGENCY: Fire in Room 2");
    EXPECT_EQ(commandsSeenAtPeerSend, QList<qsizetype>({0}));
}

// A room state names the channel it would like, but that channel is used only while it is selected
// here. The same call before and after the selection shows the page moving from the master channel
// to the user channel.
TEST_F(SenderTest, RoomStatesAndPresenceGoToTheRoomStateChannelOnlyWhenFollowedHere) {
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->broadcastRoomState(kSendersUserChannel, "Room 2", "ready", "Ready", true)));
    Json body = bodyOf(commands("BroadcastSignal").last());
    // Not selected here: the send channel instead.
    EXPECT_EQ(body["ChannelIds"], Json::array({kSendersMaster.toStdString()}));
    EXPECT_EQ(body["Message"], "Room 2: Ready");
    EXPECT_EQ(body["ComposedMessage"][0]["Value"], "Room 2");
    EXPECT_EQ(body["ComposedMessage"][0]["Tag"], "");
    EXPECT_EQ(body["ComposedMessage"][1]["Value"], "Ready");
    // The tag is built from the state id, with "alert;" added when the last argument is true.
    // "ready" with true gives this text; "turning", sent below without that argument, gives
    // "status;id=turning;".
    EXPECT_EQ(body["ComposedMessage"][1]["Tag"], "status;id=ready;alert;");
    // Room states make no sound, and this holds for the alert form too.
    EXPECT_EQ(body["ComposedMessage"][1]["Sound"], "none");

    service->session().setSelectedChannels({kSendersUserChannel});
    ASSERT_TRUE(
        corvane::testing::awaitTask(service->broadcastRoomState(kSendersUserChannel, "Room 2", "turning", "Turning")));
    body = bodyOf(commands("BroadcastSignal").last());
    EXPECT_EQ(body["ChannelIds"], Json::array({kSendersUserChannel.toStdString()}));
    EXPECT_EQ(body["ComposedMessage"][1]["Tag"], "status;id=turning;");

    const Timestamp now = Timestamp::now();
    const corvane::models::Presence presence({.kind = corvane::models::PresenceKind::staff,
                                              .name = "Anna",
                                              .room = QStringLiteral("Room 2"),
                                              .since = now,
                                              .movedAt = now});
    ASSERT_TRUE(corvane::testing::awaitTask(service->broadcastPresence(std::nullopt, presence)));
    body = bodyOf(commands("BroadcastSignal").last());
    // No room-state channel given: the master channel, which is selected.
    EXPECT_EQ(body["ChannelIds"], Json::array({kSendersMaster.toStdString()}));
    EXPECT_EQ(body["ComposedMessage"][0]["Sound"], "none");
    // Only part of the tag is checked, so its full layout is not fixed by this test.
    EXPECT_TRUE(QString::fromStdString(body["ComposedMessage"][0]["Tag"].get<std::string>()).contains("presence"));
}

TEST_F(SenderTest, AnAcknowledgementIsPostedOnceAfterItsTwinReachedThePeers) {
    // One refused post is enough to fail. Unlike a page, an acknowledgement is not retried, which
    // the single post and the empty list of waits confirm.
    failCommand("AcknowledgeSignal");
    EXPECT_FALSE(corvane::testing::awaitTask(service->acknowledge(kSendersMaster, "sig-9", 4)));
    const auto sent = commands("AcknowledgeSignal");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(waits.isEmpty());
    const Json body = bodyOf(sent[0]);
    EXPECT_EQ(keysOf(body), withEnvelopeKeys({"MessageName", "SignalId", "ChannelId", "ExpectedVersion"}));
    EXPECT_EQ(body["SignalId"], "sig-9");
    EXPECT_EQ(body["ChannelId"], kSendersMaster.toStdString());
    EXPECT_TRUE(body["ExpectedVersion"].is_number_integer());
    EXPECT_EQ(body["ExpectedVersion"], 4);

    ASSERT_EQ(peerAcks.size(), 1);
    // As with pages, no command had reached the backend when the peers got the twin.
    EXPECT_EQ(commandsSeenAtPeerSend, QList<qsizetype>({0}));
    const auto& twin = peerAcks[0];
    EXPECT_EQ(twin.messageName(), "NotifySignalAcknowledged");
    EXPECT_EQ(twin.signalId(), "sig-9");
    // The version passed in travels twice: as ExpectedVersion in the command and as the twin's
    // version.
    EXPECT_EQ(twin.version(), 4);
    EXPECT_EQ(twin.channels(), QStringList({kSendersMaster}));
    // acknowledge() is given only a channel, a signal id and a version, so the twin has no page
    // text or items to carry.
    EXPECT_EQ(twin.message(), "");
    EXPECT_TRUE(twin.composedMessage().isEmpty());
    EXPECT_EQ(twin.acknowledgedFromDeviceName(), "Front PC");
    EXPECT_EQ(twin.originDeviceId(), "dev-1");
    EXPECT_EQ(twin.created()->toIsoUtc().toStdString(), body["Created"]);
    // The acknowledgement's story is kept for the network health screen.
    QStringList kept;
    // The entries come newest first: the failure stands before the line that announced the
    // attempt.
    for (const auto& entry : service->diagnostics().entries()) kept << entry.text;
    EXPECT_EQ(kept,
              QStringList({"Ack POST FAILED ❌", "Acknowledging signal sig-9 on channel " + kSendersMaster + " …"}));

    // An empty channel id is posted as it is; an empty signal id sends nothing anywhere.
    backend->clearRouteRules();
    corvane::testing::awaitTask(service->acknowledge("", "sig-9", 0));
    EXPECT_EQ(bodyOf(commands("AcknowledgeSignal").last())["ChannelId"], "");
    // Counts commands of every name, so the next check would also notice a post under another
    // name.
    const auto before = commands().size();
    EXPECT_FALSE(corvane::testing::awaitTask(service->acknowledge(kSendersMaster, "", 0)));
    EXPECT_EQ(commands().size(), before);
    // One twin from the first call and one from the call with the empty channel id. The empty
    // signal id added none, so that check has to come before the peer send.
    EXPECT_EQ(peerAcks.size(), 2);
}

TEST_F(SenderTest, AcknowledgesOnTheFirstSelectedChannelElseEmergencyElseTheFirst) {
    struct Case {
        const char* name;
        QStringList channels;
        QString expected;
    };
    service->session().setSelectedChannels({"b"});
    // Selection beats position: "b" wins over "a" although it is listed second. With nothing
    // selected, the emergency channel wins even from last place. A page without channels gives an
    // empty id, not an error.
    const std::vector<Case> cases = {
        {"only B selected", {"a", "b"}, "b"},
        {"neither selected, emergency listed", {"a", "x", kSendersEmergency}, kSendersEmergency},
        {"neither selected", {"a", "x"}, "a"},
        {"no channels", {}, ""},
    };
    // If the emergency channel were still selected, the second row would pass through the
    // selection rule and say nothing about the fallback it is meant to check.
    service->session().removeFromSelection(kSendersEmergency);
    for (const auto& c : cases) {
        SignalFields f;
        f.channels = c.channels;
        EXPECT_EQ(service->ackChannelFor(NotifySignalBroadcasted(f, "s")), c.expected) << c.name;
    }
}

// The token and the channel are needed before anything leaves the computer. A send lacking one
// returns false, logs its own line, and reaches neither the backend nor the peers.
TEST_F(SenderTest, WithoutTokenOrChannelNothingIsSentAnywhere) {
    struct Case {
        const char* name;
        bool token;
        bool channels;
        std::function<QCoro::Task<bool>()> send;
        QString line;
    };
    const std::vector<Case> cases = {
        {"page without token", false, true, [this] { return service->broadcast({"a"}, "a"); },
         "Broadcast skipped: no JWT (not connected)."},
        {"page without channel", true, false, [this] { return service->broadcast({"a"}, "a"); },
         "Broadcast skipped: no active/selected channel."},
        {"emergency without token", false, true, [this] { return service->broadcastEmergency("x"); },
         "Emergency skipped: no JWT (not connected)."},
        {"emergency without channel", true, false, [this] { return service->broadcastEmergency("x"); },
         "Emergency skipped: no emergency channel for this device."},
        {"ack without token", false, true, [this] { return service->acknowledge(kSendersMaster, "s", 0); },
         "Ack skipped: no JWT (not connected)."},
    };
    for (const auto& c : cases) {
        // Each row gets a new service and backend state. GoogleTest has already called SetUp once
        // before the body and calls TearDown once after it, so both must bear being called
        // repeatedly.
        SetUp();
        if (!c.token) service->adoptPreparedSession(QString(), "dev-1", "Front PC");
        // A new Session drops the channels but leaves the token in place, which is why these rows
        // expect the line about the channel and not the one about the JWT.
        if (!c.channels) service->session() = corvane::services::Session();
        LogCapture log;
        EXPECT_FALSE(corvane::testing::awaitTask(c.send())) << c.name;
        EXPECT_TRUE(log.contains(c.line)) << c.name;
        EXPECT_TRUE(commands().isEmpty()) << c.name;
        // The twin normally goes out before the post, so an empty backend record alone would not
        // prove that the peers heard nothing.
        EXPECT_TRUE(peerPages.isEmpty() && peerAcks.isEmpty()) << c.name;
        TearDown();
    }
}

TEST_F(SenderTest, FailureLinesCarryTheStatusAndARedactedCutBodyButNeverTheToken) {
    // A backend that echoes the token back in its refusal.
    failCommand("BroadcastSignal", -1, R"({"error":"bad","accessToken":")" + token.toUtf8() + R"("})");
    LogCapture log;
    EXPECT_FALSE(corvane::testing::awaitTask(service->broadcast({"Room 1"}, "Room 1")));
    // One line for each of the three attempts, while the "after retries" line sums them up.
    EXPECT_EQ(log.countStartingWith("POST -> HTTP 500"), 3);
    EXPECT_TRUE(log.contains("Broadcast POST FAILED ❌ (after retries)"));
    EXPECT_TRUE(log.contains("[CommandService] ✗ NON-200 response"));
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(token)) << line.toStdString();

    // An unreachable backend: the failure's kind, never the request.
    backend.reset();
    // A second capture keeps the lines of the refused page out of this count.
    LogCapture unreachable;
    EXPECT_FALSE(corvane::testing::awaitTask(service->acknowledge(kSendersMaster, "s", 0)));
    // Just one line, as an acknowledgement is tried only once.
    EXPECT_EQ(unreachable.countStartingWith("POST failed: "), 1);
    for (const QString& line : unreachable.lines()) EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(SenderTest, TheProductionDelayWaitsOnTheEventLoop) {
    // Two failures make the send go through both waits before the third post is taken.
    failCommand("BroadcastSignal", 2);
    // Puts the real timer in place of the fake wait, so the test has to run the event loop for the
    // retries to happen.
    service->waits().delay = &corvane::services::SignalRPageService::timerDelay;
    // Attempts count from 1. The waits of 30 and 60 ms stand in for one and three seconds to keep
    // the test short, and differ so that a mixed-up order shows.
    service->waits().retryWait = [](int attempt) { return milliseconds(attempt == 1 ? 30 : 60); };
    ASSERT_TRUE(corvane::testing::awaitTask(service->broadcast({"Room 1"}, "Room 1")));
    const auto sent = commands("BroadcastSignal");
    ASSERT_EQ(sent.size(), 3);
    // Coarse timers may fire a little early: lower bounds with that slack only.
    EXPECT_GE(sent[1].elapsedMs - sent[0].elapsedMs, 25);
    EXPECT_GE(sent[2].elapsedMs - sent[1].elapsedMs, 55);
}

TEST_F(SenderTest, QueriesNeitherSendNorLogTheToken) {
    backend->setRouteRule("/query", corvane::backend::RouteRule::forceStatus(
                                        500, -1, R"({"error":"bad","accessToken":")" + token.toUtf8() + R"("})"));
    LogCapture log;
    const auto channels = corvane::testing::awaitTask(service->layouts().fetchChannelItemsUncached());
    // A refused query ends in an empty list rather than an error, and the single request below
    // shows that it is not retried.
    EXPECT_TRUE(channels.isEmpty());
    const auto sent = backend->requestsTo("/query");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].body.contains(token.toUtf8()));
    // Without this check the loop below would pass on an empty log and prove nothing.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const QString& line : log.lines()) EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

// The service may be destroyed while a page sits in its retry wait. The send must then notice that
// the service has gone, return false and leave its members alone.
TEST_F(SenderTest, APageWaitingToRetryWhenTheServiceGoesEndsFalseWithoutTouchingIt) {
    failCommand("BroadcastSignal");
    bool waiting = false;
    // The hook marks the moment the wait begins and then hands over to a real 20 ms timer, which
    // leaves time to destroy the service before the send resumes.
    service->waits().delay = [&waiting](milliseconds) {
        waiting = true;
        return corvane::services::SignalRPageService::timerDelay(milliseconds(20));
    };
    // The task is kept in a local and not awaited yet, so it outlives the service and can still be
    // awaited afterwards.
    QCoro::Task<bool> page = service->broadcast({"Room 1"}, "Room 1");
    // Waits until the first post has failed and the retry wait has begun. Destroying the service
    // earlier would interrupt the post itself, which is a different case.
    ASSERT_TRUE(corvane::testing::waitUntil([&waiting] { return waiting; }));
    service.reset();
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(page)));
    // The first post only: nothing was posted once the service was gone.
    EXPECT_EQ(commands().size(), 1);
}
