#pragma once

// Every field of a room-state button with its key in each stored form: the list
// this computer caches and the tag of the button's item in the account's
// room-states layout (which other computers read). The readers and writers of
// both walk this list, so a new field is its member in RoomStateButtonData and
// its row here; the build fails on a member without a row.

#include "models/core/field_count.h"
#include "models/rooms/room_state.h"

#include <string_view>
#include <tuple>
#include <type_traits>

namespace corvane::models {

template <typename Value>
struct RoomStateButtonField {
    Value RoomStateButtonData::*member;
    // The key in the cached list's object.
    std::string_view cacheKey;
    // The key of its token in the item's tag; empty: the item's value holds it.
    std::string_view tagKey = {};
};

// In the order both forms write them: their bytes depend on it.
inline constexpr auto kRoomStateButtonFieldList = std::make_tuple(
    RoomStateButtonField<QString>{.member = &RoomStateButtonData::id, .cacheKey = "id", .tagKey = "id"},
    RoomStateButtonField<QString>{.member = &RoomStateButtonData::label, .cacheKey = "label"},
    RoomStateButtonField<int>{.member = &RoomStateButtonData::tone, .cacheKey = "tone", .tagKey = "tone"},
    // A bare token in the tag.
    RoomStateButtonField<bool>{.member = &RoomStateButtonData::alerts, .cacheKey = "alerts", .tagKey = "alert"},
    // Seconds from 1 to 12 hours; left out of both forms when there is none.
    RoomStateButtonField<std::optional<std::chrono::seconds>>{
        .member = &RoomStateButtonData::countdown, .cacheKey = "countdown", .tagKey = "countdown"});

// The item's value holds exactly one field, and that one is text.
static_assert(std::apply(
                  [](const auto&... field) {
                      return (0 + ... + (field.tagKey.empty() ? 1 : 0)) == 1 &&
                             (... &&
                              (!field.tagKey.empty() ||
                               std::is_same_v<std::remove_cvref_t<decltype(field)>, RoomStateButtonField<QString>>));
                  },
                  kRoomStateButtonFieldList),
              "one text field is the item's value, the others have a tag key");
static_assert(std::tuple_size_v<decltype(kRoomStateButtonFieldList)> == fieldCount<RoomStateButtonData>(),
              "every field of RoomStateButtonData has its row in the list");

// Calls `visit` with each row of the list, in its order.
template <typename Visit>
constexpr void forEachRoomStateButtonField(Visit&& visit) {
    std::apply([&visit](const auto&... field) { (visit(field), ...); }, kRoomStateButtonFieldList);
}

}  // namespace corvane::models
