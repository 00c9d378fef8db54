// The local backend's hub, driven with a raw WebSocket: negotiate, handshake,
// pushes to the connections of one account, and the hub controls.

#include "backend/backend_test_support.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace corvane::backend::testing {
namespace {

// The WebSocket request that takes the negotiated connection token.
HttpRequest upgradeFor(const QString& token) {
    HttpRequest r;
    r.method = "GET";
    // The path is what routes are matched on, while the target keeps the query with the id. The
    // token is percent-encoded there because characters such as "+" or "&" would change meaning
    // inside a query.
    r.path = QStringLiteral("/messagehub");
    r.target = "/messagehub?id=" + QUrl::toPercentEncoding(token);
    return r;
}

// Each test gets its own backend and talks to it in up to three ways: HTTP requests through post()
// or a local Http, hub connections through connectDevice() or a bare QWebSocket, and direct calls
// on backend->hub(). A hub connection needs a negotiate request first, whose connection token then
// goes into the WebSocket address. Tests with several clients rely on messages keeping their order
// within one connection.
class BackendHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = startBackend();
        ASSERT_TRUE(backend);
        base = backend->baseUrl();
    }

    std::unique_ptr<HubClient> connectDevice(const char* email, const char* account, const QString& device) {
        // The token and the identity are built from the same email and account, because negotiate
        // answers 403 when the two name different accounts. The caller owns the client and has to
        // keep it for as long as the connection is needed. A failed connect is reported, but the
        // client is still returned.
        auto client = std::make_unique<HubClient>(
            base, backend->issueAccessToken(QString::fromLatin1(email), QString::fromLatin1(account)),
            identityFor(QString::fromLatin1(email), QString::fromLatin1(account), device));
        QString why;
        EXPECT_TRUE(client->connectToHub(&why)) << why.toStdString();
        return client;
    }

    HttpResult post(const QString& path, const Json& body, const char* email = TestOffice::ownerA,
                    const char* account = TestOffice::accountA) {
        // Each call uses a fresh client and a fresh token. The token decides which user is acting,
        // while the device comes from the body, so a test that acts as another member has to
        // change both.
        Http http(base);
        return http.postJson(path, body,
                             backend->issueAccessToken(QString::fromLatin1(email), QString::fromLatin1(account)));
    }

    // Negotiates as the owner of account A; the connection token and the
    // identity the upgrade must carry.
    struct Negotiated {
        QString token;
        QString connectionToken;
        // Already percent-encoded, so it can go straight into an address. Encoding it again would
        // turn each "%" into "%25" and the hub would read a different identity.
        QString identity;
    };
    Negotiated negotiateOwner() {
        Negotiated n;
        n.token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        n.identity = QString::fromLatin1(
            QUrl::toPercentEncoding(identityFor(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("d"))));
        Http http(base);
        // Both values go into one arg() call on purpose. The encoded identity can hold sequences
        // such as "%2B" or "%3D", and a second chained arg() would take the "%2" or "%3" in them
        // for a place marker. The call with several arguments does not scan the inserted text
        // again.
        const auto negotiated = http.send(
            "POST", QStringLiteral("/messagehub/negotiate?access_token=%1&identity=%2").arg(n.token, n.identity));
        EXPECT_EQ(negotiated.status, 200);
        // If the answer is not JSON, connectionToken stays empty and the test that uses it fails
        // at its WebSocket step.
        if (const auto json = negotiated.json()) n.connectionToken = textOf(*json, "connectionToken");
        return n;
    }
    QString wsBase() const {
        // replace() changes the string in place, so it works on a copy and leaves base usable for
        // HTTP.
        QString ws = base;
        return ws.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    }

    std::unique_ptr<LocalBackend> backend;
    QString base;
};

TEST_F(BackendHubTest, NegotiateAnswersConnectionIdsInTheProtocolsKeyOrder) {
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    const QString identity = identityFor(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-1"));
    Http http(base);
    const auto r =
        http.send("POST", QStringLiteral("/messagehub/negotiate?negotiateVersion=1&access_token=%1&identity=%2")
                              .arg(token, QString::fromLatin1(QUrl::toPercentEncoding(identity))));
    ASSERT_EQ(r.status, 200);
    const auto j = r.json();
    ASSERT_TRUE(j);
    std::vector<std::string> keys;
    // The vectors compare by position, so the order counts as well as the names. The loop sees the
    // keys in the order the Json type holds them. A type that sorts its keys would put
    // "availableTransports" first and fail here.
    for (const auto& [key, value] : j->items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"negotiateVersion", "connectionId", "connectionToken", "availableTransports"}));
    EXPECT_EQ((*j)["availableTransports"][0]["transport"], "WebSockets");
}

TEST_F(BackendHubTest, NegotiateRefusesBadTokensIdentitiesAndForeignAccounts) {
    struct Case {
        const char* name;
        QString token;
        QString identity;
        int status;
    };
    const QString goodToken = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // The negative lifetime gives a token that has run out before it is first used.
    const QString expired = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA, -10);
    const QString good = identityFor(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("d"));
    // Each row breaks one thing and keeps the rest valid, so the status points at its cause: 401
    // for a token that is absent, unreadable or expired, 400 for an identity that cannot be read
    // or lacks its device, and 403 when both are fine but name different accounts.
    const std::vector<Case> cases = {
        {"no token", QString(), good, 401},
        {"garbage token", QStringLiteral("a.b.c"), good, 401},
        {"expired token", expired, good, 401},
        {"identity not base64 JSON", goodToken, QStringLiteral("%%%"), 400},
        {"identity without device", goodToken, identityFor(TestOffice::ownerA, TestOffice::accountA, QString()), 400},
        {"another account", goodToken, identityFor(TestOffice::ownerA, TestOffice::accountB, QStringLiteral("d")), 403},
    };
    Http http(base);
    for (const auto& c : cases) {
        // Both values are encoded so that they reach the backend exactly as the table has them.
        // "%%%" travels as "%25%25%25" and is decoded back to three percent signs, so it is the
        // identity check that refuses it and not the address parsing.
        const auto r =
            http.send("POST", QStringLiteral("/messagehub/negotiate?negotiateVersion=1&access_token=%1&identity=%2")
                                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(c.token)),
                                       QString::fromLatin1(QUrl::toPercentEncoding(c.identity))));
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

TEST_F(BackendHubTest, AnIdentityWithAnUnencodedPlusIsReadAsASpaceAndRefused) {
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // The character "~" is 0x7E, and its low six bits are 62, which Base64 writes as "+". Those
    // six bits stand alone in the last character of a group when "~" is the group's third byte.
    // The devices "d~", "dd~" and "ddd~" move it along one byte at a time, so one of them fits.
    QString identity;
    // A "~" at the third byte of a Base64 group encodes as "+"; one of three shifts puts it there.
    for (int i = 0; i < 30 && !identity.contains(u'+'); ++i)
        identity = identityFor(TestOffice::ownerA, TestOffice::accountA, QString(i % 3 + 1, u'd') + u'~');
    ASSERT_TRUE(identity.contains(u'+'));
    Http http(base);
    const QString path = QStringLiteral("/messagehub/negotiate?negotiateVersion=1&access_token=%1&identity=%2");
    // Query decoding turns a bare "+" into a space, which damages the Base64 text. The second
    // request sends the same identity with "%2B" and succeeds, so the plus sign is the cause of
    // the 400 and not the identity itself.
    EXPECT_EQ(http.send("POST", path.arg(token, identity)).status, 400);
    EXPECT_EQ(http.send("POST", path.arg(token, QString::fromLatin1(QUrl::toPercentEncoding(identity)))).status, 200);
}

TEST_F(BackendHubTest, HandshakeIsAnsweredAndNotifyConnectionCreatedComesFirst) {
    auto client = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("Dev-Upper-1"));
    const auto created = client->waitForMessage(QStringLiteral("NotifyConnectionCreated"));
    ASSERT_TRUE(created);
    // The first record after "{}" is the invocation carrying it.
    ASSERT_GE(client->records().size(), 2);
    // "{}" is how the SignalR JSON protocol accepts a handshake. It has to be the first record,
    // since a client treats what comes before it as part of the handshake.
    EXPECT_EQ(client->records()[0], "{}");
    EXPECT_EQ(client->messages().first(), *created);
    const Json& entry = (*created)["Connections"][0];
    EXPECT_EQ(entry["DeviceId"], "Dev-Upper-1");  // raw, as the identity gave it
    EXPECT_EQ(entry["AccountId"], TestOffice::accountA);
    // The id announced in the message has to be the one this client got when it negotiated, so
    // that a client can find its own entry.
    EXPECT_EQ(entry["ConnectionId"], toStd(client->connectionId()));
    EXPECT_EQ((*created)["OriginAccountId"], TestOffice::accountA);
}

TEST_F(BackendHubTest, AHandshakeOtherThanJsonVersionOneIsRefusedAndClosed) {
    const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
    // connectToHub() is not called on this client, because it would send a correct handshake. The
    // object is used for its socket and for its helpers that wait for records and for the
    // disconnect.
    HubClient client(base, token, identityFor(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("d")));
    // Negotiate by hand, then send a wrong handshake.
    Http http(base);
    const QString query = QStringLiteral("access_token=%1&identity=%2")
                              .arg(token, QString::fromLatin1(QUrl::toPercentEncoding(identityFor(
                                              TestOffice::ownerA, TestOffice::accountA, QStringLiteral("d")))));
    const auto negotiated = http.send("POST", QStringLiteral("/messagehub/negotiate?") + query);
    ASSERT_EQ(negotiated.status, 200);
    QString ws = base;
    ws.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    // The spy is set up before open(), so the connected signal cannot slip by unseen.
    QSignalSpy opened(&client.socket(), &QWebSocket::connected);
    client.socket().open(
        QUrl(ws + QStringLiteral("/messagehub?id=") + textOf(*negotiated.json(), "connectionToken") + u'&' + query));
    ASSERT_TRUE(corvane::testing::waitForCount(opened, 1));
    // "\x1e" is the separator that ends each SignalR record. Without it the handshake would be
    // incomplete, and the hub would have nothing to judge yet.
    client.socket().sendTextMessage(QStringLiteral("{\"protocol\":\"messagepack\",\"version\":1}\x1e"));
    // The error record has to arrive before the link closes, so that a client can learn why it was
    // turned away.
    const auto refusal = client.waitForRecord([](const QByteArray& r) { return r.contains("\"error\""); });
    ASSERT_TRUE(refusal);
    EXPECT_TRUE(client.waitForDisconnect());
}

TEST_F(BackendHubTest, AnUpgradeWithoutANegotiatedIdIsRefused) {
    QWebSocket socket;
    QString ws = base;
    ws.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
    QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
    socket.open(QUrl(ws + QStringLiteral("/messagehub?id=unknown")));
    // A refused upgrade does not reach the connected state, so the test waits for the disconnect
    // that follows the refusal.
    ASSERT_TRUE(corvane::testing::waitForCount(disconnected, 1));
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
    // A refused upgrade is recorded like other requests. It shows up as a GET because a WebSocket
    // connection begins as an ordinary HTTP GET.
    const auto upgrades = backend->requestsTo(QStringLiteral("/messagehub"));
    ASSERT_EQ(upgrades.size(), 1);
    EXPECT_EQ(upgrades[0].method, "GET");
}

TEST_F(BackendHubTest, TheWebSocketRequestsTokenIsCheckedToo) {
    // The connection token and the identity come from a real negotiation, so the wrong
    // access_token is the one thing that can cause the refusal. Passing negotiate is therefore not
    // enough by itself.
    const Negotiated n = negotiateOwner();
    QWebSocket socket;
    QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
    socket.open(
        QUrl(wsBase() +
             QStringLiteral("/messagehub?id=%1&access_token=expired&identity=%2").arg(n.connectionToken, n.identity)));
    ASSERT_TRUE(corvane::testing::waitForCount(disconnected, 1));
    EXPECT_EQ(backend->hub().connectionCount(), 0);
}

TEST_F(BackendHubTest, NegotiationsThatNeverConnectAreNotKeptForever) {
    // A client whose WebSocket keeps failing negotiates again and again.
    Hub& hub = backend->hub();
    const Hub::Peer peer{QString::fromLatin1(TestOffice::accountA), QStringLiteral("dev-retry"),
                         QString::fromLatin1(TestOffice::ownerA), QStringLiteral("u"), QString()};
    // These calls go to the hub directly, without HTTP, so hundreds of negotiations cost little.
    // The first token is kept to show later that it was the one dropped.
    const QString first = textOf(hub.negotiate(peer), "connectionToken");
    QString last;
    // Three times what one office may keep shows the oldest going.
    for (int i = 0; i < 3 * Hub::maxPendingPerAccount; ++i) last = textOf(hub.negotiate(peer), "connectionToken");
    EXPECT_LE(hub.pendingCount(), Hub::maxPendingPerAccount);
    // The newest negotiation still connects; the oldest was let go.
    EXPECT_FALSE(hub.checkUpgrade(upgradeFor(last)).has_value());
    // checkUpgrade returns an empty optional to accept an upgrade and a result with a status to
    // refuse it. A negotiation that was let go is answered with 404.
    const auto refusal = hub.checkUpgrade(upgradeFor(first));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->status, 404);
}

TEST_F(BackendHubTest, OneOfficeRetryingWithoutEndCannotPushAnotherOfficesNegotiationOut) {
    Hub& hub = backend->hub();
    // The last field of the peer is the address, so each call can set the account and the address
    // separately. An empty token stands for a negotiation that the hub refused.
    const auto tokenOf = [&](const QString& account, const QString& address) {
        return textOf(
            hub.negotiate({account, QStringLiteral("dev"), QStringLiteral("e"), QStringLiteral("u"), address}),
            "connectionToken");
    };
    struct Case {
        const char* name;
        QString floodAccount;  // empty: a new account for every negotiation
        QString floodAddress;
    };
    // Each round floods from a different side: a single account, a single account with changing
    // addresses ("*"), and a single address with changing accounts. The first two have to be held
    // by the limit per account, the third by the limit per address.
    for (const Case& c : {Case{"one account", QStringLiteral("acct-flood"), QString()},
                          Case{"one account from many addresses", QStringLiteral("acct-flood2"), QStringLiteral("*")},
                          Case{"one address for many accounts", QString(), QStringLiteral("10.0.0.9")}}) {
        // This negotiation is made before the flood and is therefore older than all of it. A hub
        // that dropped its oldest entry without regard to the owner would lose this one first.
        const QString other = tokenOf(QStringLiteral("acct-other"), QStringLiteral("10.0.0.2"));
        QString last;
        int refused = 0;
        for (int i = 0; i < 300; ++i) {
            const QString account = c.floodAccount.isEmpty() ? QStringLiteral("acct-%1").arg(i) : c.floodAccount;
            const QString address =
                c.floodAddress == u"*" ? QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200) : c.floodAddress;
            const QString token = tokenOf(account, address);
            if (token.isEmpty())
                ++refused;
            else
                last = token;
        }
        // Both ends have to hold: the other office can still connect, and so can the flooding one
        // with its newest token. Limiting the flood must not lock out an office that merely
        // retries.
        EXPECT_FALSE(hub.checkUpgrade(upgradeFor(other)).has_value()) << c.name;
        EXPECT_FALSE(hub.checkUpgrade(upgradeFor(last)).has_value()) << c.name;
        EXPECT_EQ(refused, 0) << c.name << ": at a cap the flood gives up its own oldest";
    }
    // The rounds share one hub, so what is pending adds up: 3 tokens of the other office, one full
    // account limit for each of the first two floods, and one address limit for the third.
    EXPECT_LE(hub.pendingCount(), 3 + 2 * Hub::maxPendingPerAccount + Hub::maxPendingPerAddress);
}

TEST_F(BackendHubTest, ASocketThatNeverShakesHandsIsClosedByTheClientTimeOut) {
    // Both times are shortened before the socket opens, so the test does not wait for the normal
    // ones.
    backend->hub().setClientTimeoutMs(100);
    backend->hub().setPingIntervalMs(20);
    const Negotiated n = negotiateOwner();
    QWebSocket socket;
    QSignalSpy connected(&socket, &QWebSocket::connected);
    QSignalSpy disconnected(&socket, &QWebSocket::disconnected);
    socket.open(QUrl(wsBase() + QStringLiteral("/messagehub?id=%1&access_token=%2").arg(n.connectionToken, n.token)));
    // Reaching connected shows that the upgrade itself was accepted. The disconnect that follows
    // can then be put down to the silence and not to a refused request.
    ASSERT_TRUE(corvane::testing::waitForCount(connected, 1));
    // Silent from here on: no handshake, nothing at all.
    EXPECT_TRUE(corvane::testing::waitForCount(disconnected, 1));
    EXPECT_TRUE(socket.state() != QAbstractSocket::ConnectedState);
}

TEST_F(BackendHubTest, BroadcastReachesEveryConnectionOfTheAccountAndNoneOfAnother) {
    // Two users share account A and a third sits in account B, so the test can tell a push for the
    // account from one for the sender alone or for everybody.
    auto sender = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-a1"));
    auto peer = connectDevice(TestOffice::memberA, TestOffice::accountA, QStringLiteral("dev-a2"));
    auto other = connectDevice(TestOffice::ownerB, TestOffice::accountB, QStringLiteral("dev-b1"));
    const Json own = {{"MessageName", "BroadcastSignal"},
                      {"SignalId", "5e1f0000-0000-4000-8000-000000000001"},
                      {"Message", "Dr. Lee Op 2"},
                      {"ComposedMessage", Json::array({Json{{"MessageName", "LayoutItem"},
                                                            {"SortOrder", 0},
                                                            {"Value", "Dr. Lee"},
                                                            {"Sound", "2"},
                                                            {"Tag", ""},
                                                            {"Active", true},
                                                            {"MessageType", 5}}})},
                      {"ChannelIds", Json::array({TestOffice::masterA})}};
    // The body is kept because it is needed twice: its Created value is compared with the push,
    // and the retry below must carry the same ids.
    const Json body = command(own, TestOffice::accountA, QStringLiteral("dev-a1"));
    ASSERT_EQ(post(QStringLiteral("/command"), body).status, 200);

    for (HubClient* c : {sender.get(), peer.get()}) {
        const auto page = c->waitForMessage(QStringLiteral("NotifySignalBroadcasted"));
        ASSERT_TRUE(page);
        EXPECT_EQ((*page)["Id"], (*page)["SignalId"]);
        EXPECT_EQ((*page)["SignalId"], own["SignalId"]);
        EXPECT_EQ((*page)["Channels"], Json::array({TestOffice::masterA}));
        EXPECT_EQ((*page)["OriginDeviceId"], "dev-a1");
        EXPECT_EQ((*page)["CreatedOnDevice"], "dev-a1");
        EXPECT_EQ((*page)["CreatedByUser"], TestOffice::ownerA);
        EXPECT_EQ((*page)["Created"], body["Created"]);
        // The item was sent with MessageName, Active and MessageType as well. The push carries
        // just the four fields listed here, in a list that otherwise matches what was sent.
        EXPECT_EQ((*page)["ComposedMessage"][0],
                  (Json{{"SortOrder", 0}, {"Value", "Dr. Lee"}, {"Sound", "2"}, {"Tag", ""}}));
        EXPECT_EQ((*page)["Acknowledgments"], Json::array());
    }
    // The other account hears nothing, not even when a later push reaches it.
    backend->hub().sendReceiveMessage(TestOffice::accountB, QStringLiteral(R"({"MessageName":"Marker"})"));
    ASSERT_TRUE(other->waitForMessage(QStringLiteral("Marker")));
    // The marker was pushed after the broadcast on the same link, and one link keeps its order.
    // Once the marker is in, a stray broadcast would be in as well, so a wait of 0 is enough and
    // no time is spent proving an absence.
    EXPECT_FALSE(other->waitForMessage(QStringLiteral("NotifySignalBroadcasted"), 0));

    // A retry of the same page (same ids) is taken again without a second push.
    const int before = static_cast<int>(peer->messages().size());
    ASSERT_EQ(post(QStringLiteral("/command"), body).status, 200);
    backend->hub().sendReceiveMessage(TestOffice::accountA, QStringLiteral(R"({"MessageName":"Marker"})"));
    ASSERT_TRUE(peer->waitForMessage(QStringLiteral("Marker"), corvane::testing::kSpyWaitMs, before));
    EXPECT_FALSE(peer->waitForMessage(QStringLiteral("NotifySignalBroadcasted"), 0, before));
}

TEST_F(BackendHubTest, AcknowledgementIsPushedAndShowsInTheSignalList) {
    auto a1 = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-a1"));
    auto a2 = connectDevice(TestOffice::memberA, TestOffice::accountA, QStringLiteral("dev-a2"));
    // The acknowledging device names itself first.
    ASSERT_EQ(post(QStringLiteral("/command"),
                   command({{"MessageName", "RegisterDevice"},
                            {"ConnectionId", ""},
                            {"Name", "Front PC"},
                            {"LayoutId", ""},
                            {"ActiveChannelId", ""},
                            {"AssignedChannels", Json::array()},
                            {"SelectedChannels", Json::array()}},
                           TestOffice::accountA, QStringLiteral("dev-a2")),
                   TestOffice::memberA)
                  .status,
              200);
    // Two pages are sent and the first, ending in "a", is the one acknowledged. The second stays
    // open, so the list query below can show both states side by side.
    for (const char* id : {"5e1f0000-0000-4000-8000-00000000000a", "5e1f0000-0000-4000-8000-00000000000b"}) {
        ASSERT_EQ(post(QStringLiteral("/command"), command({{"MessageName", "BroadcastSignal"},
                                                            {"SignalId", id},
                                                            {"Message", id},
                                                            {"ComposedMessage", Json::array()},
                                                            {"ChannelIds", Json::array({TestOffice::masterA})}},
                                                           TestOffice::accountA, QStringLiteral("dev-a1")))
                      .status,
                  200);
    }
    // The acknowledgement names dev-a2 in the body and is posted with memberA's token. It holds no
    // device name, so "Front PC" in the push has to come from the registration above.
    const Json ack = command({{"MessageName", "AcknowledgeSignal"},
                              {"SignalId", "5e1f0000-0000-4000-8000-00000000000a"},
                              {"ChannelId", TestOffice::masterA},
                              {"ExpectedVersion", 1}},
                             TestOffice::accountA, QStringLiteral("dev-a2"));
    ASSERT_EQ(post(QStringLiteral("/command"), ack, TestOffice::memberA).status, 200);
    // Both devices get the push, including the one that acknowledged, so it can confirm its own
    // action from the same message.
    for (HubClient* c : {a1.get(), a2.get()}) {
        const auto pushed = c->waitForMessage(QStringLiteral("NotifySignalAcknowledged"));
        ASSERT_TRUE(pushed);
        EXPECT_EQ((*pushed)["SignalId"], "5e1f0000-0000-4000-8000-00000000000a");
        EXPECT_EQ((*pushed)["AcknowledgedFromDeviceName"], "Front PC");
        EXPECT_EQ((*pushed)["Channels"], Json::array({TestOffice::masterA}));
        ASSERT_EQ((*pushed)["Acknowledgments"].size(), 1u);
        EXPECT_EQ((*pushed)["Acknowledgments"][0]["DeviceId"], "dev-a2");
        // This differs from NotifySignalBroadcasted, which has the page's id under both "Id" and
        // "SignalId". A reader of both messages has to use "SignalId".
        EXPECT_FALSE(pushed->contains("Id"));
    }

    const auto list = post(QStringLiteral("/query"), Json{{"MessageName", "QuerySignalList"},
                                                          {"AccountId", TestOffice::accountA},
                                                          {"TenantId", "corvane"},
                                                          {"ChannelId", TestOffice::masterA},
                                                          {"NumberOfLastSignals", 20},
                                                          {"SinceCurrentTimeInSeconds", 0}});
    ASSERT_EQ(list.status, 200);
    // The key is lower-case "items" here and the fields begin in lower case, unlike the
    // capitalised names in the pushes. Json keys are case-sensitive, so the spelling matters.
    const Json items = (*list.json())["items"];
    ASSERT_EQ(items.size(), 2u);
    // Newest first; only the acknowledged one carries the acknowledging device.
    EXPECT_EQ(items[0]["signalId"], "5e1f0000-0000-4000-8000-00000000000b");
    EXPECT_EQ(items[0]["acknowledgedWithDeviceId"], "");
    // An open page still has both acknowledgement fields: an empty device id and a time in the
    // year 0001. A client has to test for these values and not for a field that is absent.
    EXPECT_TRUE(items[0]["acknowledgedWithTimestamp"].get<std::string>().starts_with("0001-"));
    EXPECT_EQ(items[1]["acknowledgedWithDeviceId"], "dev-a2");
    EXPECT_EQ(items[1]["acknowledgedWithDeviceName"], "Front PC");
    EXPECT_FALSE(items[1]["acknowledgedWithTimestamp"].get<std::string>().starts_with("0001-"));
    EXPECT_EQ(items[1]["channelId"], TestOffice::masterA);
}

TEST_F(BackendHubTest, LayoutCreateAndReplacePushNotifyLayoutChanged) {
    auto client = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-a1"));
    const char* layoutId = "1a000000-0000-4000-8000-000000000077";
    const Json sets = Json::array({Json{{"MessageName", "LayoutItemSet"},
                                        {"Name", "Who"},
                                        {"Size", 1},
                                        {"ForegroundColor", "white"},
                                        {"BackgroundColor", "black"},
                                        {"Tag", "quickreplies;"},
                                        {"Items", Json::array()},
                                        {"Active", true},
                                        {"MessageType", 5}}});
    // dev-a9 has no hub connection, and its command is accepted all the same. The push then names
    // it as the origin because that comes from the command body. The layout starts without sets,
    // so the ones read back later must come from the replacement.
    ASSERT_EQ(post(QStringLiteral("/command"), command({{"MessageName", "CreateLayout"},
                                                        {"LayoutId", layoutId},
                                                        {"Name", "Corvane Quick Replies"},
                                                        {"IsDefault", false},
                                                        {"Template", 0},
                                                        {"ItemSets", Json::array()}},
                                                       TestOffice::accountA, QStringLiteral("dev-a9")))
                  .status,
              200);
    auto first = client->waitForMessage(QStringLiteral("NotifyLayoutChanged"));
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["LayoutId"], layoutId);
    EXPECT_EQ((*first)["OriginDeviceId"], "dev-a9");

    // Creating and replacing push the same message name, so the second wait starts after what has
    // already arrived. Otherwise it would be satisfied by the first notification.
    const int seen = static_cast<int>(client->messages().size());
    ASSERT_EQ(post(QStringLiteral("/command"),
                   command({{"MessageName", "ReplaceLayoutItemSets"}, {"LayoutId", layoutId}, {"LayoutItemSets", sets}},
                           TestOffice::accountA, QStringLiteral("dev-a9")))
                  .status,
              200);
    ASSERT_TRUE(client->waitForMessage(QStringLiteral("NotifyLayoutChanged"), corvane::testing::kSpyWaitMs, seen));

    // The sets come back exactly as written, key order included.
    const auto layout = post(QStringLiteral("/query"), Json{{"MessageName", "QueryLayout"}, {"AggregateId", layoutId}});
    ASSERT_EQ(layout.status, 200);
    // The dumped texts are compared so that a change in key order shows up as a difference.
    EXPECT_EQ(dumpJson((*layout.json())["ItemSets"]), dumpJson(sets));
    // The replacement command carried no name, so this shows that it leaves the rest of the layout
    // alone.
    EXPECT_EQ((*layout.json())["Name"], "Corvane Quick Replies");

    // A second CreateLayout of the same id is refused.
    EXPECT_EQ(post(QStringLiteral("/command"), command({{"MessageName", "CreateLayout"},
                                                        {"LayoutId", layoutId},
                                                        {"Name", "x"},
                                                        {"IsDefault", false},
                                                        {"Template", 0},
                                                        {"ItemSets", Json::array()}},
                                                       TestOffice::accountA, QStringLiteral("dev-a9")))
                  .status,
              409);
}

TEST_F(BackendHubTest, ChannelAndDeviceCommandsPushTheirNotifications) {
    auto client = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-a1"));
    struct Case {
        Json own;
        const char* push;
    };
    const char* newChannel = "c0000000-0000-4000-8000-0000000000f5";
    // The order matters, as the rows build on one channel: it is created, renamed, given a layout,
    // selected, made active and at last deleted. A new row that uses the channel has to go before
    // the delete.
    const std::vector<Case> cases = {
        {{{"MessageName", "CreateChannel"},
          {"ChannelId", newChannel},
          {"ChannelName", "Lab"},
          {"Type", 5},
          {"LayoutId", ""},
          {"EmergencySound", 1},
          {"SignalSound", 1},
          {"SignalExpirationInMinutes", 1},
          {"ReadOnlySignals", false}},
         "NotifyChannelCreated"},
        {{{"MessageName", "RenameChannel"}, {"ChannelId", newChannel}, {"NewChannelName", "Lab 2"}},
         "NotifyChannelChanged"},
        {{{"MessageName", "AssignLayoutToChannel"}, {"ChannelId", newChannel}, {"LayoutId", TestOffice::layoutA}},
         "NotifyChannelChanged"},
        {{{"MessageName", "SelectDeviceChannels"}, {"Channels", Json::array({newChannel, TestOffice::masterA})}},
         "NotifyDeviceChanged"},
        {{{"MessageName", "SetActiveChannel"}, {"NewChannel", newChannel}}, "NotifyDeviceChanged"},
        {{{"MessageName", "SignInDevice"}, {"ConnectionId", ""}}, "NotifyDeviceSignedIn"},
        {{{"MessageName", "DeleteChannel"}, {"ChannelId", newChannel}}, "NotifyChannelChanged"},
    };
    for (const auto& c : cases) {
        // Three rows expect NotifyChannelChanged and two expect NotifyDeviceChanged. Starting the
        // search at the current end keeps a push from an earlier row from passing for this one.
        const int seen = static_cast<int>(client->messages().size());
        ASSERT_EQ(
            post(QStringLiteral("/command"), command(c.own, TestOffice::accountA, QStringLiteral("dev-a1"))).status,
            200)
            << c.own["MessageName"];
        const auto pushed = client->waitForMessage(QString::fromLatin1(c.push), corvane::testing::kSpyWaitMs, seen);
        ASSERT_TRUE(pushed) << c.push;
        EXPECT_EQ((*pushed)["OriginDeviceId"], "dev-a1");
    }
    // The last message has to be the one from DeleteChannel, so the delete was not followed by a
    // further push that had arrived by now.
    const auto device = client->messages().last();
    EXPECT_EQ(device["MessageName"], "NotifyChannelChanged");
    // The device message before it describes dev-a1 by its self hash.
    const auto signedIn = client->waitForMessage(QStringLiteral("NotifyDeviceSignedIn"));
    ASSERT_TRUE(signedIn);
    // DeviceId holds a hash made from the device, the account and "corvane", while OriginDeviceId
    // in the same message holds the plain "dev-a1". The two cannot be compared with each other
    // directly.
    EXPECT_EQ((*signedIn)["DeviceId"],
              toStd(deviceSelfHash(QStringLiteral("dev-a1"), TestOffice::accountA, QStringLiteral("corvane"))));
    // SetActiveChannel ran one row before the sign-in, so its channel shows here. The message was
    // sent before the delete and still names the channel that is gone by now.
    EXPECT_EQ((*signedIn)["ActiveChannelId"], newChannel);
    EXPECT_EQ((*signedIn)["MasterChannelId"], TestOffice::masterA);
    EXPECT_EQ((*signedIn)["EmergencyChannelId"], TestOffice::emergencyA);
    EXPECT_EQ((*signedIn)["AccountChannelId"], TestOffice::accountChannelA);
}

TEST_F(BackendHubTest, ControlsSendRawMessagesAndCloseOrDropConnections) {
    auto client = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-a1"));
    // The text is passed on as it is, although it is not JSON, so tests can feed a client a broken
    // message inside a valid record. sendRawRecord below goes one level lower and sets the whole
    // record, here one without arguments.
    backend->hub().sendReceiveMessage(TestOffice::accountA, QStringLiteral("not json at all"));
    EXPECT_TRUE(client->waitForRecord([](const QByteArray& r) { return r.contains("not json at all"); }));
    backend->hub().sendRawRecord(TestOffice::accountA, R"({"type":1,"target":"ReceiveMessage","arguments":[]})");
    EXPECT_TRUE(client->waitForRecord([](const QByteArray& r) { return r.contains(R"("arguments":[])"); }));

    backend->hub().sendClose(TestOffice::accountA, QStringLiteral("maintenance"), true);
    const auto close = client->waitForRecord([](const QByteArray& r) { return r.contains(R"("type":7)"); });
    ASSERT_TRUE(close);
    // The comparison is exact, so the key order and the absence of other fields are part of the
    // check. Type 7 is SignalR's close message, and it has to arrive before the link goes down.
    EXPECT_EQ(*close, R"({"type":7,"error":"maintenance","allowReconnect":true})");
    EXPECT_TRUE(client->waitForDisconnect());

    // The close ended the first connection, so dropping needs a new one. The same device id can be
    // used again.
    auto again = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-a1"));
    QSignalSpy gone(&backend->hub(), &Hub::clientDisconnected);
    backend->hub().dropConnections(TestOffice::accountA);
    EXPECT_TRUE(again->waitForDisconnect());
    // The two ends notice the break separately. The hub's count is read after its own signal,
    // because the client can be disconnected before the hub has taken the connection off its list.
    EXPECT_TRUE(corvane::testing::waitForCount(gone, 1));
    EXPECT_EQ(backend->hub().connectionCount(TestOffice::accountA), 0);
}

TEST_F(BackendHubTest, PingsComeAtTheIntervalAndStopOnRequest) {
    backend->hub().setPingIntervalMs(50);
    auto client = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-a1"));
    // Seeing one ping first proves that pings were running. Without it the check for their absence
    // at the end would also pass on a hub that does not ping at all.
    ASSERT_TRUE(client->waitForRecord([](const QByteArray& r) { return r == R"({"type":6})"; }));
    backend->hub().setPinging(false);
    // A ping sent before it stopped may still be on its way: it arrives before the answer to this.
    client->socket().sendTextMessage(
        QStringLiteral("{\"type\":1,\"invocationId\":\"before-round\",\"target\":\"Nothing\",\"arguments\":[]}\x1e"));
    // "Nothing" is not a method the test expects to work. The hub still answers the invocation
    // with its id, and that answer marks a point in the stream: what the hub sent earlier on this
    // link has arrived by then.
    ASSERT_TRUE(client->waitForRecord([](const QByteArray& r) { return r.contains("\"before-round\""); }));
    // Pings from before the stop lie below this index, so the checks further down leave them out.
    const qsizetype seen = client->records().size();
    // The client keeps talking, so the server's own client time-out does not end the link.
    client->socket().sendTextMessage(QStringLiteral("{\"type\":6}\x1e"));
    // Running a round by hand means the test does not have to sleep through an interval and hope
    // that it was long enough.
    backend->hub().pingRoundForTest();
    // An invocation's answer comes after anything that round sent on the same link.
    client->socket().sendTextMessage(
        QStringLiteral("{\"type\":1,\"invocationId\":\"after-round\",\"target\":\"Nothing\",\"arguments\":[]}\x1e"));
    ASSERT_TRUE(client->waitForRecord([](const QByteArray& r) { return r.contains("\"after-round\""); },
                                      corvane::testing::kSpyWaitMs, seen));
    for (const QByteArray& record : client->records().mid(seen)) EXPECT_NE(record, R"({"type":6})");
    // The link must still be open, since a closed one would also show no pings and would make the
    // check above meaningless.
    EXPECT_EQ(client->socket().state(), QAbstractSocket::ConnectedState);
}

TEST_F(BackendHubTest, AClientThatSendsGarbageIsClosedAndTheHubKeepsServing) {
    auto bad = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-bad"));
    // The record is complete, as it ends in the separator, but its content does not parse, and it
    // comes after a good handshake. The hub has to close this one connection, and the next client
    // must still get its greeting.
    bad->socket().sendTextMessage(QStringLiteral("{not json\x1e"));
    EXPECT_TRUE(bad->waitForDisconnect());
    auto good = connectDevice(TestOffice::ownerA, TestOffice::accountA, QStringLiteral("dev-good"));
    EXPECT_TRUE(good->waitForMessage(QStringLiteral("NotifyConnectionCreated")));
}

}  // namespace
}  // namespace corvane::backend::testing
