#pragma once

// The addresses of a hub connection and the negotiate answer. The access token
// travels as the first query parameter; whatever query the hub address already
// carries follows it unchanged.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace corvane::platform {

// A query value with every character but the unreserved ones percent-encoded, so
// "+", "/" and "=" arrive as themselves (servers read a bare "+" as a space).
QString encodeQueryValue(const QString& value);

// POST <hub>/negotiate?negotiateVersion=1&access_token=<token>&<hub query>
QUrl hubNegotiateUrl(const QUrl& hub, const QString& accessToken);
// ws(s)://<host>/<hub path>?id=<connection token>&access_token=<token>&<hub query>
QUrl hubWebSocketUrl(const QUrl& hub, const QString& connectionToken, const QString& accessToken);
// The address for log lines: scheme, host, port and path; never the query or user info.
QString loggableHubAddress(const QUrl& url);

// What the negotiate request answered.
struct HubNegotiateAnswer {
    QString connectionId;
    QString connectionToken;  // the WebSocket's "id"; the connection id for version 0
    // A redirect to another hub (a hosted service), with the token to use there.
    std::optional<QUrl> redirectUrl;
    std::optional<QString> redirectToken;
    QString error;  // not empty: the answer is unusable and says why

    bool ok() const { return error.isEmpty(); }
    static HubNegotiateAnswer parse(const QByteArray& body);
};

}  // namespace corvane::platform
