/*
 * Builds the two addresses of a hub connection and reads the answer that links them. The body
 * returned from the negotiate address goes through parse(), which yields a redirect, a connection
 * token or an error text; the token then becomes the "id" of the WebSocket address. Both address
 * builders put their own encoded parameters ahead of the hub's query and drop the fragment.
 * Nothing here keeps state between calls.
 */
#include "platform/hub/hub_negotiation.h"

#include "models/core/json_read.h"

namespace corvane::platform {

using models::Json;

namespace {

// The hub's query is read fully encoded and joined as text, so its escapes survive: "id=a" with
// the hub query "x=%2B" gives "id=a&x=%2B".
QString joinedQuery(const QString& first, const QUrl& hub) {
    const QString rest = hub.query(QUrl::FullyEncoded);
    return rest.isEmpty() ? first : first + u'&' + rest;
}

// "/hub" and "/hub/" both become "/hub/negotiate", without a doubled slash.
QString childPath(const QString& path, const QString& child) {
    return path.endsWith(u'/') ? path + child : path + u'/' + child;
}

bool offersTextWebSockets(const Json& answer) {
    const Json* transports = models::exact(answer, "availableTransports");
    // Version 0 servers may list no transports; WebSockets is then assumed.
    if (!transports) return true;
    if (!transports->is_array()) return false;
    for (const Json& t : *transports) {
        if (models::textOf(models::exact(t, "transport")) != u"WebSockets") continue;
        const Json* formats = models::exact(t, "transferFormats");
        // An entry without a format list counts as able to carry text. One whose list lacks "Text"
        // is passed over, and later entries are still tried.
        if (!formats) return true;
        if (models::textList(formats).contains(QStringLiteral("Text"))) return true;
    }
    return false;
}

}  // namespace

// Percent-encoding yields ASCII only, so the Latin-1 conversion loses nothing.
QString encodeQueryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QUrl hubNegotiateUrl(const QUrl& hub, const QString& accessToken) {
    QUrl url = hub;
    url.setPath(childPath(hub.path(), QStringLiteral("negotiate")));
    url.setQuery(joinedQuery(QStringLiteral("negotiateVersion=1&access_token=") + encodeQueryValue(accessToken), hub),
                 QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

QUrl hubWebSocketUrl(const QUrl& hub, const QString& connectionToken, const QString& accessToken) {
    QUrl url = hub;
    const QString scheme = hub.scheme().toLower();
    url.setScheme(scheme == u"https" || scheme == u"wss" ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setQuery(joinedQuery(QStringLiteral("id=") + encodeQueryValue(connectionToken) +
                                 QStringLiteral("&access_token=") + encodeQueryValue(accessToken),
                             hub),
                 QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

QString loggableHubAddress(const QUrl& url) {
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment).toString();
}

HubNegotiateAnswer HubNegotiateAnswer::parse(const QByteArray& body) {
    HubNegotiateAnswer answer;
    const auto json = models::parseJson(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    if (!json || !json->is_object()) {
        answer.error = QStringLiteral("negotiate answer is not a JSON object");
        return answer;
    }
    if (const Json* error = models::exact(*json, "error"); error && !error->is_null()) {
        answer.error = QStringLiteral("negotiate refused: ") + models::textOf(error);
        return answer;
    }
    // A redirect returns before the id and transport checks, because those concern the hub it
    // points to. redirectToken stays unset when the answer carries no string token.
    if (const Json* url = models::exact(*json, "url"); url && url->is_string()) {
        const QUrl target(models::textOf(url), QUrl::StrictMode);
        if (!target.isValid() || target.scheme().isEmpty() || target.host().isEmpty()) {
            answer.error = QStringLiteral("negotiate redirect is not a usable address");
            return answer;
        }
        answer.redirectUrl = target;
        if (const Json* token = models::exact(*json, "accessToken"); token && token->is_string())
            answer.redirectToken = models::textOf(token);
        return answer;
    }
    answer.connectionId = models::textOf(models::exact(*json, "connectionId"));
    const qint64 version = models::asInt(models::exact(*json, "negotiateVersion"), 0);
    // Without a negotiateVersion the answer counts as version 0 and the connection id doubles as
    // the token. From version 1 on there is no such fallback: a missing connectionToken fails
    // below even when a connectionId is present.
    answer.connectionToken =
        version >= 1 ? models::textOf(models::exact(*json, "connectionToken")) : answer.connectionId;
    if (answer.connectionToken.isEmpty()) {
        answer.error = QStringLiteral("negotiate answer holds no connection id");
        return answer;
    }
    // The id and token stay filled in beside this error, so usability must be judged by ok(), not
    // by whether they are set.
    if (!offersTextWebSockets(*json)) answer.error = QStringLiteral("the server offers no WebSocket text transport");
    return answer;
}

}  // namespace corvane::platform
