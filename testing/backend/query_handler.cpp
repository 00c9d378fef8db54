#include "backend/query_handler.h"

#include <algorithm>

namespace corvane::backend {

namespace {

// The client reads a year-1 time as "never acknowledged".
constexpr const char* notAcknowledged = "0001-01-01T00:00:00Z";

HttpResponse queryOk(const Json& body) { return HttpResponse::json(200, dumpJson(body)); }

Json listAnswer(const char* key, const Json& items) {
    Json j = Json::object();
    j[key] = items;
    return j;
}

}  // namespace

Json QueryHandler::signalListItem(const Account& account, const Signal& s) {
    Json composed = Json::array();
    for (const auto& item : s.composed) {
        Json o = Json::object();
        o["sortOrder"] = intOf(item, "SortOrder").value_or(0);
        o["value"] = toStd(textOf(item, "Value"));
        o["sound"] = toStd(textOf(item, "Sound"));
        o["tag"] = toStd(textOf(item, "Tag"));
        composed.push_back(o);
    }
    Json j = Json::object();
    j["signalId"] = toStd(s.id);
    j["accountId"] = toStd(account.uid);
    j["created"] = toStd(s.created);
    j["version"] = s.version;
    j["createdByUserId"] = toStd(s.createdBy);
    j["deviceId"] = toStd(s.deviceId);
    j["message"] = toStd(s.message);
    j["composedMessage"] = composed;
    j["channelId"] = toStd(s.channels.value(0));
    const Ack* first = s.acks.isEmpty() ? nullptr : &s.acks.first();
    j["acknowledgedWithDeviceId"] = first ? toStd(first->deviceId) : std::string();
    j["acknowledgedWithDeviceName"] = first ? toStd(first->deviceName) : std::string();
    j["acknowledgedWithTimestamp"] = first ? toStd(first->at.toUTC().toString(Qt::ISODateWithMs)) : notAcknowledged;
    // Beyond the wire's keys: when this backend received the page, on its own clock.
    j["received"] = toStd(s.receivedAt.toUTC().toString(Qt::ISODateWithMs));
    return j;
}

HttpResponse QueryHandler::handle(const HttpRequest& request) {
    HttpResponse refusal;
    const auto caller = _ctx.authenticate(request, &refusal);
    if (!caller) return refusal;
    const auto body = jsonObjectBody(request, &refusal);
    if (!body) return refusal;
    const QString name = textOf(*body, "MessageName");

    if (name == u"QueryLayout") {
        const QString id = textOf(*body, "AggregateId");
        for (Account* account : _ctx.state.accountsOf(caller->login->email))
            if (const Layout* l = account->layout(id); l && !id.isEmpty())
                return HttpResponse::json(200, l->answerText(account->uid));
        return HttpResponse::error(404, QStringLiteral("unknown layout"));
    }

    Account* account = _ctx.accountFor(*caller, textOf(*body, "AccountId"), &refusal);
    if (!account) return refusal;

    if (name == u"QueryLayouts") {
        // Built from each board's answer text, kept until it changes, and kept whole while none
        // did: however often it is asked for, the full list is not written out again.
        return HttpResponse::json(200, account->boardListAnswer());
    }
    if (name == u"QueryChannelList") {
        Json items = Json::array();
        for (const Channel& c : account->channels) items.push_back(c.toJson());
        return queryOk(listAnswer("Items", items));
    }
    if (name == u"QuerySignalList") {
        const QString channelId = textOf(*body, "ChannelId");
        const qint64 count = std::clamp<qint64>(intOf(*body, "NumberOfLastSignals").value_or(20), 0, 500);
        const qint64 since = intOf(*body, "SinceCurrentTimeInSeconds").value_or(0);
        // Only a positive span filters; negating the smallest qint64 would overflow. The span
        // counts back on this backend's clock, against when it received each page: a
        // sender's clock decides nothing.
        const QDateTime now = _ctx.now();
        const QDateTime cutoff = since > 0 ? now.addSecs(-since) : QDateTime();
        QList<const Signal*> picked;
        for (const Signal& s : account->pages) {
            if (!channelId.isEmpty() && !s.channels.contains(channelId)) continue;
            if (since > 0 && s.receivedAt < cutoff) continue;
            picked << &s;
        }
        // Newest first, as the room-state catch-up expects: in the order this backend received them.
        std::stable_sort(picked.begin(), picked.end(),
                         [](const Signal* a, const Signal* b) { return a->receivedAt > b->receivedAt; });
        // Pages may be 64 KiB each: the newest that fit the answer's budget are listed, and the
        // answer says how many of those asked for were left out (the application reads only "items").
        QByteArray out = "{\"items\":[";
        qint64 listed = 0;
        const qint64 wanted = std::min<qint64>(count, picked.size());
        for (const Signal* s : picked) {
            if (listed >= count) break;
            const QByteArray item = dumpJson(signalListItem(*account, *s));
            if (out.size() + item.size() + maxSignalListTailBytes > maxSignalListBytes) break;
            if (listed++ > 0) out += ',';
            out += item;
        }
        out += "],\"truncated\":" + QByteArray(listed < wanted ? "true" : "false") +
               ",\"omitted\":" + QByteArray::number(wanted - listed) +
               // Beyond the wire's keys: this backend's clock as it answered.
               ",\"serverTime\":\"" + now.toUTC().toString(Qt::ISODateWithMs).toLatin1() + "\"}";
        return HttpResponse::json(200, out);
    }
    if (name == u"QueryDeviceName") {
        const Device* d = account->device(textOf(*body, "DeviceId"));
        Json j = Json::object();
        j["Name"] = d ? toStd(d->name) : std::string();
        return queryOk(j);
    }
    if (name == u"QueryDevice") {
        const Device* d = account->device(textOf(*body, "DeviceId"));
        Json j = Json::object();
        j["DeviceId"] = d ? toStd(d->id) : std::string();
        j["LayoutId"] = d ? toStd(d->layoutId) : std::string();
        j["MuteAllSounds"] = d && d->muteAllSounds;
        j["UseDeviceLayout"] = d && d->useDeviceLayout;
        return queryOk(j);
    }
    return HttpResponse::error(
        400, name.isEmpty() ? QStringLiteral("MessageName missing") : QStringLiteral("unknown query"));
}

}  // namespace corvane::backend
