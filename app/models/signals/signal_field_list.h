#pragma once

// Every field of a page and of an acknowledgement, with its key on each road a copy
// takes: the hub's message, the local network's frame, the history list's item and
// the command that sends a page.
// The readers and writers of those roads walk this list, so a new field is its member
// in SignalFields and its row here. The local backend spells the keys on its own (it
// stands in for an independent server); the roads test holds it to this list.

#include "models/core/field_count.h"
#include "models/signals/signal_notification.h"

#include <string_view>
#include <tuple>

namespace corvane::models {

// A field of SignalFields.
template <typename Value>
struct SignalField {
    Value SignalFields::*member;
    std::string_view hubKey;
    // Empty: the local network's frame leaves it out.
    std::string_view lanKey = {};
    // Whether an acknowledgement's frame carries it as well as a page's.
    bool inLanAck = true;
    // Empty: the history list's item does not carry it.
    std::string_view historyKey = {};
    // Empty: the command that sends a page leaves it out (the backend fills it in).
    std::string_view commandKey = {};
};

// A field of SignalFields that only the hub's message carries.
template <typename Value>
struct HubOnlyField {
    Value SignalFields::*member;
    std::string_view hubKey;
};

// A field only the backend fills in, carried by its hub message and its history item
// (beyond the keys of the wire it replaces; read when present).
template <typename Value>
struct BackendField {
    Value SignalFields::*member;
    std::string_view hubKey;
    std::string_view historyKey;
};

// The text one kind of record adds to the shared fields.
template <typename Record>
struct OwnField {
    const QString& (Record::*get)() const;
    std::string_view hubKey;
    std::string_view lanKey;
};

// In the order the local network's frame writes them: its bytes depend on it.
inline constexpr auto kSignalFieldList = std::make_tuple(
    SignalField<QString>{.member = &SignalFields::signalId,
                         .hubKey = "SignalId",
                         .lanKey = "signalId",
                         .historyKey = "signalId",
                         .commandKey = "SignalId"},
    OwnField<NotifySignalBroadcasted>{.get = &NotifySignalBroadcasted::id, .hubKey = "Id", .lanKey = "id"},
    SignalField<QString>{.member = &SignalFields::messageName, .hubKey = "MessageName", .lanKey = "messageName"},
    SignalField<QString>{.member = &SignalFields::originAccountId,
                         .hubKey = "OriginAccountId",
                         .lanKey = "originAccountId",
                         .historyKey = "accountId"},
    SignalField<QString>{
        .member = &SignalFields::originTenantId, .hubKey = "OriginTenantId", .lanKey = "originTenantId"},
    SignalField<QString>{
        .member = &SignalFields::originDeviceId, .hubKey = "OriginDeviceId", .lanKey = "originDeviceId"},
    SignalField<QString>{.member = &SignalFields::createdOnDevice,
                         .hubKey = "CreatedOnDevice",
                         .lanKey = "createdOnDevice",
                         .historyKey = "deviceId"},
    SignalField<QString>{.member = &SignalFields::createdByUser,
                         .hubKey = "CreatedByUser",
                         .lanKey = "createdByUser",
                         .historyKey = "createdByUserId"},
    SignalField<std::optional<Timestamp>>{
        .member = &SignalFields::created, .hubKey = "Created", .lanKey = "created", .historyKey = "created"},
    SignalField<QString>{.member = &SignalFields::message,
                         .hubKey = "Message",
                         .lanKey = "message",
                         .historyKey = "message",
                         .commandKey = "Message"},
    SignalField<QList<notifications::LayoutItem>>{.member = &SignalFields::composedMessage,
                                                  .hubKey = "ComposedMessage",
                                                  .lanKey = "composed",
                                                  .inLanAck = false,
                                                  .historyKey = "composedMessage",
                                                  .commandKey = "ComposedMessage"},
    // The history item names the one channel it was listed for.
    SignalField<QStringList>{.member = &SignalFields::channels,
                             .hubKey = "Channels",
                             .lanKey = "channels",
                             .historyKey = "channelId",
                             .commandKey = "ChannelIds"},
    SignalField<qint64>{
        .member = &SignalFields::version, .hubKey = "Version", .lanKey = "version", .historyKey = "version"},
    HubOnlyField<QList<Acknowledgement>>{.member = &SignalFields::acknowledgments, .hubKey = "Acknowledgments"},
    BackendField<std::optional<Timestamp>>{
        .member = &SignalFields::received, .hubKey = "Received", .historyKey = "received"},
    OwnField<NotifySignalAcknowledged>{
        .get = &NotifySignalAcknowledged::ackedBy, .hubKey = "AcknowledgedFromDeviceName", .lanKey = "ackedBy"});

// Every field of SignalFields has its row.
static_assert(std::apply([](const auto&... field) { return (0 + ... + int(requires { field.member; })); },
                         kSignalFieldList) == fieldCount<SignalFields>(),
              "every field of SignalFields has its row in the list");

// Calls `visit` with each row of the list, in its order.
template <typename Visit>
constexpr void forEachSignalField(Visit&& visit) {
    std::apply([&visit](const auto&... field) { (visit(field), ...); }, kSignalFieldList);
}

// Lambdas for the kinds of row, as one visitor: `[](const SignalField<V>&)`,
// `[](const OwnField<Record>&)`, and `[](const auto&) {}` for the rows left alone.
template <typename... Visits>
struct SignalFieldVisit : Visits... {
    using Visits::operator()...;
};
template <typename... Visits>
SignalFieldVisit(Visits...) -> SignalFieldVisit<Visits...>;

// The row of the text `Record` adds.
template <typename Record>
constexpr const OwnField<Record>& ownField() {
    return std::get<OwnField<Record>>(kSignalFieldList);
}

}  // namespace corvane::models
