/*
 * Sends named query messages to one backend endpoint and turns the JSON answers into models. Each
 * operation builds a message whose "MessageName" selects the query, and _exchange posts it,
 * reports the status to the refusal record and logs failures. Most operations go through _post,
 * which keeps just the decoded body; queryLayoutChecked calls _exchange itself because it also
 * needs the status. The operations then check the shape of the body, and those returning a plain
 * list or string give the same empty value for a failure as for an empty answer.
 */
#include "services/cloud/query_service.h"

#include "services/cloud/backend_refusal.h"
#include "services/cloud/query_log.h"

#include <QLoggingCategory>
#include <QPointer>

namespace corvane::services {

using models::ci;
using models::Json;
using models::textOf;
using models::toUtf8;

// The leading slash makes "/query" replace any path in apiBase: a base ending in "/v1/" still
// yields "/query" directly under the host.
QueryService::QueryService(const QUrl& apiBase, platform::HttpClientPtr client, BackendRefusal* refusal)
    : _endpoint(apiBase.resolved(QUrl(QStringLiteral("/query")))), _client(std::move(client)), _refusal(refusal) {}

// The single place where queries meet the network. The parameters are taken by value because the
// coroutine outlives the call expression while it waits; operation is a bare pointer and must stay
// valid until the reply is in, which the string literals passed here do.
QCoro::Task<QueryService::Reply> QueryService::_exchange(const char* operation, Json message, QString accessToken,
                                                         int expected) {
    // The root's refusal record may go (a quit) while the query waits.
    const QPointer<BackendRefusal> refusal(_refusal);
    const platform::JsonAnswer result =
        co_await platform::postJson(*_client, _endpoint, platform::jsonBytes(message), accessToken, kTimeout);
    // Chooses the log wording only; the reply is built the same way for every operation.
    const bool layouts = qstrcmp(operation, "queryLayouts") == 0;
    Reply reply;
    if (!result.reached()) {
        if (layouts)
            qCWarning(lcQuery).noquote() << "[QueryService] queryLayouts failed:" << result.http.error;
        else
            qCWarning(lcQuery).noquote() << QStringLiteral("[QueryService] %1 failed (%2)")
                                                .arg(QLatin1String(operation),
                                                     platform::httpFailureKindName(result.http.failure));
        // Nothing was answered, so the status stays 0 and the refusal record is left as it was.
        co_return reply;
    }
    reply.status = result.status();
    // Reported before the early return below, so that a 403 is noted as well as a 200.
    if (refusal) refusal->noteBackendStatus(result.status());
    if (result.status() != 200) {
        // An expected status is an answer to the caller, not a failure, so it gets no warning. The
        // default of 0 matches no HTTP status, and every non-200 is then logged.
        if (result.status() != expected)
            qCWarning(lcQuery).noquote()
                << QStringLiteral("[QueryService] %1 -> HTTP %2").arg(QLatin1String(operation)).arg(result.status());
        co_return reply;
    }
    reply.json = result.json;
    // A 200 with an undecodable body returns status 200 and no json, so callers must test json and
    // not rely on the status.
    if (!reply.json) {
        if (layouts)
            qCWarning(lcQuery).noquote() << "[QueryService] queryLayouts failed: the answer is not JSON";
        else
            qCWarning(lcQuery).noquote()
                << QStringLiteral("[QueryService] %1 failed (FormatException)").arg(QLatin1String(operation));
    }
    co_return reply;
}

// Drops the status, so callers cannot tell a refusal from a timeout or a bad body; an operation
// that must distinguish them has to use _exchange.
QCoro::Task<std::optional<Json>> QueryService::_post(const char* operation, Json message, QString accessToken) {
    const Reply reply = co_await _exchange(operation, std::move(message), accessToken);
    std::optional<Json> decoded = reply.json;
    co_return decoded;
}

// Merges "not held" and "could not read" into an empty result; code that writes after reading
// needs queryLayoutChecked instead.
QCoro::Task<std::optional<models::Layout>> QueryService::queryLayout(QString accessToken, QString layoutId) {
    const LayoutRead read = co_await queryLayoutChecked(accessToken, layoutId);
    std::optional<models::Layout> layout = read.layout;
    co_return layout;
}

QCoro::Task<LayoutRead> QueryService::queryLayoutChecked(QString accessToken, QString layoutId) {
    Json message = Json::object();
    message["MessageName"] = "QueryLayout";
    message["AggregateId"] = toUtf8(layoutId);
    const Reply reply = co_await _exchange("queryLayout", std::move(message), accessToken, kLayoutNotFound);
    // Tested before the body, because a 404 reply carries no json and would otherwise be taken for
    // an unreached read.
    if (reply.status == kLayoutNotFound) co_return LayoutRead::none();
    if (!reply.json || !reply.json->is_object()) co_return LayoutRead::unreached();
    models::Layout layout = models::Layout::fromJson(*reply.json);
    // An answer without a layout id proves neither that the layout exists nor that it is missing,
    // so it counts as unreached.
    if (layout.layoutId().isEmpty()) co_return LayoutRead::unreached();
    co_return LayoutRead::of(std::move(layout));
}

QCoro::Task<QList<models::Layout>> QueryService::queryLayouts(QString accountId, QString accessToken) {
    Json message = Json::object();
    message["MessageName"] = "QueryLayouts";
    message["AccountId"] = toUtf8(accountId);
    const auto answer = co_await _post("queryLayouts", std::move(message), accessToken);
    QList<models::Layout> layouts;
    const Json* items = answer ? ci(*answer, "Items") : nullptr;
    // A failed query and a body without an "Items" array both return here, before the count is
    // logged.
    if (!items || !items->is_array()) co_return layouts;
    for (const Json& element : *items) {
        // Unusable elements are skipped one by one, so a bad entry does not cost the caller the
        // rest of the list.
        if (!element.is_object()) continue;
        models::Layout layout = models::Layout::fromJson(element);
        if (!layout.layoutId().isEmpty()) layouts.append(std::move(layout));
    }
    qCInfo(lcQuery).noquote() << QStringLiteral("[QueryService] queryLayouts -> %1 layouts").arg(layouts.size());
    co_return layouts;
}

QCoro::Task<QList<models::ChannelItem>> QueryService::channelItems(QString accountId, QString accessToken) {
    Json message = Json::object();
    message["MessageName"] = "QueryChannelList";
    message["AccountId"] = toUtf8(accountId);
    const auto answer = co_await _post("channelItems", std::move(message), accessToken);
    QList<models::ChannelItem> channels;
    if (!answer || !answer->is_object()) co_return channels;
    // A missing "Items" array is not an early return here, unlike in queryLayouts: the list stays
    // empty and the line below reports 0 channels.
    if (const Json* items = ci(*answer, "Items"); items && items->is_array()) {
        for (const Json& element : *items) {
            if (!element.is_object()) continue;
            models::ChannelItem channel = models::ChannelItem::fromJson(element);
            if (!channel.channelId().isEmpty()) channels.append(std::move(channel));
        }
    }
    qCInfo(lcQuery).noquote() << QStringLiteral("[QueryService] channelItems -> %1 channels").arg(channels.size());
    co_return channels;
}

QCoro::Task<QList<models::SeededSignal>> QueryService::querySignalList(QString accountId, QString channelId,
                                                                       int numberOfSignals, QString accessToken,
                                                                       QString tenant, qint64 sinceSeconds) {
    const std::optional<models::SignalListAnswer> answer =
        co_await querySignalWindow(std::move(accountId), std::move(channelId), numberOfSignals, std::move(accessToken),
                                   std::move(tenant), sinceSeconds);
    // A failed query becomes an empty list; callers that must tell the two apart use
    // querySignalWindow.
    QList<models::SeededSignal> items = answer ? answer->items : QList<models::SeededSignal>{};
    co_return items;
}

QCoro::Task<std::optional<models::SignalListAnswer>> QueryService::querySignalWindow(
    QString accountId, QString channelId, int numberOfSignals, QString accessToken, QString tenant,
    qint64 sinceSeconds) {
    Json message = Json::object();
    message["MessageName"] = "QuerySignalList";
    message["AccountId"] = toUtf8(accountId);
    message["TenantId"] = toUtf8(tenant);
    message["ChannelId"] = toUtf8(channelId);
    message["NumberOfLastSignals"] = numberOfSignals;
    message["SinceCurrentTimeInSeconds"] = sinceSeconds;
    const auto answer = co_await _post("querySignalList", std::move(message), accessToken);
    // None marks a failure, whereas an answer listing no signals still returns a value with empty
    // items.
    if (!answer || !answer->is_object()) co_return std::nullopt;
    models::SignalListAnswer read = models::parseSignalListAnswer(*answer);
    qCInfo(lcQuery).noquote() << QStringLiteral("[QueryService] querySignalList -> %1 items").arg(read.items.size());
    co_return read;
}

QCoro::Task<QString> QueryService::deviceName(QString accountId, QString deviceId, QString accessToken,
                                              QString tenant) {
    Json message = Json::object();
    message["MessageName"] = "QueryDeviceName";
    message["DeviceId"] = toUtf8(deviceId);
    message["AccountId"] = toUtf8(accountId);
    message["TenantId"] = toUtf8(tenant);
    const auto answer = co_await _post("deviceName", std::move(message), accessToken);
    if (!answer || !answer->is_object()) co_return QString();
    co_return textOf(ci(*answer, "Name"));
}

QCoro::Task<std::optional<DevicePreferences>> QueryService::device(QString accountId, QString deviceId,
                                                                   QString accessToken, QString tenant) {
    Json message = Json::object();
    message["MessageName"] = "QueryDevice";
    message["DeviceId"] = toUtf8(deviceId);
    message["AccountId"] = toUtf8(accountId);
    message["TenantId"] = toUtf8(tenant);
    const auto answer = co_await _post("device", std::move(message), accessToken);
    if (!answer || !answer->is_object()) co_return std::nullopt;
    // The backend can answer 200 without a matching device. Returning none keeps that apart from a
    // real device whose two switches are both off.
    if (textOf(ci(*answer, "DeviceId")).isEmpty()) {
        qCInfo(lcQuery).noquote() << "[QueryService] device -> no row for that identity";
        co_return std::nullopt;
    }
    // Only a JSON boolean true counts: a missing field, null, the number 1 or the text "true" all
    // read as false.
    const auto isTrue = [](const Json* v) { return v && v->is_boolean() && v->get<bool>(); };
    DevicePreferences prefs;
    prefs.layoutId = textOf(ci(*answer, "LayoutId"));
    prefs.muteAllSoundsOnDevice = isTrue(ci(*answer, "MuteAllSounds"));
    prefs.useDeviceLayout = isTrue(ci(*answer, "UseDeviceLayout"));
    co_return prefs;
}

}  // namespace corvane::services
