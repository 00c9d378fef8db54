/*
 * Asks the backend for one layout and sorts the outcome into three: found, known to be absent, or
 * unreached. Only a 404 means absent; a transport failure, any other status, a body that is not a
 * JSON object and a layout without an id all count as unreached, so a caller does not mistake them
 * for absence.
 */
#include "services/cloud/query_service.h"

#include "platform/net_time_client.h"
#include "services/cloud/backend_refusal.h"
#include "services/cloud/query_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {
// The backend's answer for a layout it does not hold.
constexpr int kLayoutNotFound = 404;
}  // namespace

QCoro::Task<LayoutRead> QueryService::queryLayoutChecked(QString accessToken, QString layoutId) {
    models::Json message = models::Json::object();
    message["MessageName"] = "QueryLayout";
    message["AggregateId"] = models::toUtf8(layoutId);
    const platform::JsonAnswer result =
        co_await platform::postJson(*_client, _endpoint, platform::jsonBytes(message), accessToken, kTimeout);
    if (!result.reached()) {
        qCWarning(lcQuery).noquote() << QStringLiteral("[QueryService] queryLayout failed (%1)")
                                            .arg(platform::httpFailureKindName(result.http.failure));
        co_return LayoutRead::unreached();
    }
    // Noted before the status is sorted, so a 403 reaches the refusal record although the read
    // itself ends as unreached.
    if (_refusal) _refusal->noteBackendStatus(result.status());
    if (result.status() == kLayoutNotFound) co_return LayoutRead::none();
    if (result.status() != 200 || !result.json || !result.json->is_object()) {
        qCWarning(lcQuery).noquote() << QStringLiteral("[QueryService] queryLayout -> HTTP %1").arg(result.status());
        co_return LayoutRead::unreached();
    }
    models::Layout layout = models::Layout::fromJson(*result.json);
    if (layout.layoutId().isEmpty()) co_return LayoutRead::unreached();
    co_return LayoutRead::of(std::move(layout));
}

}  // namespace corvane::services
