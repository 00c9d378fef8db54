// The hub protocol's records, the negotiate answer and the hub addresses.

#include "platform/hub/hub_protocol.h"
#include "platform/hub/hub_negotiation.h"

#include <gtest/gtest.h>

namespace corvane::platform {
namespace {

// The comparison is on exact text, so field order counts as well as content. The builders add no
// record separator, and an invocation without an id leaves the invocationId field out instead of
// sending it empty.
TEST(HubProtocolTest, ClientRecordsAreTheProtocolsJson) {
    EXPECT_EQ(hub_records::handshakeRequest(), R"({"protocol":"json","version":1})");
    EXPECT_EQ(hub_records::ping(), R"({"type":6})");
    EXPECT_EQ(hub_records::close(), R"({"type":7})");
    EXPECT_EQ(hub_records::invocation("Echo", models::Json::array({"a", 1})),
              R"({"type":1,"target":"Echo","arguments":["a",1]})");
    EXPECT_EQ(hub_records::invocation("Echo", models::Json::array(), "7"),
              R"({"type":1,"invocationId":"7","target":"Echo","arguments":[]})");
    EXPECT_EQ(hub_records::completionError("3", "no"), R"({"type":3,"invocationId":"3","error":"no"})");
}

TEST(HubProtocolTest, RecordsAreReadLeniently) {
    struct Case {
        const char* name;
        QByteArray record;
        std::optional<int> type;
        QString target;
        QString error;
        bool allowReconnect;
    };
    // A record is read as long as it is a JSON object with a numeric type; other fields that are
    // absent come out empty or false. Anything else gives no message, including a type sent as the
    // text "1".
    const std::vector<Case> cases = {
        {"invocation", R"({"type":1,"target":"ReceiveMessage","arguments":["{}"]})", 1, "ReceiveMessage", {}, false},
        {"completion with error", R"({"type":3,"invocationId":"1","error":"bad"})", 3, {}, "bad", false},
        {"ping", R"({"type":6})", 6, {}, {}, false},
        {"close with reconnect", R"({"type":7,"error":"bye","allowReconnect":true})", 7, {}, "bye", true},
        {"close without reconnect", R"({"type":7})", 7, {}, {}, false},
        {"not json", "{nope", std::nullopt, {}, {}, false},
        {"array", "[1]", std::nullopt, {}, {}, false},
        {"no type", R"({"target":"x"})", std::nullopt, {}, {}, false},
        {"text type", R"({"type":"1"})", std::nullopt, {}, {}, false},
    };
    for (const auto& c : cases) {
        const auto m = HubMessage::parse(c.record);
        // Stops the test on a mismatch, so that past the next line both optionals hold a value and
        // can be dereferenced.
        ASSERT_EQ(m.has_value(), c.type.has_value()) << c.name;
        if (!m) continue;
        EXPECT_EQ(m->type, *c.type) << c.name;
        EXPECT_EQ(m->target, c.target) << c.name;
        EXPECT_EQ(m->error, c.error) << c.name;
        EXPECT_EQ(m->allowReconnect, c.allowReconnect) << c.name;
        // Checked in each parsed row, so a ping without arguments also yields an array and a
        // handler can index it without testing the kind first.
        EXPECT_TRUE(m->arguments.is_array()) << c.name;
    }
    // An empty object is the accepting answer; an error field or text that is not JSON means
    // refusal.
    EXPECT_TRUE(HubHandshakeAnswer::parse("{}").ok);
    const auto refused = HubHandshakeAnswer::parse(R"({"error":"wrong protocol"})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "wrong protocol");
    EXPECT_FALSE(HubHandshakeAnswer::parse("nope").ok);
}

TEST(HubProtocolTest, NegotiateAnswers) {
    const auto v1 = HubNegotiateAnswer::parse(
        R"({"negotiateVersion":1,"connectionId":"cid","connectionToken":"tok","availableTransports":[{"transport":"WebSockets","transferFormats":["Text","Binary"]}]})");
    EXPECT_TRUE(v1.ok());
    EXPECT_EQ(v1.connectionId, "cid");
    EXPECT_EQ(v1.connectionToken, "tok");

    const auto v0 = HubNegotiateAnswer::parse(R"({"connectionId":"cid","availableTransports":[]})");
    EXPECT_FALSE(v0.ok());  // lists transports, none of them WebSockets
    // An absent transport list is accepted, while the empty list above is not. With no
    // negotiateVersion the connection id also serves as the connection token, so both are cid.
    const auto v0Bare = HubNegotiateAnswer::parse(R"({"connectionId":"cid"})");
    EXPECT_TRUE(v0Bare.ok());
    EXPECT_EQ(v0Bare.connectionToken, "cid");

    const auto redirect =
        HubNegotiateAnswer::parse(R"({"url":"https://hub.example/client/?hub=x","accessToken":"t2"})");
    // A redirect answer carries an address and token in place of a connection id. The ASSERT
    // guards the dereference on the next line.
    ASSERT_TRUE(redirect.redirectUrl);
    EXPECT_EQ(redirect.redirectUrl->host(), "hub.example");
    EXPECT_EQ(redirect.redirectToken, QString("t2"));

    EXPECT_FALSE(HubNegotiateAnswer::parse(R"({"error":"Negotiate refused"})").ok());
    EXPECT_FALSE(HubNegotiateAnswer::parse(R"({"url":"not a url"})").ok());
    EXPECT_FALSE(HubNegotiateAnswer::parse("<html>").ok());
    // Version 1 has to bring its own connectionToken; the fallback to the id seen for v0Bare does
    // not apply.
    EXPECT_FALSE(HubNegotiateAnswer::parse(R"({"negotiateVersion":1,"connectionId":"c"})").ok());
    EXPECT_FALSE(
        HubNegotiateAnswer::parse(
            R"({"negotiateVersion":1,"connectionId":"c","connectionToken":"t","availableTransports":[{"transport":"LongPolling"}]})")
            .ok());
}

TEST(HubProtocolTest, AddressesPutTheTokenFirstEncodedAndKeepTheHubQuery) {
    QUrl hub(QStringLiteral("https://api.example/messagehub"));
    // The value is encoded before it is set, and StrictMode makes QUrl take the escapes as they
    // stand. a+b/c== becomes a%2Bb%2Fc%3D%3D, and that form must come through both address
    // builders unchanged.
    hub.setQuery(QStringLiteral("identity=") + encodeQueryValue(QStringLiteral("a+b/c==")), QUrl::StrictMode);

    // The plus has to travel as %2B, because many servers read a bare plus in a query as a space
    // and would see a different token.
    const QUrl negotiate = hubNegotiateUrl(hub, QStringLiteral("t+k/n="));
    EXPECT_EQ(negotiate.toString(QUrl::FullyEncoded),
              "https://api.example/messagehub/"
              "negotiate?negotiateVersion=1&access_token=t%2Bk%2Fn%3D&identity=a%2Bb%2Fc%3D%3D");

    // https turns into wss, the connection token goes first as id with its space as %20, and the
    // hub's own query follows at the end.
    const QUrl ws = hubWebSocketUrl(hub, QStringLiteral("conn tok"), QStringLiteral("tk"));
    EXPECT_EQ(ws.toString(QUrl::FullyEncoded),
              "wss://api.example/messagehub?id=conn%20tok&access_token=tk&identity=a%2Bb%2Fc%3D%3D");
    EXPECT_EQ(hubWebSocketUrl(QUrl(QStringLiteral("http://127.0.0.1:5/messagehub/")), "c", "t").toString(),
              "ws://127.0.0.1:5/messagehub/?id=c&access_token=t");
    // The trailing slash stays in the WebSocket address above, but must not produce a double slash
    // before negotiate.
    EXPECT_EQ(hubNegotiateUrl(QUrl(QStringLiteral("http://127.0.0.1:5/messagehub/")), "t").path(),
              "/messagehub/negotiate");

    EXPECT_EQ(loggableHubAddress(negotiate), "https://api.example/messagehub/negotiate");
    // User name, password, query and fragment are all dropped, so neither u:p nor the token s
    // reaches a log line; scheme, host and path remain.
    EXPECT_EQ(loggableHubAddress(QUrl(QStringLiteral("https://u:p@h.example/x?access_token=s#f"))),
              "https://h.example/x");
}

}  // namespace
}  // namespace corvane::platform
