/*
 * Writes pages and acknowledgements as compact JSON, seals them for one connection, and takes
 * received frames back through the reverse steps. Both directions walk the shared signal field
 * list, where a field's C++ type picks its lanValue and readLanValue overload, so a new field type
 * needs one of each. receiveFrame opens and decodes, then checks the counter before the account
 * and, for pages, the channels last. No state is kept between calls: the caller supplies
 * lastCounter and advances it from the returned outcome.
 */
#include "services/lan/lan_frame.h"

#include "models/signals/channel_filter.h"
#include "models/signals/signal_field_list.h"
#include "services/lan/lan_log.h"

#include <QLoggingCategory>

#include <limits>
#include <type_traits>

namespace corvane::services {

namespace {

using models::Json;
using models::NotifySignalAcknowledged;
using models::NotifySignalBroadcasted;
using models::SignalFields;

Json text(const QString& value) { return models::toUtf8(value); }

QByteArray dumpCompact(const Json& json) {
    // Our own text is valid UTF-8; "replace" only guards against a surprise.
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// A JSON integer that fits 64 signed bits.
std::optional<qint64> integerOf(const Json* value) {
    if (!value || !value->is_number_integer()) return std::nullopt;
    // The JSON library holds parsed non-negative integers as unsigned, so the limit is checked
    // before the cast: 9223372036854775807 passes, while 9223372036854775808 is refused instead of
    // turning negative.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max())) return std::nullopt;
        return qint64(u);
    }
    return value->get<qint64>();
}

QString textIn(const Json& value) { return models::toQString(value.get<std::string>()); }

// A frame's value of one field, by its type.
Json lanValue(const QString& value) { return text(value); }
// A missing time is written as null rather than left out, because the strict reader insists on the
// key.
Json lanValue(const std::optional<models::Timestamp>& created) {
    return created ? Json(models::toUtf8(created->toIsoUtc())) : Json(nullptr);
}
Json lanValue(qint64 value) { return value; }
Json lanValue(const QStringList& channels) {
    Json list = Json::array();
    for (const QString& channel : channels) list.push_back(text(channel));
    return list;
}
Json lanValue(const QList<models::notifications::LayoutItem>& items) {
    Json list = Json::array();
    for (const auto& item : items) {
        Json entry = Json::object();
        entry["SortOrder"] = item.sortOrder();
        entry["Value"] = text(item.value());
        entry["Sound"] = text(item.sound());
        entry["Tag"] = text(item.tag());
        list.push_back(std::move(entry));
    }
    return list;
}

// Reads one field of a frame; false when it is missing or of the wrong type. A page is
// read strictly; an acknowledgement's time may be of any type and its channels list
// keeps only its texts.
bool readLanValue(QString& out, const Json* value, bool) {
    if (!value || !value->is_string()) return false;
    out = textIn(*value);
    return true;
}
bool readLanValue(std::optional<models::Timestamp>& out, const Json* value, bool strict) {
    // For an acknowledgement, a missing key or a number leaves `out` untouched and still counts as
    // read.
    if (strict && (!value || !(value->is_null() || value->is_string()))) return false;
    if (value && value->is_string()) out = models::Timestamp::parse(textIn(*value));
    return true;
}
bool readLanValue(qint64& out, const Json* value, bool) {
    const auto integer = integerOf(value);
    if (!integer) return false;
    out = *integer;
    return true;
}
bool readLanValue(QStringList& out, const Json* value, bool strict) {
    if (!value || !value->is_array()) return false;
    for (const Json& channel : *value) {
        // From ["a", 5, "b"] an acknowledgement keeps a and b, while a page is refused as a whole.
        if (channel.is_string())
            out.append(textIn(channel));
        else if (strict)
            return false;
    }
    return true;
}
bool readLanValue(QList<models::notifications::LayoutItem>& out, const Json* value, bool) {
    if (!value || !value->is_array()) return false;
    for (const Json& item : *value) {
        if (!item.is_object()) return false;
        out.append(models::notifications::LayoutItem::fromJson(item));
    }
    return true;
}

template <typename Record>
constexpr bool kLanIsAck = std::is_same_v<Record, NotifySignalAcknowledged>;

// The fields of a page's or an acknowledgement's frame, in the list's order.
template <typename Record>
Json lanRecordJson(const Record& record) {
    Json out = Json::object();
    models::forEachSignalField(models::SignalFieldVisit{
        [&]<typename Value>(const models::SignalField<Value>& field) {
            // An empty lanKey marks a field that does not travel in frames, and an acknowledgement
            // carries only the shared fields flagged inLanAck. lanRecordOf uses the same test; the
            // two must agree, or the reader would demand a key that was never written.
            if (field.lanKey.empty() || (kLanIsAck<Record> && !field.inLanAck)) return;
            out[std::string(field.lanKey)] = lanValue(record.fields().*field.member);
        },
        [&](const models::OwnField<Record>& field) { out[std::string(field.lanKey)] = text((record.*field.get)()); },
        [](const auto&) {}});
    return out;
}

// The record a frame's object holds; none when a field is missing or of the wrong type.
template <typename Record>
std::optional<Record> lanRecordOf(const Json& object) {
    SignalFields f;
    QString own;
    // Once false it stays false, and the remaining fields are visited but not read. A list may be
    // half filled by then, but f is discarded.
    bool whole = true;
    models::forEachSignalField(models::SignalFieldVisit{
        [&]<typename Value>(const models::SignalField<Value>& field) {
            if (!whole || field.lanKey.empty() || (kLanIsAck<Record> && !field.inLanAck)) return;
            whole = readLanValue(f.*field.member, models::exact(object, field.lanKey), !kLanIsAck<Record>);
        },
        [&](const models::OwnField<Record>& field) {
            if (whole) whole = readLanValue(own, models::exact(object, field.lanKey), true);
        },
        [](const auto&) {}});
    // An empty signal id would share the duplicate window with every other such page.
    if (!whole || f.signalId.isEmpty()) return std::nullopt;
    return Record(std::move(f), std::move(own));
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

// Runs `hand` on the receiver, or does nothing when there is none. Exceptions end here, so
// receiveFrame reports the frame as delivered, with its counter, whether or not the receiver
// threw.
template <typename Hand>
void deliver(LanArrivals* arrivals, const Hand& hand) {
    if (!arrivals) return;
    try {
        hand(*arrivals);
    } catch (const std::exception& e) {
        // A failing receiver must not take the connection's event handler down with it.
        qCWarning(lcLan).noquote() << "[LanTransport] delivery failed:" << e.what();
    } catch (...) {
        qCWarning(lcLan).noquote() << "[LanTransport] delivery failed";
    }
}

}  // namespace

// The counter sits inside the sealed text, so it is encrypted and authenticated together with the
// page. Counter 3 gives {"c":3,"s":{...}}.
QByteArray LanFrame::encodePlaintext(qint64 counter, const NotifySignalBroadcasted& signal) {
    Json root = Json::object();
    root["c"] = counter;
    root["s"] = lanRecordJson(signal);
    return dumpCompact(root);
}

// Uses "a" where a page uses "s"; decodePlaintext tells the two apart by that key alone.
QByteArray LanFrame::encodeAckPlaintext(const NotifySignalAcknowledged& ack, qint64 counter) {
    Json root = Json::object();
    root["c"] = counter;
    root["a"] = lanRecordJson(ack);
    return dumpCompact(root);
}

// A challenge of the wrong length makes LanCrypto::seal throw, and nothing catches it here, so
// callers must pass the full 16 bytes.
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
    // An "a" object wins over "s"; an "a" of another type is ignored and the page is tried.
    if (const Json* a = models::exact(*json, "a"); a && a->is_object()) return decodeAckPlaintext(*a, *counter);
    const Json* sp = models::exact(*json, "s");
    // The hello plaintext {"c":0,"hello":1} ends here: it has a counter but neither object.
    if (!sp || !sp->is_object()) return LanReceiveOutcome::malformedPlaintext();
    std::optional<NotifySignalBroadcasted> page = lanRecordOf<NotifySignalBroadcasted>(*sp);
    if (!page) return LanReceiveOutcome::missingField(*counter);
    // The gap flag is false for now, as the previous counter is known only to receiveFrame.
    return outcome(LanReceiveStatus::delivered, std::move(page), std::nullopt, *counter, false);
}

LanReceiveOutcome LanFrame::decodeAckPlaintext(const Json& object, qint64 counter) {
    if (!object.is_object()) return LanReceiveOutcome::missingField(std::nullopt);
    std::optional<NotifySignalAcknowledged> ack = lanRecordOf<NotifySignalAcknowledged>(object);
    // Unlike an incomplete page, this is reported without a counter.
    if (!ack) return LanReceiveOutcome::missingField(std::nullopt);
    return outcome(LanReceiveStatus::ackDelivered, std::nullopt, std::move(ack), counter, false);
}

LanReceiveOutcome LanFrame::receiveFrame(const Receive& r) {
    const LanOpenResult opened = LanCrypto::open(r.challenge, r.frame, r.keyFor);
    if (!opened.ok())
        return LanReceiveOutcome::refusedByCrypto(opened.failure.value_or(LanOpenFailure::authenticationFailed));
    const LanReceiveOutcome decoded = decodePlaintext(*opened.plaintext);
    if (decoded.status() == LanReceiveStatus::ackDelivered) {
        return _receiveAck(r.accountId, decoded, r.arrivals, r.lastCounter);
    }
    // Past this line both page and counter exist, so they can be dereferenced below; the page
    // reference points into decoded.
    if (decoded.status() != LanReceiveStatus::delivered || !decoded.page() || !decoded.counter()) return decoded;

    const NotifySignalBroadcasted& page = *decoded.page();
    const qint64 c = *decoded.counter();
    // With lastCounter 5, counters up to 5 are replays, 6 is next in line and 8 leaves a gap.
    // Checking this first keeps a repeated frame from being delivered again.
    if (c <= r.lastCounter) return outcome(LanReceiveStatus::replayed, page, std::nullopt, c, false);
    // The addition cannot overflow: c is greater than lastCounter, so lastCounter is below the
    // largest qint64.
    const bool gap = c != r.lastCounter + 1;
    // An empty own account id matches nothing, not a page with an empty account.
    if (r.accountId.isEmpty() || page.originAccountId() != r.accountId) {
        // Refusals from here on still carry c and the gap flag, so the caller can count the frame
        // and the next one does not look like a gap.
        return outcome(LanReceiveStatus::wrongAccount, page, std::nullopt, c, gap);
    }
    if (!models::channelFilterAllows(page.channels(), r.emergencyChannelId, r.selection)) {
        return outcome(LanReceiveStatus::filtered, page, std::nullopt, c, gap);
    }
    deliver(r.arrivals, [&page](LanArrivals& to) { to.deliverFromLan(page); });
    return outcome(LanReceiveStatus::delivered, page, std::nullopt, c, gap);
}

// Pages and acknowledgements are held against the same lastCounter, so they share one counter
// sequence on a connection. No channel filter is run here, and a replay or a foreign account
// returns neither page nor acknowledgement.
LanReceiveOutcome LanFrame::_receiveAck(const QString& accountId, const LanReceiveOutcome& decoded,
                                        LanArrivals* arrivals, qint64 lastCounter) {
    if (!decoded.ack() || !decoded.counter()) return decoded;
    const qint64 c = *decoded.counter();
    if (c <= lastCounter) return outcome(LanReceiveStatus::replayed, std::nullopt, std::nullopt, c, false);
    const bool gap = c != lastCounter + 1;
    if (accountId.isEmpty() || decoded.ack()->originAccountId() != accountId) {
        return outcome(LanReceiveStatus::wrongAccount, std::nullopt, std::nullopt, c, gap);
    }
    deliver(arrivals, [&decoded](LanArrivals& to) { to.deliverAckFromLan(*decoded.ack()); });
    return outcome(LanReceiveStatus::ackDelivered, std::nullopt, decoded.ack(), c, gap);
}

}  // namespace corvane::services
