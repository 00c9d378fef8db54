#include "services/lan/lan_frame.h"

#include "models/signals/channel_filter.h"
#include "services/lan/lan_log.h"

#include <QLoggingCategory>

#include <limits>

namespace corvane::services {

namespace {

using models::Json;
using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;
using models::SignalFields;

Json text(const QString& value) { return models::toUtf8(value); }

Json createdJson(const std::optional<models::Timestamp>& created) {
    return created ? Json(models::toUtf8(created->toIsoUtc())) : Json(nullptr);
}

Json channelsJson(const QStringList& channels) {
    Json list = Json::array();
    for (const QString& channel : channels) list.push_back(text(channel));
    return list;
}

QByteArray dumpCompact(const Json& json) {
    // Our own text is valid UTF-8; "replace" only guards against a surprise.
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A JSON integer that fits 64 signed bits.
std::optional<qint64> integerOf(const Json* value) {
    if (!value || !value->is_number_integer()) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    return value->get<qint64>();
}

const Json* stringAt(const Json& object, std::string_view key) {
    const Json* value = models::exact(object, key);
    return value && value->is_string() ? value : nullptr;
}

QString textAt(const Json& object, std::string_view key) {
    return models::toQString(models::exact(object, key)->get<std::string>());
}

std::optional<models::Timestamp> createdAt(const Json& object) {
    const Json* created = stringAt(object, "created");
    if (!created) return std::nullopt;
    return models::Timestamp::parse(models::toQString(created->get<std::string>()));
}

LanReceiveOutcome outcome(LanReceiveStatus status, std::optional<NotifySignalBroadcasted> page,
                          std::optional<NotifySignalAcknowledged> ack, std::optional<qint64> counter, bool gap) {
    LanReceiveOutcome::Fields f;
    f.status = status;
    f.page = std::move(page);
    f.ack = std::move(ack);
    f.counter = counter;
    f.gap = gap;
    return LanReceiveOutcome(std::move(f));
}

template <typename Callback, typename Value>
void deliver(const Callback& callback, const Value& value) {
    if (!callback) return;
    try {
        callback(value);
    } catch (const std::exception& e) {
        // A failing receiver must not take the connection's event handler down with it.
        qCWarning(lcLan).noquote() << "[LanTransport] delivery failed:" << e.what();
    } catch (...) {
        qCWarning(lcLan).noquote() << "[LanTransport] delivery failed";
    }
}

}  // namespace

QByteArray LanFrame::encodePlaintext(qint64 counter, const NotifySignalBroadcasted& signal) {
    Json composed = Json::array();
    for (const auto& item : signal.composedMessage()) {
        Json entry = Json::object();
        entry["SortOrder"] = item.sortOrder();
        entry["Value"] = text(item.value());
        entry["Sound"] = text(item.sound());
        entry["Tag"] = text(item.tag());
        composed.push_back(std::move(entry));
    }
    Json s = Json::object();
    s["signalId"] = text(signal.signalId());
    s["id"] = text(signal.id());
    s["messageName"] = text(signal.messageName());
    s["originAccountId"] = text(signal.originAccountId());
    s["originTenantId"] = text(signal.originTenantId());
    s["originDeviceId"] = text(signal.originDeviceId());
    s["createdOnDevice"] = text(signal.createdOnDevice());
    s["createdByUser"] = text(signal.createdByUser());
    s["created"] = createdJson(signal.created());
    s["message"] = text(signal.message());
    s["composed"] = std::move(composed);
    s["channels"] = channelsJson(signal.channels());
    s["version"] = signal.version();
    Json root = Json::object();
    root["c"] = counter;
    root["s"] = std::move(s);
    return dumpCompact(root);
}

QByteArray LanFrame::encodeAckPlaintext(const NotifySignalAcknowledged& ack, qint64 counter) {
    Json a = Json::object();
    a["signalId"] = text(ack.signalId());
    a["messageName"] = text(ack.messageName());
    a["originAccountId"] = text(ack.originAccountId());
    a["originTenantId"] = text(ack.originTenantId());
    a["originDeviceId"] = text(ack.originDeviceId());
    a["createdOnDevice"] = text(ack.createdOnDevice());
    a["createdByUser"] = text(ack.createdByUser());
    a["created"] = createdJson(ack.created());
    a["message"] = text(ack.message());
    a["channels"] = channelsJson(ack.channels());
    a["version"] = ack.version();
    a["ackedBy"] = text(ack.ackedBy());
    Json root = Json::object();
    root["c"] = counter;
    root["a"] = std::move(a);
    return dumpCompact(root);
}

QByteArray LanFrame::sealSignal(QByteArrayView challenge, qint64 counter, const LanKey& key,
                                const NotifySignalBroadcasted& signal) {
    return LanCrypto::seal(challenge, key, encodePlaintext(counter, signal));
}

QByteArray LanFrame::sealAck(const NotifySignalAcknowledged& ack, QByteArrayView challenge, qint64 counter,
                             const LanKey& key) {
    return LanCrypto::seal(challenge, key, encodeAckPlaintext(ack, counter));
}

LanReceiveOutcome LanFrame::decodePlaintext(QByteArrayView bytes) {
    // A byte-order mark is not JSON text; the reader would skip it.
    if (bytes.startsWith("\xEF\xBB\xBF")) return LanReceiveOutcome::malformedPlaintext();
    const auto json = models::parseJson(std::string_view(bytes.data(), size_t(bytes.size())));
    if (!json || !json->is_object()) return LanReceiveOutcome::malformedPlaintext();
    const auto counter = integerOf(models::exact(*json, "c"));
    if (!counter) return LanReceiveOutcome::malformedPlaintext();
    if (const Json* a = models::exact(*json, "a"); a && a->is_object()) return decodeAckPlaintext(*a, *counter);
    const Json* sp = models::exact(*json, "s");
    if (!sp || !sp->is_object()) return LanReceiveOutcome::malformedPlaintext();
    const Json& s = *sp;

    static constexpr std::string_view textKeys[] = {"signalId",        "id",
                                                    "messageName",     "originAccountId",
                                                    "originTenantId",  "originDeviceId",
                                                    "createdOnDevice", "createdByUser",
                                                    "message"};
    for (const auto key : textKeys) {
        if (!stringAt(s, key)) return LanReceiveOutcome::missingField(*counter);
    }
    const auto version = integerOf(models::exact(s, "version"));
    const Json* composed = models::exact(s, "composed");
    const Json* channels = models::exact(s, "channels");
    const Json* created = models::exact(s, "created");
    if (!version || !composed || !composed->is_array() || !channels || !channels->is_array() || !created ||
        !(created->is_null() || created->is_string())) {
        return LanReceiveOutcome::missingField(*counter);
    }
    SignalFields f;
    f.signalId = textAt(s, "signalId");
    // An empty signal id would share the duplicate window with every other such page.
    if (f.signalId.isEmpty()) return LanReceiveOutcome::missingField(*counter);
    for (const Json& channel : *channels) {
        if (!channel.is_string()) return LanReceiveOutcome::missingField(*counter);
        f.channels.append(models::toQString(channel.get<std::string>()));
    }
    for (const Json& item : *composed) {
        if (!item.is_object()) return LanReceiveOutcome::missingField(*counter);
        f.composedMessage.append(models::notifications::LayoutItem::fromJson(item));
    }
    f.messageName = textAt(s, "messageName");
    f.originAccountId = textAt(s, "originAccountId");
    f.originTenantId = textAt(s, "originTenantId");
    f.originDeviceId = textAt(s, "originDeviceId");
    f.createdOnDevice = textAt(s, "createdOnDevice");
    f.createdByUser = textAt(s, "createdByUser");
    f.message = textAt(s, "message");
    f.created = createdAt(s);
    f.version = *version;
    return outcome(LanReceiveStatus::delivered, NotifySignalBroadcasted(std::move(f), textAt(s, "id")), std::nullopt,
                   *counter, false);
}

LanReceiveOutcome LanFrame::decodeAckPlaintext(const Json& object, qint64 counter) {
    static constexpr std::string_view textKeys[] = {"signalId",       "messageName",    "originAccountId",
                                                    "originTenantId", "originDeviceId", "createdOnDevice",
                                                    "createdByUser",  "message",        "ackedBy"};
    if (!object.is_object()) return LanReceiveOutcome::missingField(std::nullopt);
    for (const auto key : textKeys) {
        if (!stringAt(object, key)) return LanReceiveOutcome::missingField(std::nullopt);
    }
    const auto version = integerOf(models::exact(object, "version"));
    const Json* channels = models::exact(object, "channels");
    if (!version || !channels || !channels->is_array()) return LanReceiveOutcome::missingField(std::nullopt);
    SignalFields f;
    f.signalId = textAt(object, "signalId");
    if (f.signalId.isEmpty()) return LanReceiveOutcome::missingField(std::nullopt);
    for (const Json& channel : *channels) {
        if (channel.is_string()) f.channels.append(models::toQString(channel.get<std::string>()));
    }
    f.messageName = textAt(object, "messageName");
    f.originAccountId = textAt(object, "originAccountId");
    f.originTenantId = textAt(object, "originTenantId");
    f.originDeviceId = textAt(object, "originDeviceId");
    f.createdOnDevice = textAt(object, "createdOnDevice");
    f.createdByUser = textAt(object, "createdByUser");
    f.message = textAt(object, "message");
    f.created = createdAt(object);
    f.version = *version;
    return outcome(LanReceiveStatus::ackDelivered, std::nullopt,
                   NotifySignalAcknowledged(std::move(f), textAt(object, "ackedBy")), counter, false);
}

LanReceiveOutcome LanFrame::receiveFrame(const Receive& r) {
    const LanOpenResult opened = LanCrypto::open(r.challenge, r.frame, r.keyFor);
    if (!opened.ok())
        return LanReceiveOutcome::refusedByCrypto(opened.failure.value_or(LanOpenFailure::authenticationFailed));
    const LanReceiveOutcome decoded = decodePlaintext(*opened.plaintext);
    if (decoded.status() == LanReceiveStatus::ackDelivered) {
        return _receiveAck(r.accountId, decoded, r.deliverAck, r.lastCounter);
    }
    if (decoded.status() != LanReceiveStatus::delivered || !decoded.page() || !decoded.counter()) return decoded;

    const NotifySignalBroadcasted& page = *decoded.page();
    const qint64 c = *decoded.counter();
    if (c <= r.lastCounter) return outcome(LanReceiveStatus::replayed, page, std::nullopt, c, false);
    const bool gap = c != r.lastCounter + 1;
    // An empty own account id matches nothing, not a page with an empty account.
    if (r.accountId.isEmpty() || page.originAccountId() != r.accountId) {
        return outcome(LanReceiveStatus::wrongAccount, page, std::nullopt, c, gap);
    }
    if (!models::channelFilterAllows(page.channels(), r.emergencyChannelId, r.selection)) {
        return outcome(LanReceiveStatus::filtered, page, std::nullopt, c, gap);
    }
    deliver(r.deliverSignal, page);
    return outcome(LanReceiveStatus::delivered, page, std::nullopt, c, gap);
}

LanReceiveOutcome LanFrame::_receiveAck(const QString& accountId, const LanReceiveOutcome& decoded,
                                        const DeliverAck& deliverAck, qint64 lastCounter) {
    if (!decoded.ack() || !decoded.counter()) return decoded;
    const qint64 c = *decoded.counter();
    if (c <= lastCounter) return outcome(LanReceiveStatus::replayed, std::nullopt, std::nullopt, c, false);
    const bool gap = c != lastCounter + 1;
    if (accountId.isEmpty() || decoded.ack()->originAccountId() != accountId) {
        return outcome(LanReceiveStatus::wrongAccount, std::nullopt, std::nullopt, c, gap);
    }
    deliver(deliverAck, *decoded.ack());
    return outcome(LanReceiveStatus::ackDelivered, std::nullopt, decoded.ack(), c, gap);
}

}  // namespace corvane::services
