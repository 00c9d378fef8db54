/*
 * Answers a GET for the device list with one JSON object per row, once the caller is
 * authenticated, matched to an account and found to be its owner or admin.
 */
#include "backend/device_list_route.h"

#include <QDateTime>

namespace corvane::backend {

std::optional<HttpResponse> DeviceListRoute::handle(const HttpRequest& r) {
    // No value means the request is not for this route; a refusal is returned as a response.
    if (r.method != "GET" || r.path != u"/v1/account/devices") return std::nullopt;
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(r, &refusal);
    if (!caller) return refusal;
    const Account* a = _ctx.accountFor(*caller, QString::fromUtf8(r.header("X-Corv-Account").value_or("")), &refusal);
    if (!a) return refusal;
    const QString role = a->member(caller->login->email)->role;
    if (role != u"owner" && role != u"admin") return HttpResponse::error(403, QStringLiteral("owners and admins only"));
    const qint64 now = _ctx.nowMs();
    // Written row by row: an account keeps at most SetupLimits::maxDevices of them, each of bounded size.
    QByteArray out = "{\"devices\":[";
    for (qsizetype i = 0; i < a->devices.size(); ++i) {
        const Device& d = a->devices.at(i);
        Json j = Json::object();
        j["deviceId"] = toStd(d.id);
        j["name"] = toStd(d.name);
        j["login"] = toStd(d.ownerLogin);
        // A heardAt of 0 is sent as null, not as a date in 1970.
        j["lastHeardAt"] =
            d.heardAt > 0 ? Json(toStd(QDateTime::fromMSecsSinceEpoch(d.heardAt, Qt::UTC).toString(Qt::ISODateWithMs)))
                          : Json(nullptr);
        // An open hub link outweighs stale(), just as leftBehind passes over linked rows when
        // choosing one to let go.
        j["stale"] = d.stale(now, _ctx.setupLimits.keepHeardMs) && !_ctx.isLinked(a->uid, d.id);
        if (!d.replacedBy.isEmpty()) j["replacedBy"] = toStd(d.replacedBy);
        // The comma goes before each row but the first, so no rows still give a valid empty array.
        if (i > 0) out += ',';
        out += dumpJson(j);
    }
    out += "]}";
    return HttpResponse::json(200, out);
}

}  // namespace corvane::backend
