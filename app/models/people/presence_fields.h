#pragma once

// Every field of a presence with its key in the form this computer caches the people
// on the floor in. The writer and the reader walk this list, so a new field is its
// member in PresenceData and its row here; the build fails on a member without a row.
// The presence tag other computers read depends on the kind; presence_page.cpp writes
// and reads it and fails the build on a new field too.

#include "models/core/field_count.h"
#include "models/people/presence.h"

#include <string_view>
#include <tuple>

namespace corvane::models {

template <typename Value>
struct PresenceField {
    Value PresenceData::*member;
    std::string_view key;
    // Written even when empty (zero, false, no text); otherwise left out then.
    bool always = false;
    // A stored presence without a readable value is dropped.
    bool required = false;
};

// In the order the cached form writes them: its bytes depend on it.
inline constexpr auto kPresenceFieldList = std::make_tuple(
    PresenceField<PresenceKind>{.member = &PresenceData::kind, .key = "kind", .always = true, .required = true},
    PresenceField<int>{.member = &PresenceData::n, .key = "n", .always = true},
    PresenceField<QString>{.member = &PresenceData::name, .key = "name", .always = true},
    PresenceField<std::optional<QString>>{.member = &PresenceData::room, .key = "room"},
    PresenceField<Timestamp>{.member = &PresenceData::since, .key = "since", .always = true, .required = true},
    PresenceField<Timestamp>{.member = &PresenceData::movedAt, .key = "movedAt", .always = true, .required = true},
    PresenceField<bool>{.member = &PresenceData::gone, .key = "gone"},
    PresenceField<std::optional<QString>>{.member = &PresenceData::state, .key = "state"},
    PresenceField<QString>{.member = &PresenceData::stateLabel, .key = "stateLabel"},
    PresenceField<QList<PresenceStop>>{.member = &PresenceData::trail, .key = "trail"},
    PresenceField<QList<PresenceMark>>{.member = &PresenceData::marks, .key = "marks"});

static_assert(std::tuple_size_v<decltype(kPresenceFieldList)> == fieldCount<PresenceData>(),
              "every field of PresenceData has its row in the list");

// Calls `visit` with each row of the list, in its order.
template <typename Visit>
constexpr void forEachPresenceField(Visit&& visit) {
    std::apply([&visit](const auto&... field) { (visit(field), ...); }, kPresenceFieldList);
}

}  // namespace corvane::models
